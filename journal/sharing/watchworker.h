#pragma once

#include "folderscan.h"
#include "journalchanges.h"
#include "recordfiles.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>

class FolderEvents;

// The looks of the watch on the data folder, on a thread of their own: the
// picture of what the list shows, the names the system says changed since,
// and the look that reads just those (or, when nobody can say which, every
// settings file: a full pass). Every member runs on the worker's thread.
class WatchWorker : public QObject
{
    Q_OBJECT

public:
    // dataFolder ends with a separator.
    explicit WatchWorker(const QString &dataFolder);
    ~WatchWorker() override;

    // Begins to hear of changes; the picture comes next.
    void begin();
    // The picture is a full pass, taken now.
    void takeFullPicture();
    // The picture is what the window's listing read.
    void takePicture(folderscan::Listing listing);

    // This program wrote the settings file itself; print is what it holds
    // now (0: gone).
    void ownSettings(const QByteArray &iniName, quint64 print);
    // The record on screen, and the fingerprint of its text as the window
    // is about to read it.
    void showRecord(const RecordFiles &record, quint64 textPrint);
    // The system says that one of the shown record's files changed (a
    // rewrite in place, which a folder's watch may not hear of).
    void shownFileChanged(const QByteArray &name);
    // This program wrote the text on screen itself.
    void ownText(quint64 textPrint) { shownText = textPrint; }

    // Looks at what changed since the last look.
    JournalChanges look();
    void dropNotices();

    // Runs on the thread of each full pass, when set.
    static void observeFullPasses(std::function<void()> observer);

signals:
    // Something that may be a change of a record came: a look is due.
    void moved();

private:
    void noticed();
    void absorb();
    JournalChanges fullLook();
    store::ListedRecord listed(const QByteArray &iniName) const;

    QString folder;
    FolderEvents *events;
    std::optional<FolderSnapshot> known;
    std::set<QByteArray> dirty; // settings files, the shown text and texts that may stand alone
    bool everything = false;
    std::optional<RecordFiles> shown;
    QByteArray shownTextName;
    QByteArray shownSettingsName;
    quint64 shownText = 0;
};
