#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// Texts are compared in their folded form: Unicode simple case folding, so
// that "СОН" finds "сон", with "ё" taken for "е" (Russian writes either). A
// folded text has exactly as many UTF-16 units as the original, so a place
// found in one is the same place in the other.
namespace folding {

void foldInPlace(QChar *text, qsizetype size);
QString folded(QStringView text);

// Texts are searched in their stored bytes, which saves decoding them: valid
// UTF-8 folds to UTF-8 (a character may change its byte count), anything
// else is not folded here. out must hold maxFoldedUtf8(bytes.size()) bytes.
// Returns the folded size, or -1 when bytes are not valid UTF-8.
qsizetype foldUtf8(QByteArrayView bytes, char *out);
constexpr qsizetype maxFoldedUtf8(qsizetype size)
{
    // No folding makes more than three bytes of two; and some room to write
    // a character four bytes at a time.
    return size + size / 2 + 4;
}

} // namespace folding
