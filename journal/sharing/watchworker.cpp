/*
 * Keeps a picture of the data folder's settings files and turns the system's change notices into
 * JournalChanges. absorb() drains FolderEvents' names into the dirty set, moved() is sent once
 * when that set first fills, and look() then restamps just the dirty settings files against the
 * picture. It falls back to fullLook() when there is no picture or a notice could not name
 * entries. merge() folds a later look's result into one not yet reported.
 */
#include "watchworker.h"

#include "folderevents.h"
#include "storedfields.h"
#include "syncconflicts.h"

#include <QSet>

#include <algorithm>
#include <mutex>

namespace {

// Guards fullPassObserver, so that setting it and a pass calling it never overlap.
std::mutex observerLock;
std::function<void()> fullPassObserver;

bool isSettingsName(const QByteArray &name)
{
    // The suffix test is case-sensitive: "A.INI" is not taken as a settings file.
    return name.endsWith(".ini");
}

// A text: a sync tool's conflict copy, or one whose settings file is not
// there, which the look decides once it has taken the settings files in.
bool mayBeSideFile(const QByteArray &name)
{
    // A sync tool's temporary file is dropped even when it ends in ".txt", as ".~draft.txt" does.
    const QString decoded = QString::fromUtf8(name);
    if (syncconflicts::isSyncTemporary(decoded))
        return false;
    return name.endsWith(".txt");
}

} // namespace

void JournalChanges::merge(JournalChanges later)
{
    shownTextChanged = shownTextChanged || later.shownTextChanged;
    sideFilesChanged = sideFilesChanged || later.sideFilesChanged;
    // With nothing listed yet, the later lists are taken whole and the per-name search below is
    // skipped.
    if (added.empty() && changed.empty() && removed.empty()) {
        added = std::move(later.added);
        changed = std::move(later.changed);
        removed = std::move(later.removed);
        return;
    }
    const auto wasAdded = [this](const RecordFiles &files) {
        return std::any_of(added.begin(), added.end(), [&](const auto &r) { return r.files == files; });
    };
    const auto drop = [this](const RecordFiles &files) {
        const auto same = [&](const store::ListedRecord &r) { return r.files == files; };
        added.erase(std::remove_if(added.begin(), added.end(), same), added.end());
        changed.erase(std::remove_if(changed.begin(), changed.end(), same), changed.end());
        removed.erase(std::remove(removed.begin(), removed.end(), files), removed.end());
    };
    // Example: an earlier look added A and this one removed it, so A is dropped from every list
    // and no removal is told. Had A been listed before, one removal is told and any earlier change
    // of it is dropped.
    for (RecordFiles &gone : later.removed) {
        // Come and gone before anyone saw it: nothing to tell.
        const bool fresh = wasAdded(gone);
        drop(gone);
        if (!fresh)
            removed.push_back(std::move(gone));
    }
    // Any earlier entry of the record is dropped, so it appears once, with the later fields.
    for (store::ListedRecord &record : later.added) {
        drop(record.files);
        added.push_back(std::move(record));
    }
    // A record added earlier and changed now stays an add, with the later fields.
    for (store::ListedRecord &record : later.changed) {
        const bool fresh = wasAdded(record.files);
        drop(record.files);
        (fresh ? added : changed).push_back(std::move(record));
    }
}

WatchWorker::WatchWorker(const QString &dataFolder) : folder(dataFolder), events(new FolderEvents(dataFolder, this))
{
    connect(events, &FolderEvents::changed, this, &WatchWorker::noticed);
}

WatchWorker::~WatchWorker() = default;

void WatchWorker::observeFullPasses(std::function<void()> observer)
{
    const std::lock_guard<std::mutex> lock(observerLock);
    fullPassObserver = std::move(observer);
}

void WatchWorker::begin()
{
    events->start();
}

void WatchWorker::takeFullPicture()
{
    // Notices start before the pass, so a change made during it is still heard. Since known is
    // reset, the pass only sets the picture and the shown text's print and clears dirty.
    begin();
    absorb();
    known.reset();
    everything = true;
    fullLook();
}

void WatchWorker::takePicture(folderscan::Listing listing)
{
    known = FolderSnapshot::fromListing(std::move(listing));
}

void WatchWorker::ownSettings(const QByteArray &iniName, quint64 print)
{
    // With the print just written in the picture, the next restamp of this name finds nothing
    // changed and the program's own write is not reported.
    if (known)
        known->set(iniName, print);
}

void WatchWorker::showRecord(const RecordFiles &record, quint64 textPrint)
{
    shown = record;
    shownText = textPrint;
    shownSettingsName = record.settingsFileName();
    // The settings name's last four characters are swapped: "abc.ini" gives "abc.txt".
    shownTextName = shownSettingsName.chopped(4) + ".txt";
}

