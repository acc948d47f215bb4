#pragma once

#include "folderscan.h"
#include "journalchanges.h"
#include "listing.h"
#include "recordfiles.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class WatchWorker;

// Watches the data folder for what other programs do to the journal: another
// copy of this one on a synced folder, a sync tool, a text editor. The looks
// run on a thread of their own and never hold up the window; where the
// system names the entries that changed, a look reads just those, and a full
// pass over the folder (every settings file read) is the fallback. This
// program's own writes are taken into the picture as they happen and never
// come back as changes.
class JournalWatcher : public QObject
{
    Q_OBJECT

public:
    // dataFolder ends with a separator.
    explicit JournalWatcher(const QString &dataFolder, QObject *parent = nullptr);
    ~JournalWatcher() override;

    // Takes the folder as it is now as what the list shows, and watches it:
    // a full pass, waited for.
    void start();
    // Watches the folder and lists it, once: what the list is to show, and
    // the picture the watch compares later looks with. others, when given,
    // gets the names the pass saw beside the records (store::listRecords).
    std::vector<store::ListedRecord> startListing(std::vector<QByteArray> *others = nullptr);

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
    // is noticed too, even through a link, and a change of its text is
    // reported.
    void watchShown(const RecordFiles &record);

    // Looks at the folder now, held or not, waits for the look and reports
    // what changed, with whatever waited for the hold to end.
    JournalChanges lookNow();
    // The look the watch takes once the folder settles, taken now whether or
    // not a change was noticed yet, and waited for: none while held, another
    // later while busy, and otherwise what changed sent out as
    // recordsChanged() before it returns. Public so that a test can take it
    // at a moment it knows, rather than wait for the watch.
    void lookAndWait();

    // As when the system drops the folder's change notices because too
    // many came at once: the next look is a full pass.
    void dropNotices();
    // Runs on the thread of every full pass from now on (none: stop).
    static void observeFullPasses(std::function<void()> observer);

signals:
    void recordsChanged(const JournalChanges &changes);

private:
    void somethingMoved();
    void shownFileChanged(const QString &path);
    void look();
    void looked(JournalChanges changes);
    void deliver();
    bool mustWait() const;

    QString folder;
    QThread thread;
    WatchWorker *worker;
    QTimer settle;
    // The shown record's two files, watched on this thread so that the
    // watch is in place before the window reads them.
    QFileSystemWatcher *shownFiles;
    std::optional<RecordFiles> shown;
    std::function<bool()> busy;
    bool held = false;
    bool pending = false;
    // A look on its way: what this program writes meanwhile is not to come
    // back in its result.
    bool lookInFlight = false;
    std::vector<RecordFiles> ownDuringLook;
    bool ownTextDuringLook = false;
    JournalChanges waiting; // looked at, not yet reported
};
