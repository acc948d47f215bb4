#pragma once

#include "datetext.h"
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

    // Every record of the data folder, in the order the folder lists them.
    std::vector<store::ListedRecord> list() const;

    // A new record made at moment: files named by the stamp of moment, or of
    // the next free millisecond, so that nothing already there is ever
    // overwritten. Its settings file gets its title ("Новая запись от " and
    // the date) and its date in one write, and an empty text file follows.
    store::ListedRecord add(double moment, const DateSettings &settings) const;

    // Title, Date and Perception in one write of the settings file: on
    // failure the file is as it was. Returns the fields as they read back.
    RecordFields setProperties(const RecordFiles &record, const RecordFields &fields) const;

    // A missing or unreadable text reads as an empty one.
    QString readText(const RecordFiles &record) const;
    // The text to edit; a text that exists but cannot be read throws
    // "Cannot open file <path>": saving over it would lose it.
    QString textToEdit(const RecordFiles &record) const;
    void saveText(const RecordFiles &record, const QString &text) const;

    // Deletes the settings file, then the text file. When the settings file
    // cannot be deleted the text file is left alone, so the record stays
    // whole.
    DeleteResult remove(const RecordFiles &record) const;

    // The options of the awareness list; empty when there is no list or it
    // cannot be read.
    QStringList awarenessOptions() const;
    // The awareness list file, made empty first when missing, so that an
    // editor asked to open it has a file to open.
    fs::FilePath awarenessListForEditing() const;

    // The files for the stamp of moment, or, when anything already has
    // either of those names, for the next moment a millisecond later that is
    // free: a repeated local hour or a second copy of the program must never
    // overwrite an existing record.
    RecordFiles freeRecordFiles(double moment, QChar decimalSeparator) const;
    RecordFiles recordFiles(const QString &stamp) const;

private:
    QString base;
    fs::FilePath folder;
};

} // namespace journal
