#pragma once

#include "listing.h"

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

// The ".ini" entries of a folder, each with a print of the file.
struct Listing
{
    struct Entry
    {
        quint32 nameAt; // into names
        quint32 nameSize;
        quint64 print;
    };

    std::vector<char> names;
    std::vector<Entry> entries;

    QByteArrayView name(const Entry &e) const { return QByteArrayView(names.data() + e.nameAt, e.nameSize); }
    void add(QByteArrayView iniName, quint64 print);
};

// Platform code. The fingerprint of what has the name (raw bytes, as the
// folder holds it) in the folder: which file it is, its size, its
// modification and change times; 0 when nothing has the name. Taken for the
// text on screen, which may be large: nothing is read.
quint64 fingerprint(const QString &folder, QByteArrayView name);

// The store::settingsPrint of the settings file of that name as it is now,
// read once; 0 when nothing has the name.
quint64 settingsPrint(const QString &folder, QByteArrayView iniName);

// The names and prints of what the listing read, in its order; prints in
// the records' order.
Listing picture(const std::vector<store::ListedRecord> &records, const std::vector<quint64> &prints);

} // namespace folderscan

// Every record of the data folder with the print of its settings file's
// bytes (store::settingsPrint): the picture the watch on the folder compares
// with what it finds later.
class FolderSnapshot
{
public:
    // The picture of the listing the window shows, without another look at
    // the folder (folderscan::picture).
    static FolderSnapshot fromListing(folderscan::Listing listing);

    // A full pass: the folder listed and every settings file read. Nothing
    // when the folder cannot be listed now: a folder that is away for a
    // moment does not mean every record is gone. records, when given, gets
    // what the pass read.
    static std::optional<FolderSnapshot> take(const QString &folder,
                                              std::vector<store::ListedRecord> *records = nullptr);

    // Takes one record's settings file as it is now (read again), so that a
    // write of this program's own is not seen as a change from elsewhere; a
    // record whose settings file is gone leaves the snapshot. Returns the
    // print it had before (0: not in the picture) and has now.
    std::pair<quint64, quint64> restamp(const QString &folder, QByteArrayView iniName)
    {
        return set(iniName, folderscan::settingsPrint(folder, iniName));
    }
    // The same with the print taken already (0: the file is gone).
    std::pair<quint64, quint64> set(QByteArrayView iniName, quint64 print);

    // What happened between before and this snapshot.
    FolderChanges changesSince(const FolderSnapshot &before) const;

    size_t size() const { return listing.entries.size(); }
    bool contains(QByteArrayView iniName) const;

private:
    using Entry = folderscan::Listing::Entry;

    void sort();
    size_t lowerBound(QByteArrayView iniName) const;

    folderscan::Listing listing; // entries sorted by name
};
