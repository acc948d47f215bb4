#pragma once

#include "recordfiles.h"
#include "listing.h"
#include "searchquery.h"
#include "textsearch.h"

#include <QString>

#include <memory>
#include <vector>

// The part of a search done at once, in memory: the records whose fields
// hold every word, and the candidates whose texts must hold the rest.
struct FieldMatch
{
    std::vector<int> found;
    TextSearch::Candidates candidates;
};

// The title, awareness and date of every record of a list, folded once, so
// that each keystroke in the search line costs one pass over one buffer per
// word rather than folding 100,000 rows. Built from a list and not kept in
// step with it: a changed list needs a new index.
class FieldIndex
{
public:
    FieldIndex() = default;
    explicit FieldIndex(const std::vector<store::ListedRecord> &records);

    size_t size() const { return awarenessOf.size(); }

    // order: indexes into the list, in the order it is shown; found and the
    // candidates keep that order.
    FieldMatch match(const SearchQuery &query, const std::vector<int> &order) const;

private:
    // Every record's title and date, folded, each followed by a line break
    // (white space, so that no word spans two fields).
    QString folded;
    std::vector<qsizetype> startOf; // one more than records: the end
    // A journal has a handful of awareness texts, shared between its rows:
    // each is folded and searched once.
    QStringList awareness;
    std::vector<quint32> awarenessOf;
    // What the texts are read from; searches share it with this index.
    std::shared_ptr<const std::vector<RecordFiles>> files;
};
