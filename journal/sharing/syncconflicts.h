#pragma once

#include "listing.h"
#include "recordfiles.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What file-sync tools leave in a synced journal: conflict copies, kept when
// two machines changed one file while apart, and their own temporary files.
// A conflict copy holds another machine's words, so it is shown, never
// hidden; a temporary file is the tool's, so it is neither listed nor
// touched.
namespace syncconflicts {

enum class Tool { Syncthing, Nextcloud, Dropbox };

struct ConflictName
{
    QString original; // the name of the file it is a copy of
    Tool tool;
    QString date;   // as the name gives it, "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"
    QString device; // empty when the name does not say
};

// The conflict copy's name read back to its original; nothing for a name
// that no sync tool gives a conflict copy.
std::optional<ConflictName> parse(const QString &fileName);

// Whether the name is a sync tool's temporary or partly written file.
bool isSyncTemporary(const QString &fileName);

QString toolName(Tool tool);

// A conflict copy of a record: its settings file and text (either may be
// missing: only the file that conflicted is copied) beside the original.
struct Conflict
{
    RecordFiles copy;     // "<copy>.ini" / "<copy>.txt"
    RecordFiles original; // "<stamp>.ini" / "<stamp>.txt"
    ConflictName name;
    bool hasSettings = false; // the copy's settings file is there
    bool hasText = false;
    bool originalThere = false; // the original's settings file is there
};

// The conflicts of the data folder, one per copy (its settings file and text
// together), in name order. dataFolder ends with '/'.
std::vector<Conflict> findConflicts(const QString &dataFolder);
// The same from names the listing's one pass saw (store::listRecords): the
// records' settings files and the other entries. Only those that can be
// conflict copies are looked at again.
std::vector<Conflict> findConflicts(const QString &dataFolder, const std::vector<QByteArray> &names);
// False for a name that no sync tool gives a conflict copy; a cheap test.
bool mayBeConflictCopy(QByteArrayView fileName);

// A record's text whose settings file is not there: one still on its way
// (a sync tool brings the files one by one) or lost. Those written more than
// grace ago are listed as records of their own; the others are waited for.
struct StrayTexts
{
    std::vector<store::ListedRecord> listed;
    qint64 nextDueMs = -1; // when the youngest waiting one is due, from now; -1: none waits
};
StrayTexts findStrayTexts(const QString &dataFolder, qint64 graceMs);
// The same among the names the listing saw beside the records: a text whose
// settings file it listed is not among them.
StrayTexts findStrayTexts(const QString &dataFolder, const std::vector<QByteArray> &otherNames, qint64 graceMs);
// Runs on the thread of each look at every name of the folder that
// findConflicts() and findStrayTexts() take without names, when set (none:
// stop).
void observeFolderReads(std::function<void()> observer);

// The list as it is to be shown: sync temporaries out, and a copy of a text
// whose record is gone added as a record of its own.
void completeList(std::vector<store::ListedRecord> &records, const std::vector<Conflict> &conflicts);

// The tooltip of each marked record by its settings file's path: the
// records with a conflict copy, and the copies.
QHash<QByteArray, QString> marks(const std::vector<Conflict> &conflicts);

// The words that tell of one copy: tool, date and device as known.
QString describe(const ConflictName &name);

} // namespace syncconflicts
