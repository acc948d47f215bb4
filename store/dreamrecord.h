#pragma once

#include <QString>

// The two files of one record. A journal of 100,000 records keeps one of
// these per row, so it holds the data folder (one string shared by every
// record of the journal) and the settings file's name, and builds the full
// paths on demand.
class TDreamRecord
{
public:
    TDreamRecord() = default;
    // folder ends with a separator; iniName is the settings file's name.
    TDreamRecord(QString folder, QString iniName)
        : folder(std::move(folder)), iniName(std::move(iniName))
    {
    }

    QString IniPath() const { return folder + iniName; }
    // The text file's name drops exactly the last four characters of the
    // settings file's name, whatever they are.
    QString TextPath() const { return folder + iniName.chopped(4) + QLatin1String(".txt"); }

    friend bool operator==(const TDreamRecord &, const TDreamRecord &) = default;

private:
    QString folder;
    QString iniName;
};
