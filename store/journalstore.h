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

// Makes a new record for moment: its settings file, holding title and date,
// takes the stamp's name exclusively, so that a repeated local hour, a frozen
// clock or a second copy of the program never overwrites an existing record
// nor gives two records one name. When anything already has either of the
// stamp's names, the next millisecond is tried. Throws AppError "Unable to
// write to <settings path>" when the file cannot be made; nothing is left
// behind then.
TDreamRecord createRecord(const QString &basePath, double moment, QChar decimalSeparator, const QString &title,
                          const QString &date);

// Removes what writes cut short by a crash left in the data folder, once no
// write that is still running could own it. Run at start-up.
void removeLeftoverTemporaryFiles(const QString &basePath);

enum class DeleteFailure { None, Settings, Text };

struct DeleteResult
{
    DeleteFailure failure = DeleteFailure::None;
    QString path; // the file that could not be deleted
};

// Deletes the settings file, then the text file and whatever temporary
// copies of either a crash left behind. When the settings file cannot be
// deleted the text file is left alone, so the record stays whole.
DeleteResult deleteRecord(const TDreamRecord &record);

// Texts larger than this are neither shown nor saved, so that every text
// the program writes reads back; a dream journal's texts are a few kilobytes.
inline constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

inline const QString kTextTooLarge =
    QStringLiteral("Текст слишком велик: в записи можно сохранить не больше 16 МБ");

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

// Replaces the text file. Throws AppError "Cannot create file <path>",
// "Stream write error" or, for a text whose bytes exceed kMaxTextBytes,
// kTextTooLarge; the old file is then exactly as it was.
void writeText(const QString &textPath, const QString &text);

} // namespace journal
