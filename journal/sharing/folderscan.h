#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// What changed in the data folder's settings files between two looks at it.
struct FolderChanges
{
    // Settings file names (raw bytes, as the folder holds them).
    std::vector<QByteArray> added;
    std::vector<QByteArray> changed;
    std::vector<QByteArray> removed;

    bool isEmpty() const { return added.empty() && changed.empty() && removed.empty(); }
};

namespace folderscan {

// The ".ini" entries of a folder, each with a fingerprint of the file: which
// file it is, its size, its modification and change times.
struct Listing
{
    struct Entry
    {
        quint32 nameAt; // into names
        quint32 nameSize;
        quint64 fingerprint;
    };

    std::vector<char> names;
    std::vector<Entry> entries;

    QByteArrayView name(const Entry &e) const { return QByteArrayView(names.data() + e.nameAt, e.nameSize); }
    void add(QByteArrayView iniName, quint64 fingerprint);
};

// Platform code. The fingerprint of what has the name (raw bytes, as the
// folder holds it) in the folder, 0 when nothing has.
quint64 fingerprint(const QString &folder, QByteArrayView name);
// Lists the folder into listing; false when the folder cannot be listed.
bool list(const QString &folder, Listing &listing);

} // namespace folderscan

// Every record of the data folder with the fingerprint of its settings file.
// Taking one lists the folder and looks at each settings file's entry, as
// many looks as the listing at start-up opens files; no file is opened, so a
// look that finds nothing changed reads nothing. Text files are not looked
// at: the list shows none of them, and the one on screen is watched apart.
class FolderSnapshot
{
public:
    // Nothing when the folder cannot be listed now: a folder that is away
    // for a moment does not mean every record is gone.
    static std::optional<FolderSnapshot> take(const QString &folder);

    // Takes one record's settings file as it is now, so that a write of this
    // program's own is not seen as a change from elsewhere; a record whose
    // settings file is gone leaves the snapshot.
    void restamp(const QString &folder, QByteArrayView iniName);

    // What happened between before and this snapshot.
    FolderChanges changesSince(const FolderSnapshot &before) const;

    size_t size() const { return listing.entries.size(); }
    bool contains(QByteArrayView iniName) const;

private:
    using Entry = folderscan::Listing::Entry;

    size_t lowerBound(QByteArrayView iniName) const;

    folderscan::Listing listing; // entries sorted by name
};
