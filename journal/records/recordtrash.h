#pragma once

#include "journal.h"

#include <QString>

// A record's deletion that can be taken back: its two files go to the
// system's trash (trash.h), and come back from there.
namespace journal {

// Where the files of a record went in the trash; an empty path for a file
// that did not go (there was none, or it could not be moved).
struct TrashedRecord
{
    RecordFiles files;
    QString settingsInTrash;
    QString textInTrash;
};

struct TrashResult
{
    // As Journal::remove() reports a file that stayed.
    DeleteFailure failure = DeleteFailure::None;
    QString message;
    // The failure is the trash's: deleting the file for good may still work.
    bool trashRefused = false;
    TrashedRecord trashed;
};

// Whether the record's files can go to the trash.
bool canTrash(const Journal &journal, const RecordFiles &record);

// Moves the settings file, then the text file, to the trash; what a crash
// left of their temporary copies is deleted, as Journal::remove() does. When
// the settings file cannot go, the text file is left alone, so the record
// stays whole. A folder in a file's place goes nowhere, as with
// Journal::remove().
TrashResult moveToTrash(const RecordFiles &record);

// Brings the record back from the trash, the text file first, so that the
// record never shows without its text: under its own names, or, when a file
// of the folder took either meanwhile, under the first free stamp from now.
// Returns the record's files. Throws AppError with the system's reason when
// a file cannot come back; one that came back stays.
RecordFiles restore(const Journal &journal, const TrashedRecord &trashed, QChar decimalSeparator);

} // namespace journal
