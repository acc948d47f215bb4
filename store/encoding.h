#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Journals come from two worlds: this program writes UTF-8, while journals
// copied from the old Windows program hold Windows-1251. Each value or file
// is decided on its own bytes.
namespace encoding {

bool isValidUtf8(QByteArrayView bytes);

// The code point of the multi-byte UTF-8 sequence at p, which starts with a
// byte of 0x80 or more, and the sequence's length; length 0 when p starts no
// valid sequence before end (an overlong form, a surrogate, past U+10FFFF,
// cut short).
struct Utf8Sequence
{
    char32_t codePoint;
    int length;
};

inline Utf8Sequence utf8Sequence(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = *p;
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
        return {0, 0};
    }
    if (end - p <= extra)
        return {0, 0};
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return {0, 0};
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, 0};
    return {cp, extra + 1};
}

// Valid UTF-8 (an initial byte order mark is dropped) reads as UTF-8;
// anything else as Windows-1251, which maps every byte to a character.
QString decode(QByteArrayView bytes);

// UTF-16 code units order surrogate pairs below U+E000..U+FFFF; this maps
// them so that the order is that of code points, the byte order of UTF-8.
constexpr char16_t codePointOrder(char16_t u)
{
    if (u >= 0xD800)
        return u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
    return u;
}

// Texts in the order of their code points: negative, zero or positive.
int compareCodePoints(QStringView a, QStringView b);

// A text or value ends at its first NUL, as the original program's C strings
// did: what follows it is never shown, searched or exported.
inline QByteArrayView beforeFirstNul(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul >= 0 ? bytes.first(nul) : bytes;
}

QString decodeWindows1251(QByteArrayView bytes);

// Valid UTF-8 with every character it holds: QString::fromUtf8 takes an
// initial U+FEFF for a byte order mark and drops it, so a value or a text
// that begins with one would lose it.
QString fromUtf8(QByteArrayView validUtf8);

// One field value: when all of it is valid UTF-8, its longest prefix of at
// most maxBytes bytes that does not split a sequence, read as fromUtf8()
// reads it; otherwise Windows-1251 of its first maxBytes bytes. The string
// takes no more memory than its characters: a large journal holds hundreds
// of thousands of them.
QString decodeValue(QByteArrayView bytes, qsizetype maxBytes);

// What the journal writes: UTF-8 on every system. (Windows' 8-bit encoding
// is a code page that would turn every letter outside it into '?'.)
QByteArray encode(const QString &text);

// The longest prefix of at most maxBytes bytes that does not split a UTF-8
// sequence.
QByteArrayView utf8Prefix(QByteArrayView bytes, qsizetype maxBytes);

} // namespace encoding
