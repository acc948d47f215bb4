/*
 * Folds every title and date into one buffer with each record's start offset, and keeps a list of
 * distinct awareness texts, folded, that rows point into. match() scans the buffer once per word,
 * marking in bit blocks which words each record's fields or its awareness text hold. It then
 * splits the shown order into records holding every word and candidates whose missing words
 * TextSearch must find in their texts, giving those candidates the file list this index shares.
 */
#include "fieldindex.h"

#include <QHash>
#include <QStringMatcher>

namespace {

// Folding is done in the buffer after the append, and it never changes the number of units, so the
// offsets in startOf stay right.
void appendFolded(QString &to, QStringView text)
{
    const qsizetype at = to.size();
    to += text;
    to += u'\n';
    folding::foldInPlace(to.data() + at, text.size());
}

} // namespace

FieldIndex::FieldIndex(const std::vector<store::ListedRecord> &records)
{
    // Each record adds its title, its date and two line breaks, so the reserve is exact.
    qsizetype size = 0;
    for (const store::ListedRecord &r : records)
        size += r.title.size() + r.date.size() + 2;
    folded.reserve(size);
    startOf.reserve(records.size() + 1);
    awarenessOf.reserve(records.size());
    auto paths = std::make_shared<std::vector<RecordFiles>>();
    paths->reserve(records.size());
    QHash<QString, quint32> awarenessIds;
    for (const store::ListedRecord &r : records) {
        startOf.push_back(folded.size());
        appendFolded(folded, r.title);
        appendFolded(folded, r.date);
        // Ids go out in first-seen order, so awareness[id] is that text folded; rows "Lucid",
        // "Dim", "Lucid" get ids 0, 1, 0.
        auto id = awarenessIds.constFind(r.awareness);
        if (id == awarenessIds.constEnd()) {
            id = awarenessIds.insert(r.awareness, quint32(awareness.size()));
            awareness.append(folding::folded(r.awareness));
        }
        awarenessOf.push_back(*id);
        paths->push_back(r.files);
    }
    // The closing end lets startOf[record + 1] bound the last record as well.
    startOf.push_back(folded.size());
    files = std::move(paths);
}

FieldMatch FieldIndex::match(const SearchQuery &query, const std::vector<int> &order) const
{
    FieldMatch match{{}, TextSearch::Candidates(query, files)};
    if (query.isEmpty())
        return match;
    const int words = query.wordCount();
    const qsizetype blocks = WordSet(words).blockCount();
    // Bit w of a record's blocks: word w is in its title or date; of an
    // awareness text's: in that text.
    std::vector<quint64> inFields(size() * size_t(blocks), 0);
    std::vector<quint64> inAwareness(size_t(awareness.size()) * size_t(blocks), 0);
    for (int w = 0; w < words; ++w) {
        const quint64 bit = quint64(1) << (w % 64);
        const size_t block = size_t(w / 64);
        const QStringMatcher matcher(query.words()[w]);
        // Occurrences come in order, so the record of each is found by
        // walking forward; past the first in a record, the rest of it is
        // skipped.
        size_t record = 0;
        for (qsizetype at = matcher.indexIn(folded); at >= 0;) {
            // Hits never go backwards, so across all of a word's hits the walk passes over startOf
            // once.
            while (startOf[record + 1] <= at)
                ++record;
            inFields[record * size_t(blocks) + block] |= bit;
            // Resumes at the next record's start, since one hit per record settles it.
            at = matcher.indexIn(folded, startOf[record + 1]);
        }
        for (qsizetype a = 0; a < awareness.size(); ++a) {
            if (awareness[a].contains(query.words()[w]))
                inAwareness[size_t(a) * size_t(blocks) + block] |= bit;
        }
    }

    WordSet all(words);
    for (int w = 0; w < words; ++w)
        all.insert(w);
    // A query that titles answer leaves most records to their texts.
    match.candidates.reserve(order.size());
    QVarLengthArray<quint64, 1> missing(blocks);
    for (const int r : order) {
        const quint64 *fields = inFields.data() + size_t(r) * size_t(blocks);
        const quint64 *aware = inAwareness.data() + size_t(awarenessOf[size_t(r)]) * size_t(blocks);
        bool none = true;
        for (qsizetype b = 0; b < blocks; ++b) {
            // The words found neither in the fields nor in the awareness text; these are the ones
            // the text itself must hold.
            missing[b] = all.blocks()[b] & ~(fields[b] | aware[b]);
            none = none && missing[b] == 0;
        }
        if (none)
            match.found.push_back(r);
        else
            match.candidates.add(r, missing.constData());
    }
    return match;
}
