#include "journalexport.h"

#include "apperror.h"
#include "encoding.h"
#include "fileerror.h"
#include "filesystem.h"
#include "recordtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace journalexport {

namespace {

using namespace Qt::StringLiterals;

const QByteArray kRule(40, '-');

// The page's language comes between these two.
const char kHtmlStart[] = "<!DOCTYPE html>\n<html lang=\"";
const char kHtmlHead[] = R"(">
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

// What each byte is to the one pass over a text: copied as it is (in runs),
// replaced, the first byte of a longer UTF-8 sequence, or no part of valid
// UTF-8 at all.
enum ByteClass : unsigned char { Copy, Replace, Lead2, Lead3, Lead4, Invalid };

struct ByteTable
{
    std::array<ByteClass, 256> byteClass{};
    std::array<QByteArray, 256> replacement;
    // The most bytes one byte of a text becomes.
    qsizetype longest = 1;
};

ByteTable makeTable(Target target)
{
    ByteTable t;
    for (int c = 0x80; c < 0x100; ++c)
        t.byteClass[size_t(c)] = Invalid;
    // C0 and C1 would start overlong sequences; F5 and above, code points
    // past U+10FFFF.
    for (int c = 0xC2; c < 0xE0; ++c)
        t.byteClass[size_t(c)] = Lead2;
    for (int c = 0xE0; c < 0xF0; ++c)
        t.byteClass[size_t(c)] = Lead3;
    for (int c = 0xF0; c < 0xF5; ++c)
        t.byteClass[size_t(c)] = Lead4;
    t.byteClass['\r'] = t.byteClass['\n'] = Replace;
    if (target == Target::Plain) {
        // A lone CR or LF becomes CR LF.
        t.longest = 2;
        return t;
    }
    // Markup characters, and the control characters a page may not hold as
    // they are, by number.
    for (int c = 0; c < 0x20; ++c) {
        if (c != '\t' && c != '\r' && c != '\n') {
            t.byteClass[size_t(c)] = Replace;
            t.replacement[size_t(c)] = "&#x" + QByteArray::number(c, 16).toUpper() + ';';
        }
    }
    t.byteClass[0x7F] = Replace;
    t.replacement[0x7F] = "&#x7F;";
    const std::pair<char, const char *> markup[] = {
        {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
    };
    for (const auto &[c, text] : markup) {
        t.byteClass[size_t(c)] = Replace;
        t.replacement[size_t(c)] = text;
    }
    for (const QByteArray &r : t.replacement)
        t.longest = std::max(t.longest, r.size());
    return t;
}

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Skips from p over what append() copies as it is: ASCII the target does not
// replace, and whole valid two-byte characters (most of a Cyrillic text),
// sixteen bytes at a time. Stops at the first byte that needs a closer look
// (a line break, a character to escape, a longer or invalid sequence) and
// never inside a character, or where fewer than sixteen bytes are left.
const unsigned char *skipPlain(const unsigned char *p, const unsigned char *end, Target target)
{
#if defined(__SSE2__) || defined(_M_X64)
    // Bytes compare as signed: 0x80 to 0xBF are -128 to -65, 0xC2 to 0xDF
    // are -62 to -33.
    const __m128i belowLead = _mm_set1_epi8(char(0xC0));
    const __m128i aboveC1 = _mm_set1_epi8(char(0xC1));
    const __m128i pastLead2 = _mm_set1_epi8(char(0xE0));
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i control = _mm_set1_epi8(0x20);
    const __m128i minusOne = _mm_set1_epi8(-1);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i quot = _mm_set1_epi8('"');
    const __m128i apos = _mm_set1_epi8('\'');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        const unsigned continuation = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, belowLead)));
        const unsigned lead =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, aboveC1), _mm_cmplt_epi8(v, pastLead2))));
        __m128i replaced = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        if (target == Target::Html) {
            // Every control character, tabs too: the closer look copies
            // those it keeps.
            replaced = _mm_or_si128(replaced, _mm_and_si128(_mm_cmpgt_epi8(v, minusOne),
                                                            _mm_cmplt_epi8(v, control)));
            replaced = _mm_or_si128(replaced, _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, amp)));
            replaced = _mm_or_si128(replaced, _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)));
            replaced = _mm_or_si128(replaced, _mm_or_si128(_mm_cmpeq_epi8(v, quot), _mm_cmpeq_epi8(v, apos)));
        }
        const unsigned other = high & ~continuation & ~lead;
        // Each lead byte followed by a continuation byte and no continuation
        // byte without one; a lead in the last place has its continuation in
        // the next block.
        const unsigned stop = unsigned(_mm_movemask_epi8(replaced)) | other | (continuation ^ ((lead << 1) & 0xFFFFu));
        if (stop == 0) {
            p += (lead & 0x8000u) ? 15 : 16;
            continue;
        }
        unsigned at = unsigned(std::countr_zero(stop));
        // A lead byte just before the stop starts no whole character.
        if (at > 0 && (lead & (1u << (at - 1))))
            --at;
        return p + at;
    }
