/*
 * Converts a record's text between its file bytes and the string the program edits, and reads and
 * writes the text file. textFromBytes decodes, turns NULs into kNulMark and folds every line break
 * into '\n'; bytesFromText undoes this with CR LF breaks. writeText checks the size limit before
 * any file is touched, then replaces the file atomically.
 */
#include "recordtext.h"

#include "apperror.h"
#include "encoding.h"
#include "fileerror.h"

#include <QDir>

namespace store {

// Low surrogates are skipped so a surrogate pair counts once, and '\n' counts two for the CR LF
// the file stores: "a\nb" gives 4.
qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue;
        count += c == u'\n' ? 2 : 1;
    }
    return count;
}

QString textFromBytes(QByteArrayView bytes)
{
    QString text = encoding::decode(bytes);
    if (bytes.contains('\0'))
        text.replace(QChar(0), kNulMark);
    const qsizetype firstCr = text.indexOf(u'\r');
    if (firstCr < 0)
        return text;
    // In place: a line break never gets longer.
    const qsizetype size = text.size();
    QChar *c = text.data();
    // out trails i, since each CR LF shrinks to one '\n': for "a\r\nb", i=1 writes '\n' at 1 and
    // skips the LF, 'b' lands at 2, and the text is cut to 3.
    qsizetype out = firstCr;
    for (qsizetype i = firstCr; i < size; ++i) {
        if (c[i] == u'\r') {
            c[out++] = u'\n';
            if (i + 1 < size && c[i + 1] == u'\n')
                ++i;
        } else {
            c[out++] = c[i];
        }
    }
    text.truncate(out);
    return text;
}

QByteArray bytesFromText(const QString &text, NulMarks marks)
{
    QString crlf;
    // The extra sixteenth leaves room for line breaks that grow from one character to two.
    crlf.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            crlf += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == kNulMark && marks == NulMarks::AreNuls) {
            crlf += QChar(0);
        } else {
            crlf += c;
        }
    }
    // Reading drops a byte order mark, so a text that begins with U+FEFF
    // gets one of its own before it.
    if (crlf.startsWith(QChar(0xFEFF)))
        crlf.prepend(QChar(0xFEFF));
    return encoding::encode(crlf);
}

TextRead readText(const fs::FilePath &textPath)
{
    const fs::ReadResult file = fs::readRegularFile(textPath, kMaxTextBytes);
    switch (file.status) {
    case fs::ReadStatus::Ok:
        return {TextStatus::Ok, textFromBytes(file.bytes), file.status};
    case fs::ReadStatus::Missing:
        return {TextStatus::Missing, {}, file.status};
    default:
        return {TextStatus::Unreadable, {}, file.status};
    }
}

void writeText(const fs::FilePath &textPath, const QString &text, NulMarks marks)
{
    const QByteArray bytes = bytesFromText(text, marks);
    // The limit applies to the encoded bytes.
    if (bytes.size() > kMaxTextBytes)
        throw AppError(textTooLargeMessage());
    switch (fs::writeFileAtomically(textPath, bytes)) {
    case fs::WriteResult::Ok:
        return;
    case fs::WriteResult::CannotCreate:
    case fs::WriteResult::WriteFailed:
        throw fileerror::textNotSaved(fs::lastWriteError(), textPath.toString());
    }
}

} // namespace store
