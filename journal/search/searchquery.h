#pragma once

#include "folding.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QList>

#include <utility>
#include <QVarLengthArray>

// One bit for each word of a query.
class WordSet
{
public:
    WordSet() = default;
    explicit WordSet(int words) : bits((words + 63) / 64, 0) {}

    void insert(int word) { bits[word / 64] |= quint64(1) << (word % 64); }
    bool contains(int word) const { return bits[word / 64] >> (word % 64) & 1; }
    bool isEmpty() const;
    // Words live in 64-bit blocks; the search keeps a record's blocks in one
    // array with every other record's.
    qsizetype blockCount() const { return bits.size(); }
    const quint64 *blocks() const { return bits.constData(); }
    quint64 *blocks() { return bits.data(); }

private:
    QVarLengthArray<quint64, 1> bits;
};

// What the user typed in the search line: the words, split at white space,
// each of which a record must hold somewhere.
class SearchQuery
{
public:
    SearchQuery() = default;
    explicit SearchQuery(QStringView typed);

    bool isEmpty() const { return folded.isEmpty(); }
    int wordCount() const { return int(folded.size()); }
    // Folded, each once, in the order typed.
    const QStringList &words() const { return folded; }

    // Where the words occur in text, as (place, length), by place: the first
    // limit of them, so that a huge text full of a short word stays quick.
    QList<std::pair<qsizetype, qsizetype>> placesIn(QStringView text, qsizetype limit) const;

    friend bool operator==(const SearchQuery &, const SearchQuery &) = default;

private:
    QStringList folded;
};
