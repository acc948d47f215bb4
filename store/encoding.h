#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Journals come from two worlds: this program writes UTF-8, while journals
// copied from the old Windows program hold Windows-1251. Each value or file
// is decided on its own bytes.
namespace encoding {

bool isValidUtf8(QByteArrayView bytes);

// Valid UTF-8 (an initial byte order mark is dropped) reads as UTF-8;
// anything else as Windows-1251, which maps every byte to a character.
QString decode(QByteArrayView bytes);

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
