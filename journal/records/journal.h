#pragma once

#include "datetext.h"
#include "editedfields.h"
#include "filesystem.h"
#include "listing.h"
#include "recordfields.h"
#include "recordfiles.h"
#include "recordtext.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace journal {

enum class DeleteFailure { None, Settings, Text };

struct DeleteResult
{
    DeleteFailure failure = DeleteFailure::None;
    // "Cannot delete file <path>" for the file that stayed.
    QString message;
};

// The record commands on a journal's folder (journalfolder.h): the data folder
// with one settings file (stamp + ".ini") and one text file (stamp + ".txt")
// per record, and the awareness list. Whoever shows the journal asks here
// and shows the result; nothing here knows of windows. A command that fails
// throws AppError with the message the user sees, and leaves every file as
// it was.
class Journal
{
public:
    // basePath is the journal's folder, ending with a separator.
    explicit Journal(QString basePath);

    const QString &basePath() const { return base; }
    // basePath + "Data/".
    fs::FilePath dataFolder() const { return folder; }

    // One level, not its parents; a folder that cannot be made shows as an
    // empty journal, and the first write reports it.
    void makeDataFolder() const;

    // Every record of the data folder, in the order the folder lists them;
    // a name claimed and never filled (isUnfinishedClaim) is none. others,
    // when given, gets the names of the folder's other entries
    // (store::listRecords).
    std::vector<store::ListedRecord> list(std::vector<QByteArray> *others = nullptr) const;

    // A new record made at moment. Its settings file, holding its title
    // ("Новая запись от " and the date) and its date, takes the stamp's name
    // exclusively, so that a repeated local hour, a frozen clock or a second
    // copy of the program never overwrites an existing record nor gives two
    // records one name; when anything already has either of the stamp's
    // names, the next millisecond is tried. An empty text file follows.
    // Throws AppError saying why (fileerror::propertiesNotSaved()) when the
    // file cannot be made; nothing is left behind then.
    // A title given is stored in place of the default one.
    store::ListedRecord add(double moment, const DateSettings &settings, const QString &title = {}) const;

    // Stores what the user changed of the fields shown: a value left as it
    // was is not written at all, and keeps its bytes (its encoding, its
    // quotes, the part of a long value the dialog could not show); nothing
    // changed writes nothing. The changed fields (Title, Date, Perception)
    // go in one write of the settings file: on failure the file is as it was.
    // Returns the fields as the row is to show them.
    RecordFields setProperties(const RecordFiles &record, const RecordFields &shown, const EditedFields &edited) const;

    // Whether the settings file holds an awareness at all: a record whose
    // dialog never closed has none, and one stored as "?" has one.
    bool hasAwareness(const RecordFiles &record) const;

    // A missing or unreadable text reads as an empty one.
    QString readText(const RecordFiles &record) const;
    // Why the record's text cannot be read, as the status bar says it;
    // empty when it can, or when there is no text file.
    QString whyTextUnreadable(const RecordFiles &record) const;
    // The text to edit; a text that exists but cannot be read throws
    // fileerror::textNotOpened(): saving over it would lose it.
    QString textToEdit(const RecordFiles &record) const;
    void saveText(const RecordFiles &record, const QString &text) const;

    // Deletes the settings file, then the text file and whatever temporary
    // copies of either a crash left behind. When the settings file cannot be
    // deleted the text file is left alone, so the record stays whole.
    DeleteResult remove(const RecordFiles &record) const;

    // Removes what writes cut short by a crash left in the data folder, once
    // no write that is still running could own it. Run at start-up.
    void removeLeftoverTemporaryFiles() const;

    // The options of the awareness list; empty when there is no list or it
    // cannot be read.
    QStringList awarenessOptions() const;
    // The awareness list file, made first when missing, with the default
    // levels, so that an editor asked to open it has a list to change.
    // Throws AppError saying why when it cannot be made.
    fs::FilePath awarenessListForEditing() const;

    // The files of the record named by stamp.
    RecordFiles recordFiles(const QString &stamp) const;

private:
    // Makes the settings file of a new record, as add() says, with these
    // bytes, and returns the record's files.
    RecordFiles createRecordFiles(double moment, QChar decimalSeparator, QByteArrayView settings) const;

    QString base;
    fs::FilePath folder;
};

} // namespace journal
