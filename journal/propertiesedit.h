#pragma once

#include "dreamrecord.h"
#include "storedfields.h"

#include <functional>

// The properties dialog's edit of one record's settings: the fields as the
// settings file held them when the dialog opened, so that its write never
// replaces fields another copy of the program changed meanwhile without a
// question.
class PropertiesEdit
{
public:
    enum class Conflict { None, FieldsChanged, RecordDeleted };
    enum class Outcome { Saved, NotSaved, RecordDeleted };

    struct Answers
    {
        std::function<bool()> overwriteChangedFields;
    };

    PropertiesEdit() = default;

    // Reads the fields now: the dialog shows these, not the list's copy,
    // which may not have caught up with the file yet.
    static PropertiesEdit begin(const TDreamRecord &record);

    const TDreamRecord &record() const { return files; }
    const StoredFields &fieldsAtStart() const { return start; }

    Conflict conflict() const;

    // Writes the three fields, asking first when another program changed
    // them since begin(). A record deleted meanwhile is not written at all:
    // a settings file alone would bring it back without its text. Throws
    // AppError when the write fails; the file is then as it was.
    Outcome save(const QString &title, const QString &awareness, const QString &date, const Answers &answers);

private:
    TDreamRecord files;
    StoredFields start;
};
