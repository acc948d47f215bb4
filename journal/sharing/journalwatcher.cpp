#include "journalwatcher.h"

#include "storedfields.h"

#include <QFileSystemWatcher>

namespace {

// A sync tool or another copy writes a record as several files in a burst;
// one look after it settles sees them all.
constexpr int kSettleMs = 250;

QByteArray nameOf(const fs::FilePath &path)
{
    return path.fileName();
}

quint64 textFingerprint(const QString &folder, const RecordFiles &record)
{
    return folderscan::fingerprint(folder, nameOf(record.textPath()));
}

QStringList filesOf(const RecordFiles &record)
{
    return {record.settingsPath().toString(), record.textPath().toString()};
}

} // namespace

JournalWatcher::JournalWatcher(const QString &dataFolder, QObject *parent)
    : QObject(parent), folder(dataFolder), watcher(new QFileSystemWatcher(this))
{
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, &JournalWatcher::look);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &JournalWatcher::somethingMoved);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &JournalWatcher::somethingMoved);
}

void JournalWatcher::start()
{
    known = FolderSnapshot::take(folder);
    if (!watcher->directories().contains(folder))
        watcher->addPath(folder);
}

void JournalWatcher::setHeld(bool hold)
{
    held = hold;
    if (!held && pending && !settle.isActive())
        settle.start();
}

void JournalWatcher::ownChange(const RecordFiles &record, Written written)
{
    if (known && written != Written::TextFile)
        known->restamp(folder, nameOf(record.settingsPath()));
    if (shown && *shown == record && written != Written::SettingsFile)
        shownText = textFingerprint(folder, record);
}

void JournalWatcher::watchShown(const RecordFiles &record)
{
    if (shown && *shown == record)
        return;
    if (shown)
        watcher->removePaths(filesOf(*shown));
    shown = record;
    shownText = textFingerprint(folder, record);
    // A file that is not there yet is seen by the folder's watch when it comes.
    watcher->addPaths(filesOf(record));
}

void JournalWatcher::somethingMoved()
{
    pending = true;
    // A replaced file drops out of the watch; the record's new file goes in
    // at once, before anything else can rewrite it unseen.
    if (shown) {
        const QStringList watched = watcher->files();
        for (const QString &file : filesOf(*shown)) {
            if (!watched.contains(file))
                watcher->addPath(file);
        }
    }
    if (!held && !settle.isActive())
        settle.start();
}

void JournalWatcher::look()
{
    if (held)
        return;
    // Nothing is read while busy: a look again after the next settling time.
    if (busy && busy()) {
        settle.start();
        return;
    }
    const JournalChanges changes = lookNow();
    if (!changes.isEmpty())
        emit recordsChanged(changes);
}

JournalChanges JournalWatcher::lookNow()
{
    pending = false;
    JournalChanges changes;
    std::optional<FolderSnapshot> now = FolderSnapshot::take(folder);
    if (!now)
        return changes;
    if (shown) {
        const quint64 text = textFingerprint(folder, *shown);
        changes.shownTextChanged = text != shownText;
        shownText = text;
    }
    if (!known) {
        known = std::move(now);
        return changes;
    }
    const FolderChanges moved = now->changesSince(*known);
    known = std::move(now);
    const auto record = [this](const QByteArray &name) { return RecordFiles(fs::FilePath(folder), name); };
    const auto listed = [&](const QByteArray &name) {
        const RecordFiles files = record(name);
        const StoredFields fields = readStoredFields(files.settingsPath());
        return store::ListedRecord{files, fields.title, fields.awareness, fields.date};
    };
    for (const QByteArray &name : moved.added)
        changes.added.push_back(listed(name));
    for (const QByteArray &name : moved.changed)
        changes.changed.push_back(listed(name));
    for (const QByteArray &name : moved.removed)
        changes.removed.push_back(record(name));
    return changes;
}