#else
    Q_UNUSED(end);
    Q_UNUSED(target);
#endif
    return p;
}

// The length of the whole, valid UTF-8 sequence that starts at p with a lead
// byte of its class; 0 when it is cut short, overlong, a surrogate or past
// U+10FFFF.
inline qsizetype validSequence(const unsigned char *p, const unsigned char *end, ByteClass lead)
{
    switch (lead) {
    case Lead2:
        return end - p >= 2 && continuation(p[1]) ? 2 : 0;
    case Lead3: {
        if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
            return 0;
        const char32_t cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        return cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) ? 0 : 3;
    }
    case Lead4: {
        if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
            return 0;
        const char32_t cp =
            ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        return cp < 0x10000 || cp > 0x10FFFF ? 0 : 4;
    }
    default:
        return 0;
    }
}

const ByteTable &tableFor(Target target)
{
    static const ByteTable html = makeTable(Target::Html);
    static const ByteTable plain = makeTable(Target::Plain);
    return target == Target::Html ? html : plain;
}

// Writes records into out, one after the other.
class Writer
{
public:
    Writer(Format format, QByteArray &out)
        : target(format == Format::Html ? Target::Html : Target::Plain),
          table(tableFor(target)),
          lineBreak(target == Target::Html ? QByteArray("\n") : QByteArray("\r\n")),
          dateLabel(label(QCoreApplication::translate("Export", "Date: "))),
          awarenessLabel(label(QCoreApplication::translate("Export", "Awareness: "))),
          unreadableNote(label(QCoreApplication::translate("Export", "The record's text could not be read."))),
          out(out)
    {
    }

