/*
 * Builds pictures of the data folder's settings files and compares them: each entry pairs a ".ini"
 * name with a print of the file, the names packed into one byte block and each entry holding an
 * offset and size into it. A snapshot comes from a full pass (take) or from a listing already made
 * (fromListing). It is sorted by name once, and set then keeps that order by inserting at the
 * binary-search position. changesSince walks two such sorted snapshots side by side, so every path
 * that changes entries must keep them sorted.
 */
#include "folderscan.h"

#include "filesystem.h"
#include "settingsfile.h"

#include <QFileInfo>

#include <algorithm>

namespace folderscan {

// The offset is the block's size before the bytes go in, so it points at this name's first byte;
// the block only grows.
void Listing::add(QByteArrayView iniName, quint64 print)
{
    entries.push_back({quint32(names.size()), quint32(iniName.size()), print});
    names.insert(names.end(), iniName.begin(), iniName.end());
}

quint64 settingsPrint(const QString &folder, QByteArrayView iniName)
{
    const fs::FilePath path = fs::FilePath(folder) + iniName;
    const fs::ReadResult file = fs::readRegularFile(path, settingsfile::kMaxFileBytes);
    if (file.status == fs::ReadStatus::Ok) {
        const QByteArrayView bytes(file.bytes);
        return store::settingsPrint(&bytes);
    }
    // A dangling link, a folder, a FIFO: the listing shows a record of "?".
    if (file.status == fs::ReadStatus::Missing && !fs::nameTaken(path))
        return 0;
    // Anything that holds the name but cannot be read gets the print of an unread file rather than
    // 0, which set takes to mean the file is gone.
    return store::settingsPrint(nullptr);
}

Listing picture(const std::vector<store::ListedRecord> &records, const std::vector<quint64> &prints)
{
    Listing l;
    l.entries.reserve(records.size());
    // Only a guess at the size; add grows the block as needed.
    l.names.reserve(records.size() * 24); // a stamp's name is about that long
    for (size_t i = 0; i < records.size(); ++i)
        l.add(records[i].files.settingsFileName(), i < prints.size() ? prints[i] : store::settingsPrint(nullptr));
    return l;
}

} // namespace folderscan

FolderSnapshot FolderSnapshot::fromListing(folderscan::Listing listing)
{
    FolderSnapshot snapshot;
    snapshot.listing = std::move(listing);
    // Sorted once here; lowerBound, contains, set and changesSince all depend on this order.
    snapshot.sort();
    return snapshot;
}

std::optional<FolderSnapshot> FolderSnapshot::take(const QString &folder, std::vector<store::ListedRecord> *records)
{
    // The check runs both before and after listing: a folder that vanished meanwhile gives
    // nothing, not a snapshot in which every record looks removed.
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    std::vector<quint64> prints;
    std::vector<store::ListedRecord> listed = store::listRecords(fs::FilePath(folder), &prints);
    // The listing of a folder that went away meanwhile is empty too.
    if (listed.empty() && !QFileInfo(folder).isDir())
        return std::nullopt;
    FolderSnapshot snapshot = fromListing(folderscan::picture(listed, prints));
    // Moved out only after picture has read listed.
    if (records)
        *records = std::move(listed);
    return snapshot;
}

void FolderSnapshot::sort()
{
    auto &l = listing;
    // Names compare as raw bytes, the same order that lowerBound and changesSince use.
    std::sort(l.entries.begin(), l.entries.end(),
              [&l](const Entry &a, const Entry &b) { return l.name(a) < l.name(b); });
}

size_t FolderSnapshot::lowerBound(QByteArrayView iniName) const
{
    const auto at = std::lower_bound(listing.entries.begin(), listing.entries.end(), iniName,
                                     [this](const Entry &e, QByteArrayView n) { return listing.name(e) < n; });
    return size_t(at - listing.entries.begin());
}

bool FolderSnapshot::contains(QByteArrayView iniName) const
{
    const size_t at = lowerBound(iniName);
    // Example: with "a.ini" and "c.ini", lowerBound("b.ini") is 1, where the name is "c.ini", so
    // the result is false.
    return at < listing.entries.size() && listing.name(listing.entries[at]) == iniName;
}

std::pair<quint64, quint64> FolderSnapshot::set(QByteArrayView iniName, quint64 print)
{
    auto &entries = listing.entries;
    const auto at = entries.begin() + qsizetype(lowerBound(iniName));
    const bool listed = at != entries.end() && listing.name(*at) == iniName;
    const quint64 before = listed ? at->print : 0;
    // A print of 0 removes the entry; its bytes stay in names, unreferenced.
    if (!print) {
        if (listed)
            entries.erase(at);
        return {before, print};
    }
    if (listed) {
        at->print = print;
        return {before, print};
    }
    // The name goes to the end of the block; the entry to its sorted place.
    const Entry entry{quint32(listing.names.size()), quint32(iniName.size()), print};
    listing.names.insert(listing.names.end(), iniName.begin(), iniName.end());
    // Inserting at the lower bound keeps entries sorted; at is still valid because only names
    // changed.
    entries.insert(at, entry);
    return {before, print};
}

FolderChanges FolderSnapshot::changesSince(const FolderSnapshot &before) const
{
    FolderChanges changes;
    const auto &old = before.listing;
    auto o = old.entries.begin();
    auto n = listing.entries.begin();
    while (o != old.entries.end() || n != listing.entries.end()) {
        // A merge of two sorted lists. With old "a","b" and new "b","c": "a" is removed, "b" is
        // compared by print, and "c" is added.
        if (n == listing.entries.end() || (o != old.entries.end() && old.name(*o) < listing.name(*n))) {
            changes.removed.push_back(old.name(*o).toByteArray());
            ++o;
        } else if (o == old.entries.end() || listing.name(*n) < old.name(*o)) {
            changes.added.push_back(listing.name(*n).toByteArray());
            ++n;
        } else {
            if (o->print != n->print)
                changes.changed.push_back(listing.name(*n).toByteArray());
            ++o;
            ++n;
        }
    }
    return changes;
}
