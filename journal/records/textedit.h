#pragma once

#include "recordfiles.h"
#include "fileidentity.h"

#include <QString>

#include <functional>

// The edit of one record's text, from its start to its save. It remembers
// what the text file held when the edit began, so that a save never replaces
// words another copy of the program saved meanwhile, nor leaves a text file
// without its settings file, unless the user says so.
class TextEdit
{
public:
    enum class Conflict { None, TextChanged, RecordDeleted };
    enum class Outcome { Saved, SavedAsNew, NotSaved };

    // How the save asks the user and makes a new record; the window answers
    // with its question boxes, tests with fixed answers.
    struct Answers
    {
        std::function<bool()> overwriteChangedText;
        std::function<bool()> saveAsNewRecord;
        // Makes a new record (its settings file) and returns its files.
        std::function<RecordFiles()> addRecord;
    };

    TextEdit() = default;

    // Reads the record's text. Throws AppError saying why (fileerror::
    // textNotOpened()) when the text file is there but cannot be read: an edit of it would let
    // the save replace words nobody saw. A missing text file is an empty text.
    // The NUL bytes of a text show as marks that the save turns back into
    // NULs; a text that holds such a mark of its own as well is not edited
    // (AppError), as its save could not tell the two apart.
    static TextEdit begin(const RecordFiles &record);

    const RecordFiles &record() const { return files; }
    const QString &textAtStart() const { return startText; }

    // What the record's files hold now, against what the edit began from.
    Conflict conflict() const;

    // Saves text, asking first when conflict() finds one. SavedAsNew leaves
    // the edit on the new record. Throws AppError when a write fails; what
    // was on disk stays as it was, and a record made before the failure is
    // the one the edit goes on with, so a second try does not make another.
    Outcome save(const QString &text, const Answers &answers);

private:
    // Replaces the text file whatever it holds; the written bytes become the
    // edit's starting point.
    void write(const QString &text);

    RecordFiles files;
    FileIdentity onDisk;
    QString startText;
    bool nulMarks = false;
};
