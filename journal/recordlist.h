#pragma once

#include "datetext.h"
#include "listing.h"
#include "recordfields.h"

#include <vector>

namespace journal {

// The three orders of the list: titles ascending, awareness descending,
// dates newest first. Rows that compare equal keep their order.
enum class Order { ByTitle, ByAwareness, ByDate };

// The records of the list with their sort keys, in list order. The rows are
// the working copy of the records' fields.
class RecordList
{
public:
    using Row = store::ListedRecord;

    int size() const { return int(places.size()); }
    const Row &at(int row) const { return rows[size_t(places[size_t(row)])]; }

    void assign(std::vector<Row> newRows);
    // Adds a row at the end and returns its place.
    int append(Row row);
    void remove(int row);
    void setFields(int row, const RecordFields &fields);

    // The key pass and the sort of the keys, without moving a row: entry i
    // is the row that goes to place i. Two-number dates take currentYear.
    // Every key is made before anything is compared: a date text that does
    // not parse throws AppError "'<text>' is not a valid date and time".
    std::vector<int> sortedOrder(Order order, const DateSettings &settings, int currentYear);
    // Puts the rows in the order sortedOrder() gave.
    void reorder(const std::vector<int> &sorted);

    // The date keys follow the user's settings; a change of settings makes
    // them anew at the next sort.
    void forgetDateKeys();

private:
    enum KeyState : char { Unknown, Valid, Invalid };

    std::vector<int> dateOrder(const DateSettings &settings, int currentYear);
    std::vector<int> textOrder(Order order) const;

    // A sort moves only the place of each record in the list, never the
    // records themselves: at 100,000 rows the list is then rewritten as one
    // small array of indexes.
    std::vector<Row> rows;
    std::vector<int> places; // row of the list -> index into rows
    // Both by index into rows.
    std::vector<double> dateKeys;
    std::vector<KeyState> keyStates;
    // Two-number dates and two-digit years depend on the year the keys were
    // made in.
    int keyYear = 0;
};

} // namespace journal
