/*
 * Splits a typed query into folded words and finds where they occur in a text. The constructor
 * breaks at white space, folds each word and drops repeats, so "Сон сон" is one word. placesIn()
 * folds the text the same way, so a place in the folded text is the same place in the original. It
 * takes up to limit places per word, sorts them by place, then keeps the first limit of them all.
 */
#include "searchquery.h"

#include <QStringMatcher>

#include <algorithm>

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
        // The next search starts past the word just found, so places never overlap: "aa" in "aaaa"
        // gives 0 and 2.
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
