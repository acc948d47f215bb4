#pragma once

#include <QList>
#include <QStringView>

namespace spelling {

// Where a word stands in the text it was found in.
struct WordSpan
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const WordSpan &, const WordSpan &) = default;
};

// The words of text worth a dictionary's look: runs of letters, with
// apostrophes and hyphens inside them. Left out: numbers and words with
// digits, addresses (a web address, name@host), words in capitals (which
// are mostly abbreviations) and single letters.
QList<WordSpan> wordsToCheck(QStringView text);

enum class Script { Other, Cyrillic, Latin, Mixed };

// The letters of the word: all Cyrillic, all Latin, both, or neither.
Script scriptOf(QStringView word);

} // namespace spelling
