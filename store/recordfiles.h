#pragma once

#include "filesystem.h"

#include <QByteArray>

// The two files of one record: the settings file (its name ends in ".ini")
// and the text file beside it. A journal of 100,000 records keeps one of
// these per row, so it holds the data folder (one path shared by every
// record of the journal) and the settings file's name as the folder listing
// gave its bytes, and builds the full paths on demand.
class RecordFiles
{
public:
    RecordFiles() = default;
    // folder ends with a separator.
    RecordFiles(fs::FilePath folder, QByteArray settingsName)
        : folder(std::move(folder)), settingsName(std::move(settingsName))
    {
    }

    fs::FilePath settingsPath() const { return folder + settingsName; }
    // The settings file's name alone, as the folder gave its bytes.
    const QByteArray &settingsFileName() const { return settingsName; }
    // The text file's name drops exactly the last four bytes of the settings
    // file's name, the ".ini" whatever its letter case, and adds ".txt".
    fs::FilePath textPath() const { return folder + (settingsName.chopped(4) + ".txt"); }

    friend bool operator==(const RecordFiles &, const RecordFiles &) = default;

private:
    fs::FilePath folder;
    QByteArray settingsName;
};
