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

} // namespace

void RecordList::assign(std::vector<Row> newRows)
{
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
    std::fill(keyStates.begin(), keyStates.end(), Unknown);
    return true;
}

bool RecordList::readable(size_t r) const
{
    if (keyStates[r] == Unknown)
        keyStates[r] = tryParseDateTime(rows[r].date, keySettings, keyYear, dateKeys[r]) ? Valid : Invalid;
    return keyStates[r] == Valid;
}

bool RecordList::dateReadable(int row) const
{
    return readable(size_t(recordAt(row)));
}

std::vector<int> RecordList::sortedOrder(Order order, const DateSettings &settings, int currentYear)
{
    return order == Order::ByDate ? dateOrder(settings, currentYear) : textOrder(order);
}

std::vector<int> RecordList::dateOrder(const DateSettings &settings, int currentYear)
{
    const size_t n = places.size();
    useDateSettings(settings, currentYear);
    // Dates are parsed in the order the records lie in memory.
    for (size_t r = 0; r < n; ++r) {
        if (r + kAhead < n && keyStates[r + kAhead] == Unknown)
            prefetch(rows[r + kAhead].date.constData(), 1, PrefetchFor::Reading);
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
            prefetch(text(r + kAhead).constData(), 1, PrefetchFor::Reading);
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

void RecordList::reorder(const std::vector<int> &sorted)
{
    std::vector<int> newPlaces(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        newPlaces[i] = places[size_t(sorted[i])];
    places = std::move(newPlaces);
    if (showsSome())
        collectShown();
}

} // namespace journal
