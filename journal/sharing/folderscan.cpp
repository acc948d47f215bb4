#include "folderscan.h"

#include <algorithm>

namespace folderscan {

void Listing::add(QByteArrayView iniName, quint64 fingerprint)
{
    entries.push_back({quint32(names.size()), quint32(iniName.size()), fingerprint});
    names.insert(names.end(), iniName.begin(), iniName.end());
}

} // namespace folderscan

std::optional<FolderSnapshot> FolderSnapshot::take(const QString &folder)
{
    FolderSnapshot snapshot;
    if (!folderscan::list(folder, snapshot.listing))
        return std::nullopt;
    auto &l = snapshot.listing;
    std::sort(l.entries.begin(), l.entries.end(),
              [&l](const Entry &a, const Entry &b) { return l.name(a) < l.name(b); });
    return snapshot;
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
    return at < listing.entries.size() && listing.name(listing.entries[at]) == iniName;
}

void FolderSnapshot::restamp(const QString &folder, QByteArrayView iniName)
{
    const quint64 fingerprint = folderscan::fingerprint(folder, iniName);
    auto &entries = listing.entries;
    const auto at = entries.begin() + qsizetype(lowerBound(iniName));
    const bool listed = at != entries.end() && listing.name(*at) == iniName;
    if (!fingerprint) {
        if (listed)
            entries.erase(at);
        return;
    }
    if (listed) {
        at->fingerprint = fingerprint;
        return;
    }
    // The name goes to the end of the block; the entry to its sorted place.
    const Entry entry{quint32(listing.names.size()), quint32(iniName.size()), fingerprint};
    listing.names.insert(listing.names.end(), iniName.begin(), iniName.end());
    entries.insert(at, entry);
}

FolderChanges FolderSnapshot::changesSince(const FolderSnapshot &before) const
{
    FolderChanges changes;
    const auto &old = before.listing;
    auto o = old.entries.begin();
    auto n = listing.entries.begin();
    while (o != old.entries.end() || n != listing.entries.end()) {
        if (n == listing.entries.end() || (o != old.entries.end() && old.name(*o) < listing.name(*n))) {
            changes.removed.push_back(old.name(*o).toByteArray());
            ++o;
        } else if (o == old.entries.end() || listing.name(*n) < old.name(*o)) {
            changes.added.push_back(listing.name(*n).toByteArray());
            ++n;
        } else {
            if (o->fingerprint != n->fingerprint)
                changes.changed.push_back(listing.name(*n).toByteArray());
            ++o;
            ++n;
        }
    }
    return changes;
}
