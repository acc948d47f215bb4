#pragma once

#include "dreamrecord.h"

#include <QString>

#include <vector>

// The journal on disk: the data folder beside the program and, in it, one
// settings file (stamp + ".ini") and one text file (stamp + ".txt") per record.
namespace journal {

// basePath ends with a separator.
QString dataFolder(const QString &basePath);
void makeDataFolder(const QString &basePath);

struct ListedRecord
{
    TDreamRecord record;
    QString title;
    QString perception;
    QString date;
};

// Every entry of the data folder whose name ends in ".ini" (case
// significant), files or not, in the order the folder listing gives them.
// Entries that cannot be read list with "?" for each field.
std::vector<ListedRecord> listRecords(const QString &basePath);

TDreamRecord recordPaths(const QString &basePath, const QString &stamp);

// The paths for the stamp of moment, or, when anything already has either
// of those names, for the next moment a millisecond later that is free: a
// repeated local hour or a second copy of the program must never overwrite
// an existing record.
TDreamRecord freeRecordPaths(const QString &basePath, double moment, QChar decimalSeparator);

enum class DeleteFailure { None, Settings, Text };

struct DeleteResult
{
    DeleteFailure failure = DeleteFailure::None;
    QString path; // the file that could not be deleted
};

// Deletes the settings file, then the text file. When the settings file
// cannot be deleted the text file is left alone, so the record stays whole.
DeleteResult deleteRecord(const TDreamRecord &record);

// Texts larger than this are not shown; a dream journal's texts are a few
// kilobytes.
inline constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

enum class TextStatus { Ok, Missing, Unreadable };

struct TextRead
{
    TextStatus status = TextStatus::Unreadable;
    QString text; // line breaks as '\n'
};

// The record's text: every CR LF, lone CR and lone LF is one line break, and
// the text ends at the first NUL byte.
TextRead readText(const QString &textPath);

// Converts bytes as readText() does.
QString textFromBytes(QByteArrayView bytes);

// The text with CR LF line breaks and nothing appended.
QByteArray bytesFromText(const QString &text);

// Replaces the text file. Throws AppError "Cannot create file <path>" or
// "Stream write error"; the old file is then exactly as it was.
void writeText(const QString &textPath, const QString &text);

} // namespace journal
