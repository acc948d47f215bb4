/*
 * Turns journal bytes into a QString, choosing for each value between ASCII, UTF-8 and
 * Windows-1251. decode() and decodeValue() try the cheap all-ASCII test first, then full UTF-8
 * validation, and fall back to Windows-1251, which accepts any byte. isValidUtf8() checks each
 * multi-byte sequence with utf8Sequence(). decodeValue() pairs utf8Prefix() with fromValidUtf8(),
 * which can skip all checks because its input has already passed isValidUtf8().
 * compareCodePoints() orders decoded texts as their UTF-8 bytes would sort.
 */
#include "encoding.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace encoding {

namespace {

// The upper half of Windows-1251; the lower half is ASCII. Kept as a table so
// that reading an old journal does not depend on the ICU build of Qt.
constexpr std::array<char16_t, 64> kWin1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
};

// One high bit per byte: a 64-bit word read from eight bytes ANDs to non-zero exactly when one of
// them is 0x80 or more, whatever the byte order.
constexpr quint64 kHighBits = 0x8080808080808080ull;

bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & kHighBits)
            return false;
    }
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

// What fromUtf8() gives, every character kept (an initial U+FEFF too), in a
// string of exactly the right size: QString::fromUtf8 reserves one UTF-16
// unit per byte, twice what Cyrillic needs.
QString fromValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    qsizetype units = 0;
    // Each byte that is not a continuation (10xxxxxx) starts one character, and a lead byte of
    // 0xF0 or more adds a unit for its surrogate pair: a two-byte sequence counts 1, a four-byte
    // one 2.
    for (const unsigned char *q = p; q < end; ++q)
        units += ((*q & 0xC0) != 0x80) + (*q >= 0xF0);
    if (units == 0)
        return QString::fromLatin1(bytes);
    QString out(units, Qt::Uninitialized);
    auto *d = reinterpret_cast<char16_t *>(out.data());
    // No bounds or continuation checks here: decodeValue() passes only bytes that isValidUtf8()
    // accepted.
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *d++ = char16_t(c);
            p += 1;
        } else if (c < 0xE0) {
            *d++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *d++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const char32_t cp = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *d++ = QChar::highSurrogate(cp);
            *d++ = QChar::lowSurrogate(cp);
            p += 4;
        }
    }
    return out;
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            quint64 word;
            // A run of ASCII is skipped eight bytes at a time while a whole word has no high bit;
            // otherwise it advances one byte.
            if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & kHighBits) == 0))
                p += 8;
            else
                ++p;
            continue;
        }
        // A byte from 0x80 to 0xBF, or 0xF8 and up, starts no sequence and gives length 0.
        const int length = utf8Sequence(p, end).length;
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

QString decodeWindows1251(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // One unit per byte: bytes 0xC0..0xFF map in order onto U+0410..U+044F, so 0xC5 gives
        // U+0415; 0x80..0xBF go through the table.
        if (c < 0x80)
            *dst++ = QChar(c);
        else if (c >= 0xC0)
            *dst++ = QChar(char16_t(0x0410 + (c - 0xC0)));
        else
            *dst++ = QChar(kWin1251High[c - 0x80]);
    }
    return out;
}

QString fromUtf8(QByteArrayView validUtf8)
{
    QString text = QString::fromUtf8(validUtf8);
    if (validUtf8.startsWith("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    return text;
}

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (isValidUtf8(bytes)) {
        // decode() strips one byte order mark itself; fromUtf8() then keeps any second one, so
        // bytes starting with two marks give text starting with one U+FEFF.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        return fromUtf8(bytes);
    }
    return decodeWindows1251(bytes);
}

QString decodeValue(QByteArrayView bytes, qsizetype maxBytes)
{
    // In ASCII and Windows-1251 each byte is one character, so the first maxBytes bytes are cut
    // directly; the UTF-8 path, unlike decode(), keeps an initial byte order mark.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.first(qMin(bytes.size(), maxBytes)));
    if (isValidUtf8(bytes))
        return fromValidUtf8(utf8Prefix(bytes, maxBytes));
    return decodeWindows1251(bytes.first(qMin(bytes.size(), maxBytes)));
}

QByteArray encode(const QString &text)
{
    return text.toUtf8();
}

QByteArrayView utf8Prefix(QByteArrayView bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    // bytes[cut] is in range since the size exceeds maxBytes. With maxBytes 5 over two-byte
    // characters, bytes[5] continues the lead at 4, so the prefix is 4 bytes.
    qsizetype cut = maxBytes;
    // Step back over continuation bytes to the start of the cut sequence.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.first(cut);
}

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        // For 0xFFFF against a high surrogate 0xD800 the mapped values are 0xF7FF and 0xF800, so
        // the pair, a code point above U+FFFF, sorts after.
        if (x != y)
            return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace encoding
