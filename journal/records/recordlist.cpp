#include "recordlist.h"

#include "encoding.h"
#include "prefetch.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace journal {

namespace {

using encoding::codePointOrder;

// A text's key: its first eight UTF-16 units, mapped to code point order, in
// two integers, so that most comparisons touch neither the text nor its row.
// Only texts that begin alike are compared in full.
struct TextKey
{
    quint64 high;
    quint64 low;
    const char16_t *text;
    int size;
    int place;

    bool beginsAs(const TextKey &other) const { return high == other.high && low == other.low; }
};

TextKey textKey(const QString &text)
{
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    const auto unit = [&](qsizetype i) -> quint64 { return i < n ? codePointOrder(p[i]) : 0u; };
    return {unit(0) << 48 | unit(1) << 32 | unit(2) << 16 | unit(3),
            unit(4) << 48 | unit(5) << 32 | unit(6) << 16 | unit(7), p, int(n), 0};
}

// For two keys that begin alike, so that their first eight units are equal.
int compareRest(const TextKey &a, const TextKey &b)
{
    // Awareness texts are shared between the rows that hold the same one.
    if (a.text == b.text && a.size == b.size)
        return 0;
    const qsizetype n = qMin(a.size, b.size);
    for (qsizetype i = 8; i < n; ++i) {
        if (a.text[i] != b.text[i])
            return codePointOrder(a.text[i]) < codePointOrder(b.text[i]) ? -1 : 1;
    }
    return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
}

// First by the first eight units alone, as integers: equal integers mean
// equal units, and a text that ends sooner pads with the lowest unit. Then
// the rest of the text decides among the keys that begin alike; a run of one
// text, the usual thing for awareness, needs no second sort at all. Equal
// texts keep their order.
template<typename Before>
void sortTextKeys(std::vector<TextKey> &keys, Before before)
{
    std::sort(keys.begin(), keys.end(), [before](const TextKey &a, const TextKey &b) {
        if (a.high != b.high)
            return before(a.high, b.high);
        if (a.low != b.low)
            return before(a.low, b.low);
        return a.place < b.place;
    });
    const size_t n = keys.size();
    for (size_t from = 0; from < n;) {
        size_t to = from + 1;
        while (to < n && keys[to].beginsAs(keys[from]))
            ++to;
        bool alike = true;
        for (size_t k = from + 1; k < to && alike; ++k)
            alike = compareRest(keys[from], keys[k]) == 0;
        if (!alike) {
            std::stable_sort(keys.begin() + qsizetype(from), keys.begin() + qsizetype(to),
                             [before](const TextKey &a, const TextKey &b) { return before(compareRest(a, b), 0); });
        }
        from = to;
    }
}

// Asking for the rows' texts a few rows ahead keeps a pass over 100,000 rows
// from waiting on memory at each.
constexpr size_t kAhead = 8;

struct DateKey
{
    double moment;
    int tie; // between equal moments, the smaller goes first
    int place;
};

struct TitleKey
{
    const QCollatorSortKey *key;
    int place;
};

// The locale whose alphabet titles follow. The C locale has none of its own:
// its code point order would put every small letter after every capital, so
// it gets the order of no language in particular, which English adds nothing
// to.
QLocale collationLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

void RecordList::assign(std::vector<Row> newRows)
{
    sorted.reset();
    rows = std::move(newRows);
    places.resize(rows.size());
    std::iota(places.begin(), places.end(), 0);
    dateKeys.assign(rows.size(), 0.0);
    keyStates.assign(rows.size(), Unknown);
    listedAs.resize(rows.size());
    std::iota(listedAs.begin(), listedAs.end(), 0);
    nextListed = int(rows.size());
    narrowed = false;
    verdicts = {};
    showAll();
}

int RecordList::append(Row row)
{
    rows.push_back(std::move(row));
    places.push_back(int(rows.size() - 1));
    dateKeys.push_back(0.0);
    keyStates.push_back(Unknown);
    listedAs.push_back(nextListed++);
    // A record added while the list is filtered is shown: the user made it.
    if (filtered)
        shownFlags.push_back(1);
    if (narrowed)
        verdicts.push_back(Passing);
    if (showsSome())
        shown.push_back(places.back());
    return size() - 1;
}

void RecordList::remove(int row)
{
    // The last record takes the freed slot, so nothing else moves.
    const int gone = recordAt(row);
    const int last = int(rows.size() - 1);
    places.erase(std::find(places.begin(), places.end(), gone));
    if (showsSome())
        shown.erase(shown.begin() + row);
    if (gone != last) {
        *std::find(places.begin(), places.end(), last) = gone;
        rows[size_t(gone)] = std::move(rows.back());
        dateKeys[size_t(gone)] = dateKeys.back();
        keyStates[size_t(gone)] = keyStates.back();
        listedAs[size_t(gone)] = listedAs.back();
        if (filtered)
            shownFlags[size_t(gone)] = shownFlags.back();
        if (narrowed)
            verdicts[size_t(gone)] = verdicts.back();
        if (showsSome()) {
            const auto moved = std::find(shown.begin(), shown.end(), last);
            if (moved != shown.end())
                *moved = gone;
        }
    }
    rows.pop_back();
    dateKeys.pop_back();
    keyStates.pop_back();
    listedAs.pop_back();
    if (filtered)
        shownFlags.pop_back();
    if (narrowed)
        verdicts.pop_back();
}

void RecordList::showAll()
{
    filtered = false;
    shownFlags = {};
    if (narrowed)
        collectShown();
    else
        shown = {};
}

void RecordList::showOnly(std::span<const int> records)
{
    filtered = true;
    shownFlags.assign(rows.size(), 0);
    showAlso(records);
}

void RecordList::showAlso(std::span<const int> records)
{
    if (!filtered)
        return;
    for (const int r : records)
        shownFlags[size_t(r)] = 1;
    collectShown();
}

void RecordList::narrow(std::vector<Narrowing> newVerdicts)
{
    narrowed = true;
    verdicts = std::move(newVerdicts);
    verdicts.resize(rows.size(), Passing);
    collectShown();
}

void RecordList::widen()
{
    narrowed = false;
    verdicts = {};
    if (filtered)
        collectShown();
    else
        shown = {};
}

int RecordList::heldUndated() const
{
    if (!narrowed)
        return 0;
    int held = 0;
    for (size_t r = 0; r < verdicts.size(); ++r)
        held += verdicts[r] == HeldUndated && (!filtered || shownFlags[r]);
    return held;
}

bool RecordList::momentOf(int record, double &moment) const
{
    if (!readable(size_t(record)))
        return false;
    moment = dateKeys[size_t(record)];
    return true;
}

void RecordList::collectShown()
{
    shown.clear();
    if (!filtered) {
        for (const int r : places) {
            if (verdicts[size_t(r)] == Passing)
                shown.push_back(r);
        }
    } else if (!narrowed) {
        for (const int r : places) {
            if (shownFlags[size_t(r)])
                shown.push_back(r);
        }
    } else {
        for (const int r : places) {
            if (shownFlags[size_t(r)] && verdicts[size_t(r)] == Passing)
                shown.push_back(r);
        }
    }
}

void RecordList::setFields(int row, const RecordFields &fields)
{
    const auto i = size_t(recordAt(row));
    Row &r = rows[i];
    r.title = fields.title;
    r.awareness = fields.awareness;
    if (r.date != fields.date) {
        r.date = fields.date;
        keyStates[i] = Unknown;
    }
}

bool RecordList::useDateSettings(const DateSettings &settings, int currentYear)
{
    if (settings == keySettings && currentYear == keyYear)
        return false;
    keySettings = settings;
    keyYear = currentYear;
    if (sorted == Order::ByDate)
        sorted.reset();
    std::fill(keyStates.begin(), keyStates.end(), Unknown);
    return true;
}

bool RecordList::readable(size_t r) const
{
    if (keyStates[r] == Unknown)
        keyStates[r] = datetext::tryParseDateTime(rows[r].date, keySettings, keyYear, dateKeys[r]) ? Valid : Invalid;
    return keyStates[r] == Valid;
}

bool RecordList::dateReadable(int row) const
{
    return readable(size_t(recordAt(row)));
}

std::vector<int> RecordList::sortedOrder(Order order, const DateSettings &settings, int currentYear)
{
    switch (order) {
    case Order::ByDate:
        return dateOrder(settings, currentYear);
    case Order::ByTitle:
        return titleOrder();
    case Order::ByAwareness:
        break;
    }
    return textOrder(order);
}

const QCollator &RecordList::titleCollator() const
{
    const QLocale locale = collationLocale();
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        // "Сон 2" before "Сон 10".
        collator->setNumericMode(true);
    }
    return *collator;
}

