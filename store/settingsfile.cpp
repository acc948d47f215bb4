/*
 * Reads and rewrites INI-style settings held as bytes. normalized() first turns a file with a
 * UTF-8 or UTF-16 byte order mark into plain UTF-8. The detail helpers split it into lines, trim
 * them and match names without regard to ASCII case. rawValues() and withValue() each walk those
 * lines once with a small Before/Inside state machine. Reading goes readRegularFile, normalized,
 * rawValue, fieldText. Writing goes readRegularFile, normalized, one withValue per field in order,
 * then one atomic replacement of the file.
 */
#include "settingsfile.h"

#include "apperror.h"
#include "encoding.h"
#include "fileerror.h"
#include "filesystem.h"

#include <QDir>

namespace settingsfile {

namespace detail {

// Hands out the next line without its break and moves rest past it. A break is LF, CR or the pair
// CR LF, so "a\r\nb" gives "a" then "b". A last line without a break is still returned, and "a\n"
// gives only "a", because rest is then empty.
bool LineCursor::next(QByteArrayView &line)
{
    if (rest.isEmpty())
        return false;
    qsizetype i = 0;
    const qsizetype n = rest.size();
    while (i < n && rest[i] != '\n' && rest[i] != '\r')
        ++i;
    line = rest.first(i);
    // CR LF counts as one break: stepping over the CR lets the slice below drop the LF too.
    if (i < n && rest[i] == '\r' && i + 1 < n && rest[i + 1] == '\n')
        ++i;
    // qMin keeps the slice in range when the last line has no break (i == n).
    rest = rest.sliced(qMin(i + 1, n));
    return true;
}

// Only spaces and tabs are stripped; CR, form feed and other bytes stay part of the text.
QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.sliced(b, e - b);
}

// Only ASCII A to Z are folded, so bytes of letters beyond ASCII must match exactly.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// One pair of matching quotes, double or single, is removed. A single quote character, or a value
// that opens with one kind of quote and ends with the other, stays as it is.
QByteArrayView unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Any line starting with '[' is a header. Without ']' the rest of the line is the name, so
// "[Dream" names Dream. Text after ']' is ignored.
std::optional<QByteArrayView> sectionName(QByteArrayView trimmedLine)
{
    if (!trimmedLine.startsWith('['))
        return std::nullopt;
    qsizetype close = trimmedLine.indexOf(']');
    if (close < 0)
        close = trimmedLine.size();
    return trimmed(trimmedLine.sliced(1, close - 1));
}

} // namespace detail

namespace {

// True when reading back would change the value: outer blanks would be trimmed, and a value
// already wrapped in matching quotes would lose them. Quoting it once more makes it survive
// unquoted(). An empty value needs no quotes.
bool needsQuotes(QByteArrayView v)
{
    if (v.isEmpty())
        return false;
    const auto outerBlank = [](char c) { return c == ' ' || c == '\t'; };
    if (outerBlank(v.front()) || outerBlank(v.back()))
        return true;
    return detail::unquoted(v).size() != v.size();
}

// A value must stay on its one line: CR or LF would split it, and a NUL would end it when read
// back, so each becomes a space.
QString singleLine(const QString &value)
{
    QString v = value;
    for (QChar &c : v) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return v;
}

} // namespace

