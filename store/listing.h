#pragma once

#include "filesystem.h"
#include "recordfiles.h"

#include <QString>

#include <vector>

namespace store {

// One entry of the data folder as the list shows it.
struct ListedRecord
{
    RecordFiles files;
    QString title;
    QString awareness;
    QString date;
};

// Every entry of the data folder whose name ends in ".ini", files or not, in
// the order the folder listing gives them, each with the three fields of its
// settings file. Entries that cannot be read list with "?" for each field.
// The ending matches as the file system matches names: case significant on
// POSIX, not on Windows. dataFolder ends with a separator.
std::vector<ListedRecord> listRecords(const fs::FilePath &dataFolder);

} // namespace store