    void record(const store::ListedRecord &r, const fs::ReadResult &file, bool first)
    {
        const bool readable = file.status == fs::ReadStatus::Ok || file.status == fs::ReadStatus::Missing;
        if (target == Target::Html) {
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
            return;
        }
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

private:
    QByteArray label(const QString &text) const
    {
        return (target == Target::Html ? text.toHtmlEscaped() : text).toUtf8();
    }

    void field(const QString &value) { append(value.toUtf8()); }

    // The text as the window reads it: a NUL shows as its mark; valid UTF-8
    // is taken as it is, without a byte order mark, anything else is an old
    // Windows-1251 text.
    void text(QByteArrayView bytes)
    {
        // A NUL is valid UTF-8 and so is its mark: the choice of encoding
        // stays the same.
        QByteArray marked;
        QByteArrayView shown = bytes;
        if (bytes.contains('\0')) {
            marked = bytes.toByteArray().replace(QByteArrayView("\0", 1), QString(store::kNulMark).toUtf8());
            shown = marked;
        }
        QByteArrayView utf8 = shown.startsWith("\xEF\xBB\xBF") ? shown.sliced(3) : shown;
        if (!append(utf8))
            append(encoding::decodeWindows1251(bytes).replace(QChar(0), store::kNulMark).toUtf8());
    }

    // Appends bytes to out, each line break (CR LF, CR, LF) and each
    // character the target escapes replaced, in one pass that also checks
    // that the bytes are valid UTF-8, as the store decides it. When they are
    // not, out is left as it was and the answer is false.
    bool append(QByteArrayView bytes)
    {
        const qsizetype mark = out.size();
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        const auto *end = p + bytes.size();
        const unsigned char *run = p;
        // Room for the worst case, every byte replaced, so that the pass
        // writes through a plain pointer.
        out.resize(mark + bytes.size() * table.longest);
        char *to = out.data() + mark;
        // An empty text has no bytes at all, not even an address to copy
        // nothing from.
        const auto put = [&to](const void *from, qsizetype n) {
            if (n == 0)
                return;
            std::memcpy(to, from, size_t(n));
            to += n;
        };
        for (;;) {
            p = skipPlain(p, end, target);
            // Near the end, and past what skipPlain() leaves: the two runs
            // that make up almost all of a text, each in a loop of its own:
            // two-byte characters (Cyrillic), two bytes at a time, and bytes
            // copied as they are.
            while (end - p >= 2) {
                quint16 pair;
                std::memcpy(&pair, p, 2);
                pair = qFromLittleEndian(pair);
                // 110xxxxx 10xxxxxx, the lead byte C2 or above.
                if ((pair & 0xC0E0) != 0x80C0 || (pair & 0x1E) == 0)
                    break;
                p += 2;
            }
            while (p < end && table.byteClass[*p] == Copy)
                ++p;
            if (p == end)
                break;
            switch (table.byteClass[*p]) {
            case Copy:
                break;
            case Lead2:
            case Lead3:
            case Lead4: {
                const qsizetype length = validSequence(p, end, table.byteClass[*p]);
                if (length == 0)
                    return undo(mark);
                p += length;
                break;
            }
            case Invalid:
                return undo(mark);
            case Replace:
                put(run, p - run);
                if (*p == '\r' || *p == '\n') {
                    if (*p == '\r' && end - p > 1 && p[1] == '\n')
                        ++p;
                    put(lineBreak.constData(), lineBreak.size());
                } else {
                    put(table.replacement[*p].constData(), table.replacement[*p].size());
                }
                run = ++p;
                break;
            }
        }
        put(run, p - run);
        out.truncate(to - out.constData());
        return true;
    }

    bool undo(qsizetype mark)
    {
        out.truncate(mark);
        return false;
    }

    Target target;
    const ByteTable &table;
    QByteArray lineBreak;
    QByteArray dateLabel;
    QByteArray awarenessLabel;
    QByteArray unreadableNote;
    QByteArray &out;
};

// The folder an export to path would land in: the writer replaces a link of
// that name rather than writing through it, so only the folders' links count.
QString landingFolder(const QString &path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

} // namespace

void checkOutsideDataFolder(const QString &path, const QString &dataFolder)
{
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    if (!data.isEmpty() && landingFolder(path) == data)
        throw AppError(QCoreApplication::translate("Export", "The file cannot be saved in the records' folder %1")
                           .arg(QDir::toNativeSeparators(data)));
}

namespace {

enum class Outcome { Done, Cancelled, NotWritten };

// The whole export, given to write piece by piece in the file's order, so
// that the file is written while the texts are read and never held whole.
Outcome produce(Format format, std::span<const store::ListedRecord> records, const Progress &progress,
                const std::function<bool(QByteArrayView)> &write)
{
    // Reading 100,000 small files is mostly the system's work, and each text
    // is converted on its own: batches of records are read and converted on
    // threads of their own, a few ahead, and joined here in their order.
    constexpr size_t kBatch = 256;
    // Each batch converts into a buffer a finished batch gave back: fresh
    // memory for every batch would cost the system as much as the reading.
    const auto convert = [format, records](size_t from, QByteArray chunk) {
        const size_t to = std::min(records.size(), from + kBatch);
        chunk.truncate(0);
        Writer writer(format, chunk);
        for (size_t i = from; i < to; ++i)
            writer.record(records[i], fs::readRegularFile(records[i].files.textPath(), store::kMaxTextBytes), i == 0);
        return chunk;
    };
    const size_t ahead = std::max(2u, std::thread::hardware_concurrency());
    // The batches under way are waited for as their futures go, on every way
    // out.
    std::deque<std::future<QByteArray>> converting;
    std::vector<QByteArray> spare;
    size_t next = 0;
    const auto startNext = [&] {
        if (next >= records.size())
            return;
        QByteArray chunk;
        if (!spare.empty()) {
            chunk = std::move(spare.back());
            spare.pop_back();
        }
        converting.push_back(std::async(std::launch::async, convert, next, std::move(chunk)));
        next += kBatch;
    };
    while (converting.size() < ahead && next < records.size())
        startNext();

    // The language of the page is that of its labels.
    if (format == Format::Html
        && !(write(QByteArrayView(kHtmlStart))
             && write(QCoreApplication::translate("Export", "en", "the exported page's language code").toUtf8())
             && write(QByteArrayView(kHtmlHead))))
        return Outcome::NotWritten;
    size_t done = 0;
    while (!converting.empty()) {
        QByteArray chunk = converting.front().get();
        converting.pop_front();
        startNext();
        if (!write(chunk))
            return Outcome::NotWritten;
        spare.push_back(std::move(chunk));
        done = std::min(records.size(), done + kBatch);
        if (progress && !progress(qsizetype(done)))
            return Outcome::Cancelled;
    }
    if (format == Format::Html && !write(QByteArrayView(kHtmlTail)))
        return Outcome::NotWritten;
    return Outcome::Done;
}

} // namespace

QByteArray exportBytes(Format format, std::span<const store::ListedRecord> records, const Progress &progress,
                       bool &cancelled)
{
    QByteArray out;
    cancelled = produce(format, records, progress, [&out](QByteArrayView bytes) {
                    out += bytes;
                    return true;
                })
        == Outcome::Cancelled;
    if (cancelled)
        out.clear();
    return out;
}

bool exportRecords(const QString &path, Format format, std::span<const store::ListedRecord> records,
                   const QString &dataFolder, const Progress &progress)
{
    checkOutsideDataFolder(path, dataFolder);

    // A copy killed while exporting here, on a file system whose temporary
    // files must have names, left one with dream texts in it.
    fs::removeStaleTemporaryFiles(fs::FilePath(path).folder(), fs::kLeftoverAgeSeconds);

    // Whatever way this ends before the commit, the writer takes its
    // temporary file away with it.
    fs::AtomicWriter file(path);
    if (!file.isOpen())
        throw fileerror::fileNotSaved(fs::lastWriteError(), path);
    const Outcome outcome =
        produce(format, records, progress, [&file](QByteArrayView bytes) { return file.write(bytes); });
    if (outcome == Outcome::Cancelled)
        return false;
    // A failed write has its say in the commit.
    fs::throwIfFailed(file.commit(), path);
    return true;
}

} // namespace journalexport
