#include "searchquery.h"

#include <QStringMatcher>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace folding {

namespace {

constexpr char16_t kSmallYo = 0x0451;
constexpr char16_t kSmallIe = 0x0435;

// One unit outside the surrogates. A folding that would leave the plane
// (none does in Unicode 15) keeps the unit, so that sizes never change.
char16_t foldUnit(char16_t unit)
{
    if (QChar::isSurrogate(unit))
        return unit;
    const char32_t f = QChar::toCaseFolded(char32_t(unit));
    if (f > 0xFFFF)
        return unit;
    return f == kSmallYo ? kSmallIe : char16_t(f);
}

// Latin and Cyrillic, the bulk of every journal, by table.
constexpr char16_t kTableSize = 0x500;

const std::array<char16_t, kTableSize> &foldTable()
{
    static const std::array<char16_t, kTableSize> table = [] {
        std::array<char16_t, kTableSize> t{};
        for (char16_t c = 0; c < kTableSize; ++c)
            t[c] = foldUnit(c);
        return t;
    }();
    return table;
}

} // namespace

void foldInPlace(QChar *text, qsizetype size)
{
    const auto &table = foldTable();
    auto *p = reinterpret_cast<char16_t *>(text);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = p[i];
        if (c < kTableSize) {
            p[i] = table[c];
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1]));
            if (QChar::requiresSurrogates(f)) {
                p[i] = QChar::highSurrogate(f);
                p[i + 1] = QChar::lowSurrogate(f);
            }
            ++i;
        } else {
            p[i] = foldUnit(c);
        }
    }
}

namespace {

char32_t foldCodePoint(char32_t c)
{
    if (c < kTableSize)
        return foldTable()[c];
    if (c <= 0xFFFF)
        return foldUnit(char16_t(c));
    const char32_t f = QChar::toCaseFolded(c);
    return QChar::requiresSurrogates(f) ? f : c;
}

char *putUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// Every two-byte character (U+0080..U+07FF, Cyrillic among them) folded and
// encoded again: its bytes from the lowest, their count in the top byte; 0
// for the overlong forms of U+0000..U+007F, which are not UTF-8.
const std::array<quint32, 0x800> &twoByteTable()
{
    static const std::array<quint32, 0x800> table = [] {
        std::array<quint32, 0x800> t{};
        for (char32_t c = 0x80; c < 0x800; ++c) {
            char bytes[4] = {};
            const auto count = quint32(putUtf8(bytes, foldCodePoint(c)) - bytes);
            quint32 packed = count << 24;
            for (quint32 i = 0; i < count; ++i)
                packed |= quint32(static_cast<unsigned char>(bytes[i])) << (8 * i);
            t[c] = packed;
        }
        return t;
    }();
    return table;
}

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighBits = kOnes * 0x80;

// Eight ASCII bytes at once: 0x20 added to each of 'A'..'Z'.
quint64 asciiToLower(quint64 word)
{
    const quint64 fromA = word + kOnes * (0x80 - 'A');
    const quint64 pastZ = word + kOnes * (0x80 - 'Z' - 1);
    return word | ((fromA & ~pastZ & kHighBits) >> 2);
}

} // namespace

qsizetype foldUtf8(QByteArrayView bytes, char *out)
{
    // The store drops a byte order mark when it reads a text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    const auto &twoBytes = twoByteTable();
    char *o = out;
    while (p < end) {
        // Runs of ASCII eight bytes at a time, then runs of two-byte
        // characters (Cyrillic) by table, then one character of any kind.
        for (quint64 word; end - p >= 8; p += 8, o += 8) {
            std::memcpy(&word, p, 8);
            if (word & kHighBits)
                break;
            word = asciiToLower(word);
            std::memcpy(o, &word, 8);
        }
        while (end - p >= 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            const quint32 packed = twoBytes[((p[0] & 0x1F) << 6) | (p[1] & 0x3F)];
            if (packed == 0)
                return -1; // an overlong form of ASCII
            // Four bytes at a time: maxFoldedUtf8() leaves room.
            const quint32 low = qToLittleEndian(packed);
            std::memcpy(o, &low, 4);
            o += packed >> 24;
            p += 2;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            *o++ = char(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
            ++p;
            continue;
        }
        // As strict as the store's check: no overlong form, no surrogate,
        // nothing past U+10FFFF.
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return -1;
        }
        if (end - p <= extra)
            return -1;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        o = putUtf8(o, foldCodePoint(cp));
        p += extra + 1;
    }
    return o - out;
}

QString folded(QStringView text)
{
    QString out = text.toString();
    foldInPlace(out.data(), out.size());
    return out;
}

} // namespace folding

bool WordSet::isEmpty() const
{
    for (const quint64 block : bits) {
        if (block)
            return false;
    }
    return true;
}

SearchQuery::SearchQuery(QStringView typed)
{
    qsizetype i = 0;
    const qsizetype size = typed.size();
    while (i < size) {
        while (i < size && typed[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < size && !typed[i].isSpace())
            ++i;
        if (i > start) {
            QString word = folding::folded(typed.sliced(start, i - start));
            if (!folded.contains(word))
                folded.append(std::move(word));
        }
    }
}

QList<std::pair<qsizetype, qsizetype>> SearchQuery::placesIn(QStringView text, qsizetype limit) const
{
    QList<std::pair<qsizetype, qsizetype>> places;
    if (isEmpty() || limit <= 0)
        return places;
    const QString foldedText = folding::folded(text);
    for (const QString &word : folded) {
        const QStringMatcher matcher(word);
        qsizetype count = 0;
        for (qsizetype at = matcher.indexIn(foldedText); at >= 0 && count < limit;
             at = matcher.indexIn(foldedText, at + word.size()), ++count)
            places.append({at, word.size()});
    }
    // The first ones in the text, whichever word they are.
    std::sort(places.begin(), places.end());
    if (places.size() > limit)
        places.resize(limit);
    return places;
}
