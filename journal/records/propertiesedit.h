#pragma once

#include "recordfiles.h"
#include "storedfields.h"

#include <QString>

#include <functional>
#include <optional>

// The properties dialog's edit of one record's settings: the fields as the
// settings file held them when the dialog opened, so that its write never
// replaces a field another copy of the program changed meanwhile without a
// question.
class PropertiesEdit
{
public:
    enum class Outcome { Saved, Unchanged, NotSaved, RecordDeleted };

    // The fields the user changed; the others are not written at all.
    struct Changes
    {
        std::optional<QString> title, awareness, date;

        bool isEmpty() const { return !title && !awareness && !date; }
    };

    struct Answers
    {
        std::function<bool()> overwriteChangedFields;
    };

    PropertiesEdit() = default;

    // Reads the fields now: the dialog shows these, not the list's copy,
    // which may not have caught up with the file yet.
    static PropertiesEdit begin(const RecordFiles &record);

    const RecordFiles &record() const { return files; }
    // The fields as read at begin(), and after save() as they stand then.
    const StoredFields &fields() const { return read; }

    // Writes the changed fields. When another program has changed one of
    // them since begin(), the user is asked first; a field only the other
    // program changed is kept as it now stands. A record deleted meanwhile is
    // not written at all: a settings file alone would bring it back without
    // its text. Throws AppError when the write fails; the file is then as it
    // was.
    Outcome save(const Changes &changes, const Answers &answers);

private:
    RecordFiles files;
    StoredFields read;
};
