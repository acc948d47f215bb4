#include "folding.h"

#include "encoding.h"

#include <QtEndian>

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

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FOLD_BLOCKS 1
#include <emmintrin.h>

namespace {

// Byte by byte: lo <= x <= hi, unsigned.
__m128i inRange(__m128i x, unsigned lo, unsigned hi)
{
    const __m128i shifted = _mm_sub_epi8(x, _mm_set1_epi8(char((lo + 0x80) & 0xFF)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(char(int(hi - lo) - 127)));
}

__m128i equal(__m128i x, unsigned c)
{
    return _mm_cmpeq_epi8(x, _mm_set1_epi8(char(c)));
}

// Folds the text from p sixteen bytes at a time while a block holds nothing
// but ASCII and the two-byte letters U+0400..U+047F (lead byte 0xD0 or 0xD1),
// which fold to as many bytes; returns how many bytes it folded. It reads a
// byte either side of each block, so p is past the first byte of the text,
// and a block may end between the two bytes of a letter: it is folded by its
// neighbours.
qsizetype foldBlocks(const unsigned char *p, const unsigned char *end, char *o)
{
    const unsigned char *const from = p;
    for (; end - p >= 17; p += 16, o += 16) {
        const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 1));
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i ascii = _mm_cmpgt_epi8(cur, _mm_set1_epi8(-1));
        const __m128i lead = _mm_and_si128(_mm_or_si128(equal(cur, 0xD0), equal(cur, 0xD1)), inRange(next, 0x80, 0xBF));
        const __m128i afterD0 = equal(prev, 0xD0);
        const __m128i afterD1 = equal(prev, 0xD1);
        const __m128i cont = _mm_and_si128(inRange(cur, 0x80, 0xBF), _mm_or_si128(afterD0, afterD1));
        if (_mm_movemask_epi8(_mm_or_si128(ascii, _mm_or_si128(lead, cont))) != 0xFFFF)
            break;

        // What each byte gains: 'A'..'Z' 0x20; after 0xD0, 0x80..0x8F (U+0400..)
        // 0x10, 0x90..0x9F (U+0410..) 0x20, 0xA0..0xAF (U+0420..) -0x20.
        const __m128i contD0 = _mm_and_si128(cont, afterD0);
        const __m128i contD1 = _mm_and_si128(cont, afterD1);
        const __m128i yo = _mm_or_si128(_mm_and_si128(contD0, equal(cur, 0x81)), _mm_and_si128(contD1, equal(cur, 0x91)));
        __m128i delta = _mm_and_si128(_mm_and_si128(ascii, inRange(cur, 'A', 'Z')), _mm_set1_epi8(0x20));
        delta = _mm_or_si128(delta, _mm_and_si128(_mm_and_si128(contD0, inRange(cur, 0x80, 0x8F)), _mm_set1_epi8(0x10)));
        delta = _mm_or_si128(delta, _mm_and_si128(_mm_and_si128(contD0, inRange(cur, 0x90, 0x9F)), _mm_set1_epi8(0x20)));
        delta = _mm_or_si128(delta, _mm_and_si128(_mm_and_si128(contD0, inRange(cur, 0xA0, 0xAF)),
                                                  _mm_set1_epi8(char(0xE0))));
        __m128i folded = _mm_add_epi8(cur, delta);
        // U+0460..U+047F: capitals are even, their small letters odd.
        folded = _mm_or_si128(folded, _mm_and_si128(_mm_and_si128(contD1, inRange(cur, 0xA0, 0xBF)), _mm_set1_epi8(1)));
        // "Ё" and "ё" are "е", 0xD0 0xB5.
        folded = _mm_or_si128(_mm_and_si128(yo, _mm_set1_epi8(char(0xB5))), _mm_andnot_si128(yo, folded));
        // Lead bytes follow their letters: 0xD0 becomes 0xD1 before U+0400..
        // U+040F but U+0401, and U+0420..U+042F; 0xD1 becomes 0xD0 for "ё".
        const __m128i leadD0 = _mm_and_si128(lead, equal(cur, 0xD0));
        const __m128i toD1 = _mm_andnot_si128(
            equal(next, 0x81), _mm_and_si128(leadD0, _mm_or_si128(inRange(next, 0x80, 0x8F), inRange(next, 0xA0, 0xAF))));
        const __m128i toD0 = _mm_and_si128(_mm_and_si128(lead, equal(cur, 0xD1)), equal(next, 0x91));
        folded = _mm_sub_epi8(_mm_add_epi8(folded, _mm_and_si128(toD1, _mm_set1_epi8(1))),
                              _mm_and_si128(toD0, _mm_set1_epi8(1)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), folded);
    }
    return p - from;
}

} // namespace
#endif

namespace {

// Some characters one by one, before the blocks are tried again: runs of
// ASCII eight bytes at a time, runs of two-byte characters by table, and any
// other character. False on bytes that are not UTF-8.
inline bool foldFew(const unsigned char *&p, const unsigned char *end, char *&o,
                    const std::array<quint32, 0x800> &twoBytes)
{
    const auto *const stop = p + std::min<qsizetype>(end - p, 16);
    while (p < stop) {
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
                return false; // an overlong form of ASCII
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
        const encoding::Utf8Sequence sequence = encoding::utf8Sequence(p, end);
        if (sequence.length == 0)
            return false;
        o = putUtf8(o, foldCodePoint(sequence.codePoint));
        p += sequence.length;
    }
    return true;
}

} // namespace

qsizetype foldUtf8(QByteArrayView bytes, char *out)
{
    // The store drops a byte order mark when it reads a text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *p = begin;
    const auto *end = p + bytes.size();
    const auto &twoBytes = twoByteTable();
    char *o = out;
    while (p < end) {
#ifdef FOLD_BLOCKS
        if (p > begin) {
            const qsizetype done = foldBlocks(p, end, o);
            p += done;
            o += done;
            // Back to the start of a letter cut by the last block.
            if (done > 0 && (p[-1] == 0xD0 || p[-1] == 0xD1)) {
                --p;
                --o;
            }
        }
#endif
        if (!foldFew(p, end, o, twoBytes))
            return -1;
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