std::vector<int> RecordList::titleOrder() const
{
    // Collation compares whole texts at every step, far slower than the
    // code points of the other orders: each title's key is made once, in the
    // order the titles lie in memory, and the sort compares keys alone.
    const size_t n = places.size();
    const QCollator &c = titleCollator();
    std::vector<QCollatorSortKey> byRecord;
    byRecord.reserve(n);
    for (size_t r = 0; r < n; ++r) {
        if (r + kAhead < n)
            prefetch::ahead(rows[r + kAhead].title.constData(), 1, prefetch::Use::Reading);
        byRecord.push_back(c.sortKey(rows[r].title));
    }
    std::vector<TitleKey> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = {&byRecord[size_t(places[i])], int(i)};
    // Equal titles keep their order.
    std::sort(keys.begin(), keys.end(), [](const TitleKey &a, const TitleKey &b) {
        const int c = a.key->compare(*b.key);
        return c < 0 || (c == 0 && a.place < b.place);
    });
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = keys[i].place;
    return sorted;
}

std::vector<int> RecordList::dateOrder(const DateSettings &settings, int currentYear)
{
    const size_t n = places.size();
    useDateSettings(settings, currentYear);
    // Dates are parsed in the order the records lie in memory.
    for (size_t r = 0; r < n; ++r) {
        if (r + kAhead < n && keyStates[r + kAhead] == Unknown)
            prefetch::ahead(rows[r + kAhead].date.constData(), 1, prefetch::Use::Reading);
        readable(r);
    }
    // A date that cannot be read is later than none, so its row goes after
    // every row that has one.
    constexpr double kUnreadable = -std::numeric_limits<double>::infinity();
    std::vector<DateKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const auto r = size_t(places[i]);
        if (keyStates[r] == Valid)
            keys[i] = {dateKeys[r], int(i), int(i)};
        else
            keys[i] = {kUnreadable, listedAs[r], int(i)};
    }
    // Newest first; equal dates keep their order.
    std::sort(keys.begin(), keys.end(), [](const DateKey &a, const DateKey &b) {
        return a.moment > b.moment || (a.moment == b.moment && a.tie < b.tie);
    });
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = keys[i].place;
    return sorted;
}

