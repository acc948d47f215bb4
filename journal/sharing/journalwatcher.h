#pragma once

#include "recordfiles.h"
#include "folderscan.h"
#include "listing.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QFileSystemWatcher;

// Records someone else added, changed or removed, with their fields as they
// stand now.
struct JournalChanges
{
    std::vector<store::ListedRecord> added;
    std::vector<store::ListedRecord> changed; // the settings file changed
    std::vector<RecordFiles> removed;
    bool shownTextChanged = false;

    bool isEmpty() const { return added.empty() && changed.empty() && removed.empty() && !shownTextChanged; }
};
Q_DECLARE_METATYPE(JournalChanges)

// Watches the data folder for what other programs do to the journal: another
// copy of this one on a synced folder, a sync tool, a text editor. A look
// costs one pass over the folder's entries and reads only the settings files
// that changed; this program's own writes are taken into the picture as they
// happen and never come back as changes.
class JournalWatcher : public QObject
{
    Q_OBJECT

public:
    // dataFolder ends with a separator.
    explicit JournalWatcher(const QString &dataFolder, QObject *parent = nullptr);

    // Takes the folder as it is now as what the list shows, and watches it.
    void start();

    // While held (an edit, a dialog), changes wait; they are looked at when
    // the hold ends.
    void setHeld(bool held);
    bool isHeld() const { return held; }
    // While this says so (a question or a dialog is open), changes wait as
    // they do while held, and are looked at once it no longer does.
    void waitWhile(std::function<bool()> busy) { this->busy = std::move(busy); }

    // Which of a record's files this program has just written or deleted.
    enum class Written { Both, SettingsFile, TextFile };
    // Only what was written is taken as seen: another program's change to
    // the other file is still reported.
    void ownChange(const RecordFiles &record, Written written = Written::Both);

    // The record whose text is on screen, before its text is read: its two
    // files are watched as well, so that a program rewriting them in place
    // (which a folder's watch does not see) is noticed too, and a change of
    // its text is reported.
    void watchShown(const RecordFiles &record);

    // Looks at the folder now, held or not, and reports what changed.
    JournalChanges lookNow();
    // The look the watch takes once the folder settles: none while held,
    // another later while busy, and otherwise lookNow() with what changed
    // sent out as recordsChanged(). Public so that a test can take it at a
    // moment it knows, rather than wait for the watch.
    void look();

signals:
    void recordsChanged(const JournalChanges &changes);

private:
    void somethingMoved();

    QString folder;
    QFileSystemWatcher *watcher = nullptr;
    QTimer settle;
    std::optional<FolderSnapshot> known;
    std::optional<RecordFiles> shown;
    quint64 shownText = 0;
    std::function<bool()> busy;
    bool held = false;
    bool pending = false;
};
