/*
 * Builds an export of listed records as one byte buffer, either an HTML page or plain text, then
 * writes it to a file in one atomic write. Writer gathers everything in out: begin() adds the page
 * head, record() adds each record's fields and text, and finish() adds the tail and hands the
 * buffer over. Every field and text passes through escape(), which uses a per-target table and
 * also rewrites line breaks to the target's break. exportRecords() refuses a path inside the data
 * folder and returns false on cancellation.
 */
#include "journalexport.h"

#include "apperror.h"
#include "encoding.h"
#include "filesystem.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace journalexport {

namespace {

using namespace Qt::StringLiterals;

// Labels are kept as bytes because they are appended straight into the UTF-8 output.
const QByteArray kDateLabel = "Дата: "_ba;
const QByteArray kAwarenessLabel = "Осознание: "_ba;
const QByteArray kUnreadableNote = "Текст записи не удалось прочитать."_ba;
// Forty hyphens, placed between records in the plain text.
const QByteArray kRule(40, '-');

const char kHtmlHead[] = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Morvanta</title>
<style>
body { font-family: Georgia, "DejaVu Serif", serif; line-height: 1.45; color: #111; background: #fff;
       max-width: 44em; margin: 2em auto; padding: 0 1em; }
article { padding: 1em 0; border-top: 1px solid #bbb; }
article:first-of-type { border-top: none; }
h2 { font-size: 1.3em; margin: 0 0 .3em; }
.fields { margin: 0 0 .8em; color: #444; }
.text { white-space: pre-wrap; overflow-wrap: break-word; }
.note { font-style: italic; color: #444; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 11pt; color: #000; }
  h2, .fields { break-after: avoid; page-break-after: avoid; }
  .fields, .note { color: #000; }
}
</style>
</head>
<body>
)";
const char kHtmlTail[] = "</body>\n</html>\n";

enum class Target { Html, Plain };

// What each byte becomes; bytes that are themselves are copied in runs.
struct EscapeTable
{
    // special marks the bytes escape() must handle; replacement holds their text. It stays empty
    // for CR and LF, which escape() turns into lineBreak itself.
    std::array<bool, 256> special{};
    std::array<QByteArray, 256> replacement;
};

EscapeTable makeTable(Target target)
{
    EscapeTable t;
    // Line breaks are special in both targets, so each form of break is normalized.
    t.special['\r'] = t.special['\n'] = true;
    if (target == Target::Plain)
        return t;
    // Markup characters, and the control characters a page may not hold as
    // they are, by number.
    for (int c = 0; c < 0x20; ++c) {
        if (c != '\t' && c != '\r' && c != '\n') {
            t.special[size_t(c)] = true;
            // Byte 0x01, for example, becomes "&#x1;". Tab is kept as it is, and CR and LF are
            // handled as line breaks.
            t.replacement[size_t(c)] = "&#x" + QByteArray::number(c, 16).toUpper() + ';';
        }
    }
    t.special[0x7F] = true;
    t.replacement[0x7F] = "&#x7F;";
    const std::pair<char, const char *> markup[] = {
        {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
    };
    for (const auto &[c, text] : markup) {
        t.special[size_t(c)] = true;
        t.replacement[size_t(c)] = text;
    }
    return t;
}

class Writer
{
public:
    // HTML output uses LF, and plain text uses CR LF.
    explicit Writer(Format format)
        : target(format == Format::Html ? Target::Html : Target::Plain),
          table(makeTable(target)),
          lineBreak(target == Target::Html ? QByteArray("\n") : QByteArray("\r\n"))
    {
    }

    void begin()
    {
        if (target == Target::Html)
            out += kHtmlHead;
    }

    void record(const journal::ListedRecord &r, bool first)
    {
        if (target == Target::Html) {
            out += "<article>\n<h2>";
            field(r.title);
            out += "</h2>\n<p class=\"fields\">" + kDateLabel;
            field(r.date);
            out += "<br>" + kAwarenessLabel;
            field(r.perception);
            out += "</p>\n";
            // text() fills body before it is used here; an unreadable text shows a note paragraph
            // instead.
            if (text(r.record))
                out += "<div class=\"text\">" + body + "</div>\n";
            else
                out += "<p class=\"note\">" + kUnreadableNote + "</p>\n";
            out += "</article>\n";
            return;
        }
        // Each record after the first is preceded by a break, the rule and another break.
        if (!first)
            out += lineBreak + kRule + lineBreak;
        field(r.title);
        out += lineBreak + kDateLabel;
        field(r.date);
        out += lineBreak + kAwarenessLabel;
        field(r.perception);
        out += lineBreak + lineBreak;
        // An unreadable text is replaced by the note in parentheses, which goes out without
        // escaping.
        if (!text(r.record))
            body = '(' + kUnreadableNote + ')';
        out += body;
        // The text's last line ends, once.
        if (!body.isEmpty() && !body.endsWith(lineBreak))
            out += lineBreak;
    }

    QByteArray finish()
    {
        if (target == Target::Html)
            out += kHtmlTail;
        // Moves the buffer out, leaving the writer empty; exportBytes calls this once, at the end.
        return std::move(out);
    }

private:
    void field(const QString &value) { escape(out, value.toUtf8()); }

    // The record's text, read as the window reads it, into body; false when
    // it cannot be read.
    bool text(const TDreamRecord &record)
    {
        body.clear();
        // The read is capped at journal::kMaxTextBytes; a missing file counts as an empty text,
        // not a failure.
        const fs::ReadResult file = fs::readRegularFile(record.TextPath(), journal::kMaxTextBytes);
        if (file.status == fs::ReadStatus::Missing)
            return true;
        if (file.status != fs::ReadStatus::Ok)
            return false;
        QByteArrayView bytes = file.bytes;
        // Everything from the first NUL byte on is dropped.
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes = bytes.first(nul);
        // Valid UTF-8 goes through as it is; only an old Windows-1251 text
        // needs converting.
        if (encoding::isValidUtf8(bytes)) {
            // A UTF-8 byte order mark is dropped so that it does not reach the output.
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes = bytes.sliced(3);
            escape(body, bytes);
        } else {
            // A Windows-1251 text is decoded, then re-encoded as UTF-8 before escaping.
            escape(body, encoding::decodeWindows1251(bytes).toUtf8());
        }
        return true;
    }

    // CR LF, a lone CR and a lone LF are each one line break.
    void escape(QByteArray &to, QByteArrayView utf8) const
    {
        const char *p = utf8.data();
        const char *end = p + utf8.size();
        while (p < end) {
            const char *run = p;
            // Ordinary bytes are collected into a run and copied with one append, not one byte at
            // a time.
            while (p < end && !table.special[static_cast<unsigned char>(*p)])
                ++p;
            to.append(run, p - run);
            if (p == end)
                break;
            const char c = *p++;
            if (c == '\r' || c == '\n') {
                // "a\r\nb" gives a, one break, b; "a\n\rb" gives two breaks, because LF followed
                // by CR counts as two.
                if (c == '\r' && p < end && *p == '\n')
                    ++p;
                to += lineBreak;
            } else {
                to += table.replacement[static_cast<unsigned char>(c)];
            }
        }
    }

    Target target;
    EscapeTable table;
    QByteArray lineBreak;
    QByteArray out;
    QByteArray body;
};

// The folder an export to path would land in, links followed.
QString landingFolder(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a file that does not exist yet; the parent folder's canonical
    // path is used instead.
    const QString existing = info.canonicalFilePath();
    return existing.isEmpty() ? QFileInfo(info.absolutePath()).canonicalFilePath()
                              : QFileInfo(existing).absolutePath();
}

} // namespace

QByteArray exportBytes(Format format, std::span<const journal::ListedRecord> records, const Progress &progress,
                       bool &cancelled)
{
    cancelled = false;
    Writer writer(format);
    writer.begin();
    for (size_t i = 0; i < records.size(); ++i) {
        writer.record(records[i], i == 0);
        // progress receives the count of records done, for example 1 after the first. If it
        // returns false, the export stops and returns empty bytes with cancelled set.
        if (progress && !progress(qsizetype(i + 1))) {
            cancelled = true;
            return {};
        }
    }
    return writer.finish();
}

bool exportRecords(const QString &path, Format format, std::span<const journal::ListedRecord> records,
                   const QString &dataFolder, const Progress &progress)
{
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    // Comparing canonical paths catches links and relative forms of the data folder; a data folder
    // that does not resolve skips the check.
    if (!data.isEmpty() && landingFolder(path) == data)
        throw AppError(u"Файл экспорта нельзя сохранить в папку записей %1"_s.arg(QDir::toNativeSeparators(data)));

    bool cancelled = false;
    const QByteArray bytes = exportBytes(format, records, progress, cancelled);
    if (cancelled)
        return false;
    // Any write result other than Ok throws with the message the user sees.
    switch (fs::writeFileAtomically(path, bytes)) {
    case fs::WriteResult::Ok:
        return true;
    case fs::WriteResult::CannotCreate:
        throw AppError(u"Cannot create file %1"_s.arg(QDir::toNativeSeparators(path)));
    case fs::WriteResult::WriteFailed:
        throw AppError(u"Stream write error"_s);
    }
    // Reached only for a WriteResult value the switch does not name.
    return false;
}

} // namespace journalexport
