#pragma once

#include "journalstore.h"
#include "searchquery.h"
#include "textsearch.h"

#include <vector>

// The part of a search done at once, in memory: records whose title,
// awareness and date text hold every word of the query are found; every
// other record becomes a candidate whose text must hold the words its fields
// lack.
struct FieldMatch
{
    explicit FieldMatch(const SearchQuery &query) : candidates(query) {}

    std::vector<int> found;
    TextSearch::Candidates candidates;
};

// order: indexes into records, in the order the list shows them; found and
// the candidates keep that order and are keyed by those indexes.
FieldMatch matchFields(const SearchQuery &query, const std::vector<int> &order,
                       const std::vector<journal::ListedRecord> &records);
