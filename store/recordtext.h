#pragma once

#include "filesystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

// A record's text file: plain text with CR LF line breaks.
namespace store {

// Texts larger than this are neither shown nor saved, so that every text
// the program writes reads back; a dream journal's texts are a few kilobytes.
inline constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

inline QString textTooLargeMessage()
{
    return QCoreApplication::translate("RecordText", "The text is too large: a record holds at most 16 MB");
}

enum class TextStatus { Ok, Missing, Unreadable };

struct TextRead
{
    TextStatus status = TextStatus::Unreadable;
    QString text; // line breaks as '\n'
    // Why an unreadable text was not read.
    fs::ReadStatus reason = fs::ReadStatus::Failed;
};

// A NUL byte of a text file shows as this mark, so that nothing after it is
// lost: the text goes on past it, and an edit can give it back.
inline constexpr QChar kNulMark(u'\u2400');


// The record's text: every CR LF, lone CR and lone LF is one line break, and
// every NUL byte is kNulMark.
TextRead readText(const fs::FilePath &textPath);

// The text's length as its file holds it: each line break is two
// characters, CR and LF, and a character outside the BMP is one.
qsizetype characterCount(const QString &text);

// Converts bytes as readText() does.
QString textFromBytes(QByteArrayView bytes);

// Whether kNulMark goes back to the NUL byte it stands for: only in a text
// read from a file that held NULs, so that a mark typed or read as itself
// elsewhere stays a mark.
enum class NulMarks { Kept, AreNuls };

// The text with CR LF line breaks and nothing appended, in UTF-8.
QByteArray bytesFromText(const QString &text, NulMarks marks = NulMarks::Kept);

// Replaces the text file. Throws AppError saying why it could not, or, for a
// text whose bytes exceed kMaxTextBytes, textTooLargeMessage(); the old file
// is then exactly as it was.
void writeText(const fs::FilePath &textPath, const QString &text, NulMarks marks = NulMarks::Kept);

} // namespace store