// UTF-16 is decoded one code unit at a time after the two-byte mark; with an odd length the last
// byte is dropped. The result has no mark, which is the form rawValue and withValue expect.
QByteArray normalized(QByteArray file)
{
    if (file.startsWith("\xEF\xBB\xBF"))
        return file.sliced(3);
    if (file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF")) {
        const bool little = file.startsWith("\xFF\xFE");
        QString text;
        text.reserve((file.size() - 2) / 2);
        for (qsizetype i = 2; i + 1 < file.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(file[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(file[little ? i + 1 : i]);
            text.append(QChar(char16_t((hi << 8) | lo)));
        }
        return text.toUtf8();
    }
    return file;
}

std::optional<QByteArrayView> rawValue(QByteArrayView file, QByteArrayView section,
                                       QByteArrayView key)
{
    // The one-key case of rawValues: the same single pass, and only the first section with that
    // name counts.
    return rawValues<1>(file, section, {key})[0];
}

QString fieldText(std::optional<QByteArrayView> raw)
{
    if (!raw)
        return kMissing;
    return encoding::decodeValue(encoding::beforeFirstNul(*raw), kMaxValueBytes);
}

QString storedForm(const QString &value)
{
    // Through the same cut as reading, so that a row filled from this shows
    // what the file gives back after a reload, even for an overlong value.
    const QByteArray bytes = encoding::encode(singleLine(value));
    return fieldText(QByteArrayView(bytes));
}

// Copies the file line by line, ending every line with CR LF. The first key line inside the first
// matching section is replaced. When the key is absent, its line goes after the section's last
// non-blank line. When the section is absent, it is appended at the end together with the key.
// Later sections of the same name, and later duplicate keys, are copied unchanged.
QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                     const QString &value)
{
    QByteArray encoded = encoding::encode(singleLine(value));
    if (needsQuotes(encoded))
        encoded = '"' + encoded + '"';
    QByteArray newLine = key.toByteArray() + '=' + encoded;

    QByteArray out;
    out.reserve(file.size() + newLine.size() + section.size() + 8);
    const auto put = [&out](QByteArrayView line) {
        out.append(line);
        out.append("\r\n");
    };

    detail::LineCursor cursor{file};
    QByteArrayView line;
    // Done means the new line is already out; everything after it is copied as is.
    enum { Before, Inside, Done } state = Before;
    // Blank lines seen inside the section, held back so that a new key lands
    // after the section's last line rather than after its trailing blanks.
    qsizetype pendingBlanks = 0;
    const auto flushBlanks = [&] {
        for (; pendingBlanks > 0; --pendingBlanks)
            put({});
    };
    while (cursor.next(line)) {
        const QByteArrayView t = detail::trimmed(line);
        if (state == Inside) {
            if (detail::sectionName(t)) {
                // The next header came without the key: its line goes first, then the held blanks.
                // For example "[Dream]\r\na=1\r\n\r\n[x]" becomes
                // "[Dream]\r\na=1\r\nk=v\r\n\r\n[x]".
                put(newLine);
                flushBlanks();
                state = Done;
            } else if (t.isEmpty()) {
                ++pendingBlanks;
                continue;
            } else {
                flushBlanks();
                const qsizetype eq = t.indexOf('=');
                // The old line for the key is dropped, not copied. Lines without '=' are kept as
                // they are.
                if (eq >= 0 && detail::sameName(detail::trimmed(t.first(eq)), key)) {
                    put(newLine);
                    state = Done;
                    continue;
                }
            }
        } else if (state == Before) {
            if (const auto name = detail::sectionName(t); name && detail::sameName(*name, section))
                state = Inside;
        }
        put(line);
    }
    // The file ended inside the section: the key goes before the held trailing blanks.
    if (state == Inside) {
        put(newLine);
        flushBlanks();
    } else if (state == Before) {
        put('[' + section.toByteArray() + ']');
        put(newLine);
    }
    return out;
}

// Any read status but Ok, including a missing file or one over kMaxFileBytes, reads as kMissing.
QString readField(const fs::FilePath &path, const QString &key)
{
    const fs::ReadResult file = fs::readRegularFile(path, kMaxFileBytes);
    if (file.status != fs::ReadStatus::Ok)
        return kMissing;
    const QByteArray bytes = normalized(file.bytes);
    return fieldText(rawValue(bytes, kSection, key.toUtf8()));
}

bool hasField(const fs::FilePath &path, const QString &key)
{
    const fs::ReadResult file = fs::readRegularFile(path, kMaxFileBytes);
    return file.status == fs::ReadStatus::Ok && rawValue(normalized(file.bytes), kSection, key.toUtf8()).has_value();
}

// Each withValue sees the previous result, so a key given twice ends with its last value, and the
// file is replaced only once.
void writeFields(const fs::FilePath &path, const Fields &fields)
{
    if (fields.isEmpty())
        return;
    const auto failed = [&path](int errorNumber) {
        return fileerror::propertiesNotSaved(errorNumber, path.toString());
    };
    const fs::ReadResult file = fs::readRegularFile(path, kMaxFileBytes);
    // A file that exists but cannot be read is never replaced: its other
    // lines would be lost.
    if (file.status != fs::ReadStatus::Ok && file.status != fs::ReadStatus::Missing)
        throw failed(fileerror::whyUnreadable(path.toString(), kMaxFileBytes));
    const QByteArray &old = file.bytes;
    QByteArray updated = normalized(old);
    for (const auto &[key, value] : fields)
        updated = withValue(updated, kSection, key.toUtf8(), value);
    // Reading drops one byte order mark: the file keeps the one it had, and
    // content that itself begins like one gets one more.
    if (old.startsWith("\xEF\xBB\xBF") || updated.startsWith("\xEF\xBB\xBF"))
        updated.prepend("\xEF\xBB\xBF");
    // A missing file is written even when the result matches the empty bytes read for it.
    if (file.status == fs::ReadStatus::Ok && updated == old)
        return;
    if (fs::writeFileAtomically(path, updated) != fs::WriteResult::Ok)
        throw failed(fs::lastWriteError());
}

void writeField(const fs::FilePath &path, const QString &key, const QString &value)
{
    writeFields(path, {{key, value}});
}

} // namespace settingsfile
