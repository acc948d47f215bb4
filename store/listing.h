#pragma once

#include "filesystem.h"
#include "recordfields.h"
#include "recordfiles.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>

#include <vector>

namespace store {

// One entry of the data folder as the list shows it: its fields and its
// files.
struct ListedRecord : RecordFields
{
    RecordFiles files;
};

// Every entry of the data folder whose name ends in ".ini", files or not, in
// the order the folder listing gives them, each with the three fields of its
// settings file. Entries that cannot be read list with "?" for each field.
// The ending matches as the file system matches names: case significant on
// POSIX, not on Windows. dataFolder ends with a separator.
// When prints is given, it gets the settingsPrint of each record's settings
// file as the listing read it, in the records' order: what the watch on the
// folder starts from, without a second look at any file.
// When others is given, it gets the names of the folder's other entries
// that the same pass saw, as their bytes, in listing order: every one that
// is neither a listed settings file nor the text beside one (a stray text,
// a sync tool's copy, an old draft, a temporary file). What else has to know
// the folder at start-up takes them from here rather than list it again.
std::vector<ListedRecord> listRecords(const fs::FilePath &dataFolder, std::vector<quint64> *prints = nullptr,
                                      std::vector<QByteArray> *others = nullptr);

// What the watch on the folder remembers of a settings file: the same bytes
// give the same number, a file that is there but cannot be read gives 1 (bytes
// null), and 0 is left for no file at all.
inline quint64 settingsPrint(const QByteArrayView *bytes)
{
    if (!bytes)
        return 1;
    const quint64 h = quint64(qHash(*bytes, size_t(0x6d6f7276)));
    return h < 2 ? h + 2 : h;
}

} // namespace store
