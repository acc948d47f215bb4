/*
 * Turns each listed record, with the bytes read for its text, into export bytes appended to the
 * caller's buffer, as an HTML article or a plain-text block. The constructor fixes the target, the
 * line break and the translated labels once. Every field and text goes through append(), so
 * escaping, line-break conversion and the UTF-8 check happen in one place.
 */
#include "exportwriter.h"

#include "encoding.h"
#include "recordtext.h"

#include <QCoreApplication>

using exportescaper::Target;

namespace {

const QByteArray kRule(40, '-');

} // namespace

ExportWriter::ExportWriter(journalexport::Format format, QByteArray &out)
    : target(format == journalexport::Format::Html ? Target::Html : Target::Plain),
      lineBreak(target == Target::Html ? QByteArray("\n") : QByteArray("\r\n")),
      dateLabel(label(QCoreApplication::translate("Export", "Date: "))),
      awarenessLabel(label(QCoreApplication::translate("Export", "Awareness: "))),
      unreadableNote(label(QCoreApplication::translate("Export", "The record's text could not be read."))),
      out(out)
{
}

void ExportWriter::record(const store::ListedRecord &r, const fs::ReadResult &file, bool first)
{
    // A Missing file goes the readable way with whatever bytes the read gave, so only the other
    // statuses get the note.
    const bool readable = file.status == fs::ReadStatus::Ok || file.status == fs::ReadStatus::Missing;
    if (target == Target::Html)
        htmlRecord(r, file, readable);
    else
        plainRecord(r, file, readable, first);
}

void ExportWriter::htmlRecord(const store::ListedRecord &r, const fs::ReadResult &file, bool readable)
{
    out += "<article>\n<h2>";
    field(r.title);
    out += "</h2>\n<p class=\"fields\">";
    out += dateLabel;
    field(r.date);
    out += "<br>";
    out += awarenessLabel;
    field(r.awareness);
    out += "</p>\n";
    if (readable) {
        out += "<div class=\"text\">";
        text(file.bytes);
        out += "</div>\n";
    } else {
        out += "<p class=\"note\">";
        out += unreadableNote;
        out += "</p>\n";
    }
    out += "</article>\n";
}

void ExportWriter::plainRecord(const store::ListedRecord &r, const fs::ReadResult &file, bool readable, bool first)
{
    // The rule separates records, so the record that opens the export gets none.
    if (!first) {
        out += lineBreak;
        out += kRule;
        out += lineBreak;
    }
    field(r.title);
    out += lineBreak;
    out += dateLabel;
    field(r.date);
    out += lineBreak;
    out += awarenessLabel;
    field(r.awareness);
    out += lineBreak;
    out += lineBreak;
    // Where the text begins: an empty text writes nothing here, and so it gets no closing line
    // break either.
    const qsizetype start = out.size();
    if (readable) {
        text(file.bytes);
    } else {
        out += '(';
        out += unreadableNote;
        out += ')';
    }
    // The text's last line ends, once.
    if (out.size() > start && !out.endsWith(lineBreak))
        out += lineBreak;
}

QByteArray ExportWriter::label(const QString &text) const
{
    // Labels are added to out directly, not through the escaper, so for a page they are escaped
    // here.
    return (target == Target::Html ? text.toHtmlEscaped() : text).toUtf8();
}

void ExportWriter::field(const QString &value)
{
    append(value.toUtf8());
}

// The text as the window reads it: a NUL shows as its mark; valid UTF-8 is
// taken as it is, without a byte order mark, anything else is an old
// Windows-1251 text.
void ExportWriter::text(QByteArrayView bytes)
{
    // A NUL is valid UTF-8 and so is its mark: the choice of encoding stays
    // the same.
    QByteArray marked;
    QByteArrayView shown = bytes;
    if (bytes.contains('\0')) {
        // A copy is made only when there is a NUL, and each NUL becomes the UTF-8 of the mark.
        marked = bytes.toByteArray().replace(QByteArrayView("\0", 1), QString(store::kNulMark).toUtf8());
        shown = marked;
    }
    QByteArrayView utf8 = shown.startsWith("\xEF\xBB\xBF") ? shown.sliced(3) : shown;
    // A rejected attempt leaves out untouched, so the fallback starts from a clean end; it decodes
    // the original bytes, not the marked copy, and marks NULs after decoding.
    if (!append(utf8))
        append(encoding::decodeWindows1251(bytes).replace(QChar(0), store::kNulMark).toUtf8());
}

bool ExportWriter::append(QByteArrayView bytes)
{
    return exportescaper::append(out, bytes, target, lineBreak);
}
