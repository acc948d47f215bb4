#include "journalwatcher.h"

#include "watchworker.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>

#include <algorithm>

namespace {

// A sync tool or another copy writes a record as several files in a burst;
// one look after it settles sees them all, and the change is on screen well
// within a third of a second.
constexpr int kSettleMs = 100;

quint64 textFingerprint(const QString &folder, const RecordFiles &record)
{
    return folderscan::fingerprint(folder, record.textPath().fileName());
}

QStringList filesOf(const RecordFiles &record)
{
    return {record.settingsPath().toString(), record.textPath().toString()};
}

} // namespace

JournalWatcher::JournalWatcher(const QString &dataFolder, QObject *parent)
    : QObject(parent), folder(dataFolder), worker(new WatchWorker(dataFolder)),
      shownFiles(new QFileSystemWatcher(this))
{
    thread.setObjectName(QStringLiteral("journal watch"));
    worker->moveToThread(&thread);
    thread.start();
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, &JournalWatcher::look);
    connect(worker, &WatchWorker::moved, this, &JournalWatcher::somethingMoved);
    connect(shownFiles, &QFileSystemWatcher::fileChanged, this, &JournalWatcher::shownFileChanged);
}

JournalWatcher::~JournalWatcher()
{
    // The worker's notifiers belong to its thread: they go there.
    QMetaObject::invokeMethod(worker, [w = worker] { delete w; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

void JournalWatcher::start()
{
    QMetaObject::invokeMethod(worker, [w = worker] { w->takeFullPicture(); }, Qt::BlockingQueuedConnection);
}

std::vector<store::ListedRecord> JournalWatcher::startListing(std::vector<QByteArray> *others)
{
    // The watch begins before the listing: what changes while the folder is
    // read comes as a notice, and the look finds it.
    QMetaObject::invokeMethod(worker, [w = worker] { w->begin(); }, Qt::BlockingQueuedConnection);
    std::vector<quint64> prints;
    std::vector<store::ListedRecord> records = store::listRecords(fs::FilePath(folder), &prints, others);
    QMetaObject::invokeMethod(
        worker, [w = worker, picture = folderscan::picture(records, prints)]() mutable {
            w->takePicture(std::move(picture));
        }, Qt::QueuedConnection);
    return records;
}

void JournalWatcher::setHeld(bool hold)
{
    held = hold;
    if (!held && (pending || !waiting.isEmpty()) && !settle.isActive())
        settle.start();
}

void JournalWatcher::ownChange(const RecordFiles &record, Written written)
{
    // Taken here, at once, so that nothing written after it is taken for
    // this program's own.
    const bool settings = written != Written::TextFile;
    const bool text = shown && *shown == record && written != Written::SettingsFile;
    const QByteArray iniName = record.settingsFileName();
    const quint64 settingsPrint = settings ? folderscan::settingsPrint(folder, iniName) : 0;
    const quint64 textPrint = text ? textFingerprint(folder, record) : 0;
    if (lookInFlight) {
        if (settings)
            ownDuringLook.push_back(record);
        ownTextDuringLook = ownTextDuringLook || text;
    }
    QMetaObject::invokeMethod(worker, [=, w = worker] {
        if (settings)
            w->ownSettings(iniName, settingsPrint);
        if (text)
            w->ownText(textPrint);
    }, Qt::QueuedConnection);
}

void JournalWatcher::watchShown(const RecordFiles &record)
{
    if (shown && *shown == record)
        return;
    if (shown)
        shownFiles->removePaths(filesOf(*shown));
    shown = record;
    const quint64 textPrint = textFingerprint(folder, record);
    QMetaObject::invokeMethod(worker, [=, w = worker] { w->showRecord(record, textPrint); }, Qt::QueuedConnection);
    // Through a link too. A file that is not there yet is seen by the
    // folder's watch when it comes.
    shownFiles->addPaths(filesOf(record));
}

void JournalWatcher::shownFileChanged(const QString &path)
{
    // A replaced file drops out of the watch; the record's new file goes in
    // at once, before anything else can rewrite it unseen.
    if (shown) {
        const QStringList watched = shownFiles->files();
        for (const QString &file : filesOf(*shown)) {
            if (!watched.contains(file))
                shownFiles->addPath(file);
        }
    }
    const QByteArray name = fs::FilePath(path).fileName();
    QMetaObject::invokeMethod(worker, [name, w = worker] { w->shownFileChanged(name); }, Qt::QueuedConnection);
}

void JournalWatcher::dropNotices()
{
    QMetaObject::invokeMethod(worker, [w = worker] { w->dropNotices(); }, Qt::QueuedConnection);
}

void JournalWatcher::observeFullPasses(std::function<void()> observer)
{
    WatchWorker::observeFullPasses(std::move(observer));
}

void JournalWatcher::somethingMoved()
{
    pending = true;
    if (!held && !settle.isActive())
        settle.start();
}

bool JournalWatcher::mustWait() const
{
    return held || (busy && busy());
}

void JournalWatcher::look()
{
    if (held)
        return;
    // Nothing is shown while busy: again after the next settling time.
    if (busy && busy()) {
        settle.start();
        return;
    }
    deliver();
    if (!pending || lookInFlight)
        return;
    pending = false;
    lookInFlight = true;
    ownDuringLook.clear();
    ownTextDuringLook = false;
    QMetaObject::invokeMethod(worker, [this, w = worker] {
        JournalChanges changes = w->look();
        QMetaObject::invokeMethod(this, [this, changes = std::move(changes)]() mutable {
            looked(std::move(changes));
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void JournalWatcher::lookAndWait()
{
    // The worker takes its calls in order: once an empty call has gone
    // through, the report of a look on its way waits here to be taken.
    const auto takeLookInFlight = [this] {
        if (!lookInFlight)
            return;
        QMetaObject::invokeMethod(worker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    };
    takeLookInFlight();
    pending = true;
    look();
    takeLookInFlight();
}

void JournalWatcher::looked(JournalChanges changes)
{
    lookInFlight = false;
    // What this program wrote while the look ran is its own, whatever the
    // look read of it.
    for (const RecordFiles &own : ownDuringLook) {
        const auto same = [&](const store::ListedRecord &r) { return r.files == own; };
        changes.added.erase(std::remove_if(changes.added.begin(), changes.added.end(), same), changes.added.end());
        changes.changed.erase(std::remove_if(changes.changed.begin(), changes.changed.end(), same),
                              changes.changed.end());
        changes.removed.erase(std::remove(changes.removed.begin(), changes.removed.end(), own), changes.removed.end());
    }
    if (ownTextDuringLook)
        changes.shownTextChanged = false;
    ownDuringLook.clear();
    waiting.merge(std::move(changes));
    if (mustWait()) {
        if (!held && !settle.isActive())
            settle.start();
        return;
    }
    deliver();
    if (pending && !settle.isActive())
        settle.start();
}

void JournalWatcher::deliver()
{
    if (waiting.isEmpty())
        return;
    const JournalChanges changes = std::exchange(waiting, {});
    emit recordsChanged(changes);
}

JournalChanges JournalWatcher::lookNow()
{
    pending = false;
    JournalChanges changes;
    QMetaObject::invokeMethod(worker, [&changes, w = worker] { changes = w->look(); }, Qt::BlockingQueuedConnection);
    waiting.merge(std::move(changes));
    return std::exchange(waiting, {});
}