void WatchWorker::shownFileChanged(const QByteArray &name)
{
    // moved() is sent only when dirty goes from empty to filled, so a burst of notices makes one
    // signal until a look clears it.
    const bool first = dirty.empty() && !everything;
    if (FolderEvents::namesEntries())
        dirty.insert(name);
    else
        everything = true;
    if (first)
        emit moved();
}

void WatchWorker::dropNotices()
{
    events->dropNotices();
}

void WatchWorker::noticed()
{
    const bool first = dirty.empty() && !everything;
    // absorb() may keep none of the names, so moved() is sent only when something was really
    // queued.
    absorb();
    if (first && (!dirty.empty() || everything))
        emit moved();
}

void WatchWorker::absorb()
{
    FolderEvents::Taken taken = events->take();
    everything = everything || taken.everything;
    // Drafts, locks and the writers' temporary files are no records'
    // business. A sync tool brings a conflict copy alone, or a text before
    // its settings file: the list marks those.
    for (QByteArray &name : taken.names) {
        if (isSettingsName(name) || (shown && name == shownTextName) || mayBeSideFile(name))
            dirty.insert(std::move(name));
    }
}

store::ListedRecord WatchWorker::listed(const QByteArray &iniName) const
{
    const RecordFiles files(fs::FilePath(folder), iniName);
    const StoredFields fields = storedfields::readStoredFields(files.settingsPath());
    return store::ListedRecord{fields, files};
}

JournalChanges WatchWorker::look()
{
    absorb();
    if (!known || everything)
        return fullLook();
    JournalChanges changes;
    for (const QByteArray &name : dirty) {
        if (!isSettingsName(name))
            continue;
        // restamp gives the print the picture held and the one on disk, keeping the new one; equal
        // prints mean no change, own writes included.
        const auto [before, now] = known->restamp(folder, name);
        if (before == now)
            continue;
        if (!now)
            changes.removed.push_back(RecordFiles(fs::FilePath(folder), name));
        else
            (before ? changes.changed : changes.added).push_back(listed(name));
    }
    for (const QByteArray &name : dirty) {
        // A settings file, a copy's too, makes a row that changes.
        if (isSettingsName(name) || (shown && name == shownTextName))
            continue;
        // The text of a record the list has, or of one that came or went in
        // this look, is the record's own business.
        if (!syncconflicts::parse(QString::fromUtf8(name))) {
            const QByteArray settingsName = name.chopped(4) + ".ini";
            // known is already restamped, so a settings file just removed is gone from it; the
            // dirty test covers that case and one just added.
            if (known->contains(settingsName) || dirty.count(settingsName))
                continue;
        }
        changes.sideFilesChanged = true;
        // One text standing alone is enough to set the flag, so the loop stops there.
        break;
    }
    if (shown && dirty.count(shownTextName)) {
        const quint64 text = folderscan::fingerprint(folder, shownTextName);
        changes.shownTextChanged = text != shownText;
        // The print is kept current so a later look at an unchanged text reports nothing.
        shownText = text;
    }
    dirty.clear();
    return changes;
}

JournalChanges WatchWorker::fullLook()
{
    {
        const std::lock_guard<std::mutex> lock(observerLock);
        if (fullPassObserver)
            fullPassObserver();
    }
    JournalChanges changes;
    std::vector<store::ListedRecord> records;
    // take fills records with every settings file it read, so added and changed rows need no
    // second read.
    std::optional<FolderSnapshot> now = FolderSnapshot::take(folder, &records);
    // A folder away for a moment: the pass is due again once it is back.
    if (!now)
        return changes;
    everything = false;
    dirty.clear();
    if (shown) {
        const quint64 text = folderscan::fingerprint(folder, shownTextName);
        changes.shownTextChanged = text != shownText;
        shownText = text;
    }
    // The first pass after takeFullPicture() only sets the picture: the list already shows every
    // record.
    if (!known) {
        known = std::move(now);
        return changes;
    }
    const FolderChanges moved = now->changesSince(*known);
    known = std::move(now);
    if (moved.isEmpty())
        return changes;
    // Records neither added nor changed are left out.
    QSet<QByteArray> added(moved.added.begin(), moved.added.end());
    QSet<QByteArray> changed(moved.changed.begin(), moved.changed.end());
    for (store::ListedRecord &record : records) {
        const QByteArray &name = record.files.settingsFileName();
        if (added.contains(name))
            changes.added.push_back(std::move(record));
        else if (changed.contains(name))
            changes.changed.push_back(std::move(record));
    }
    for (const QByteArray &name : moved.removed)
        changes.removed.push_back(RecordFiles(fs::FilePath(folder), name));
    return changes;
}