std::vector<int> RecordList::textOrder(Order order) const
{
    const size_t n = places.size();
    const bool byTitle = order == Order::ByTitle;
    // The keys are made in the order the records were listed, which is the
    // order their rows and texts lie in memory, then set in list order.
    const auto text = [&](size_t r) -> const QString & { return byTitle ? rows[r].title : rows[r].awareness; };
    std::vector<TextKey> byRecord(n);
    for (size_t r = 0; r < n; ++r) {
        if (r + kAhead < n)
            prefetch::ahead(text(r + kAhead).constData(), 1, prefetch::Use::Reading);
        byRecord[r] = textKey(text(r));
    }
    std::vector<TextKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = byRecord[size_t(places[i])];
        keys[i].place = int(i);
    }
    // Titles ascending, awareness descending.
    if (byTitle)
        sortTextKeys(keys, [](auto a, auto b) { return a < b; });
    else
        sortTextKeys(keys, [](auto a, auto b) { return a > b; });
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = keys[i].place;
    return sorted;
}

void RecordList::reorder(const std::vector<int> &sortedPlaces, std::optional<Order> order)
{
    std::vector<int> newPlaces(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        newPlaces[i] = places[size_t(sortedPlaces[i])];
    places = std::move(newPlaces);
    if (showsSome())
        collectShown();
    sorted = order;
    if (order == Order::ByTitle)
        titleCollator();
}

std::optional<Order> RecordList::sortedBy() const
{
    // Titles sorted in another locale's alphabet are in no order of this one.
    if (sorted == Order::ByTitle && (!collator || collator->locale() != collationLocale()))
        return std::nullopt;
    return sorted;
}

int RecordList::compare(Order order, size_t a, size_t b) const
{
    switch (order) {
    case Order::ByTitle:
        return titleCollator().compare(rows[a].title, rows[b].title);
    case Order::ByAwareness:
        // Descending.
        return -encoding::compareCodePoints(rows[a].awareness, rows[b].awareness);
    case Order::ByDate:
        break;
    }
    // Newest first, then the rows whose date cannot be read in the order
    // they were listed, as dateOrder() puts them.
    const bool readA = readable(a);
    if (readA != readable(b))
        return readA ? -1 : 1;
    if (readA)
        return dateKeys[a] > dateKeys[b] ? -1 : (dateKeys[a] < dateKeys[b] ? 1 : 0);
    return listedAs[a] < listedAs[b] ? -1 : (listedAs[a] > listedAs[b] ? 1 : 0);
}

std::vector<int> RecordList::placedOrder(std::span<const int> records) const
{
    const std::optional<Order> order = sortedBy();
    if (!order)
        return {};
    // The rest stand in order; among equal rows a sort keeps the one that
    // stood first, so each row carries the place it stood at.
    std::vector<char> moving(rows.size(), 0);
    for (const int r : records)
        moving[size_t(r)] = 1;
    struct Placed
    {
        int record;
        int stoodAt;
    };
    std::vector<Placed> rest;
    std::vector<Placed> movers;
    rest.reserve(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        (moving[size_t(places[i])] ? movers : rest).push_back({places[i], int(i)});
    const auto before = [&](const Placed &a, const Placed &b) {
        const int c = compare(*order, size_t(a.record), size_t(b.record));
        return c < 0 || (c == 0 && a.stoodAt < b.stoodAt);
    };
    // Each mover's place among the rest, found by halves; movers bound for
    // one gap go there in order.
    std::vector<std::pair<size_t, Placed>> bound;
    bound.reserve(movers.size());
    for (const Placed &m : movers) {
        const auto gap = std::partition_point(rest.begin(), rest.end(), [&](const Placed &r) { return before(r, m); });
        bound.emplace_back(size_t(gap - rest.begin()), m);
    }
    std::sort(bound.begin(), bound.end(), [&](const auto &a, const auto &b) {
        return a.first < b.first || (a.first == b.first && before(a.second, b.second));
    });
    std::vector<int> merged;
    merged.reserve(places.size());
    auto next = bound.cbegin();
    for (size_t gap = 0; gap <= rest.size(); ++gap) {
        for (; next != bound.cend() && next->first == gap; ++next)
            merged.push_back(next->second.stoodAt);
        if (gap < rest.size())
            merged.push_back(rest[gap].stoodAt);
    }
    return merged;
}

std::vector<int> RecordList::rowsOfRecords(std::vector<int> records) const
{
    if (records.size() <= 4) {
        for (int &r : records)
            r = r < 0 ? -1 : rowOfRecord(r);
        return records;
    }
    const std::vector<int> &list = shownPlaces();
    std::vector<int> rowOf(rows.size(), -1);
    for (size_t row = 0; row < list.size(); ++row)
        rowOf[size_t(list[row])] = int(row);
    for (int &r : records)
        r = r < 0 ? -1 : rowOf[size_t(r)];
    return records;
}

int RecordList::rowOfRecord(int record) const
{
    const std::vector<int> &list = shownPlaces();
    const auto it = std::find(list.begin(), list.end(), record);
    return it == list.end() ? -1 : int(it - list.begin());
}

} // namespace journal
