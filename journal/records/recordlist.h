#pragma once

#include "datetext.h"
#include "listing.h"
#include "recordfields.h"

#include <QCollator>
#include <QLocale>

#include <optional>
#include <span>
#include <vector>

namespace journal {

// The three orders of the list: titles ascending in the alphabet of the
// user's locale (numbers inside them by value), awareness descending by code
// point, dates newest first. Rows that compare equal keep their order; rows
// whose date cannot be read go after all others in the order by date.
enum class Order { ByTitle, ByAwareness, ByDate };

// The records of the list with their sort keys, in list order. The rows are
// the working copy of the records' fields. The list may show only some of
// its records (those a search found, narrowed by a filter's verdicts): then
// its rows are those records, still in list order, and a sort orders every
// record, shown or not.
class RecordList
{
public:
    using Row = store::ListedRecord;

    int size() const { return int(shownPlaces().size()); }
    const Row &at(int row) const { return rows[size_t(shownPlaces()[size_t(row)])]; }

    // Every record, shown or not, by a number of its own that stays until a
    // record is removed: what a search is made over and reports back.
    const std::vector<Row> &records() const { return rows; }
    int totalSize() const { return int(rows.size()); }
    // The records' numbers in list order, every one.
    const std::vector<int> &listOrder() const { return places; }
    int recordAt(int row) const { return shownPlaces()[size_t(row)]; }

    bool isFiltered() const { return filtered; }
    void showAll();
    // Shows these records alone, by their numbers, in list order.
    void showOnly(std::span<const int> records);
    // Shows these records too.
    void showAlso(std::span<const int> records);

    // A filter's verdict on a record, by its number: the list shows the
    // records the search shows and the filter passes. One held back for its
    // unreadable date alone is told apart, to be counted.
    enum Narrowing : char { Held, Passing, HeldUndated };
    bool isNarrowed() const { return narrowed; }
    void narrow(std::vector<Narrowing> verdicts);
    void widen();
    // The records held back for their unreadable date alone that the search
    // would show.
    int heldUndated() const;
    // The sort key of a record's date, by its number; false when the date
    // cannot be read.
    bool momentOf(int record, double &moment) const;

    void assign(std::vector<Row> newRows);
    // Adds a row at the end and returns its place.
    int append(Row row);
    void remove(int row);
    void setFields(int row, const RecordFields &fields);

    // The key pass and the sort of the keys of every record, shown or not,
    // without moving one: entry i is the place in listOrder() of the record
    // that goes to place i. Dates are read with settings, and
    // two-number dates take currentYear. Rows whose date cannot be read go
    // after all others in the order they were listed (new rows after all
    // listed ones), whatever order the list stood in, so that the order by
    // date is the same each time.
    std::vector<int> sortedOrder(Order order, const DateSettings &settings, int currentYear);
    // Puts the rows in the order sortedOrder() gave. Given the order, the
    // list stands in it from then on: a row appended or changed later stands
    // where it is until place() puts it in its place.
    void reorder(const std::vector<int> &sorted, std::optional<Order> order = std::nullopt);

    // The order the list was last put in: none before its first sort, after
    // assign(), and once dates or titles read otherwise than when it was
    // sorted (other date settings or year, another locale).
    std::optional<Order> sortedBy() const;
    // Where these records (by their numbers) go in the order the list
    // stands in, as sortedOrder() gives it: each is taken out and put back
    // in its place, found by halves, so that a few changed or new rows cost
    // no sort of the whole list. Rows that compare equal keep their order;
    // new rows, appended, go after their equals. Empty while the list stands
    // in no order.
    std::vector<int> placedOrder(std::span<const int> records) const;
    // The row the list shows the record at, -1 when it does not.
    int rowOfRecord(int record) const;
    // The same for many records at once, each -1 or a record's number.
    std::vector<int> rowsOfRecords(std::vector<int> records) const;

    // The settings dates are read with, until a sort brings others. Returns
    // whether they changed, and with them which dates can be read.
    bool useDateSettings(const DateSettings &settings, int currentYear);
    const DateSettings &dateSettings() const { return keySettings; }
    int dateYear() const { return keyYear; }
    bool dateReadable(int row) const;

private:
    enum KeyState : char { Unknown, Valid, Invalid };

    std::vector<int> dateOrder(const DateSettings &settings, int currentYear);
    std::vector<int> textOrder(Order order) const;
    std::vector<int> titleOrder() const;
    // The collation titles are sorted with: that of the locale the program
    // runs in.
    const QCollator &titleCollator() const;
    // Negative when record a goes before record b in the order, zero when
    // the two are equal in it, positive after.
    int compare(Order order, size_t a, size_t b) const;
    bool readable(size_t record) const;
    bool showsSome() const { return filtered || narrowed; }
    const std::vector<int> &shownPlaces() const { return showsSome() ? shown : places; }
    void collectShown();

    // A sort moves only the place of each record in the list, never the
    // records themselves: at 100,000 rows the list is then rewritten as one
    // small array of indexes.
    std::vector<Row> rows;
    std::vector<int> places; // row of the list -> index into rows
    // Both by index into rows; made when a sort or a date cell needs them.
    mutable std::vector<double> dateKeys;
    mutable std::vector<KeyState> keyStates;
    // The keys follow the user's settings and, for two-number dates and
    // two-digit years, the year they were made in.
    DateSettings keySettings;
    int keyYear = 0;
    // The order the places stand in, and the collation its titles were
    // sorted with.
    std::optional<Order> sorted;
    mutable std::optional<QCollator> collator;
    // By index into rows: the order the records were listed in, new ones
    // after all others.
    std::vector<int> listedAs;
    int nextListed = 0;
    // While filtered: by index into rows, whether the list shows the record;
    // and the places of those it shows, in list order.
    bool filtered = false;
    std::vector<char> shownFlags;
    std::vector<int> shown;
    // While narrowed: by index into rows, the filter's verdict. A record
    // added meanwhile passes, as the search shows it.
    bool narrowed = false;
    std::vector<Narrowing> verdicts;
};

} // namespace journal
