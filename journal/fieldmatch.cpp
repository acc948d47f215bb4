/*
 * Splits the listed records, in display order, into those whose title, perception and date already
 * hold every query word, and candidates left to a text search for the words they lack.
 */
#include "fieldmatch.h"

FieldMatch matchFields(const SearchQuery &query, const std::vector<int> &order,
                       const std::vector<journal::ListedRecord> &records)
{
    FieldMatch match(query);
    if (query.isEmpty())
        return match;
    // A query that titles answer leaves most records to their texts.
    match.candidates.reserve(order.size());
    for (const int i : order) {
        const journal::ListedRecord &r = records[size_t(i)];
        const WordSet missing = query.missingFrom({r.title, r.perception, r.date});
        if (missing.isEmpty())
            match.found.push_back(i);
        else
            match.candidates.add(i, r.record, missing);
    }
    return match;
}
