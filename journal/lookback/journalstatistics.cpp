/*
 * Computes the journal's statistics from each record's awareness text and day. computeStatistics
 * indexes the distinct values once, counts undated records and the last thirty days, orders the
 * values as the list by awareness does and groups them into stacks. Only when some record has a
 * day does it set the date range and months, fill each stack's monthly counts and count the runs
 * of days. The ListedRecord overload parses the date texts into days and hands the entries on.
 * groupMonths and MonthPeriods::perPeriod fold the monthly counts into the chart's bars.
 */
#include "journalstatistics.h"

#include "encoding.h"
#include "stamp.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

bool startsWithDigit(const QString &value)
{
    // Only ASCII digits count, the same test leadingNumber() uses.
    return !value.isEmpty() && value.front() >= u'0' && value.front() <= u'9';
}

} // namespace

int journalstatistics::monthNumber(QDate day)
{
    // March 2024 is 2024 * 12 + 2 = 24290 and December 2023 is 24287, so they are three months
    // apart.
    return day.year() * 12 + day.month() - 1;
}

MonthPeriods journalstatistics::groupMonths(const JournalStatistics &statistics, int maxBars)
{
    MonthPeriods bars;
    bars.firstMonth = statistics.firstMonth;
    // The period grows through 1, 12, 120 and 1200 months until the bars fit: 150 months with
    // maxBars 60 give 150 one-month bars, then (150 + 11) / 12 = 13 yearly ones.
    while ((statistics.months + bars.periodMonths - 1) / bars.periodMonths > maxBars)
        bars.periodMonths *= bars.periodMonths == 1 ? 12 : 10;
    const int firstNumber = bars.firstMonth.isValid() ? journalstatistics::monthNumber(bars.firstMonth) : 0;
    // A month number modulo 12 is its month index, and modulo 120 it also counts the years since
    // one ending in 0, so periods begin in January of a year or decade. March 2023 gives 24278 %
    // 12 = 2, and 13 months then make (2 + 13 + 11) / 12 = 2 bars.
    bars.offset = firstNumber % bars.periodMonths;
    bars.count = statistics.months == 0 ? 0 : (bars.offset + statistics.months + bars.periodMonths - 1) / bars.periodMonths;
    if (bars.count > 0 && bars.offset != 0)
        bars.firstMonth = bars.firstMonth.addMonths(-bars.offset);
    return bars;
}

std::vector<int> MonthPeriods::perPeriod(const AwarenessStack &stack) const
{
    std::vector<int> counts(size_t(count), 0);
    // Month m of the statistics is month m + offset of the first period: with offset 2 and yearly
    // bars, m = 10 falls in bar (10 + 2) / 12 = 1, the second.
    for (size_t m = 0; m < stack.perMonth.size(); ++m)
        counts[(m + size_t(offset)) / size_t(periodMonths)] += stack.perMonth[m];
    return counts;
}

namespace {

// Each distinct awareness value once, and an index per record into them: the
// months need no second look-up of the text.
struct ValueIndex
{
    // Distinct values in the order they are first met; a value's id is its position here.
    std::vector<QString> values;
    std::vector<int> counts;
    // For each entry, in the entries' order, the id of its value; equal texts share one id.
    std::vector<int> idOfEntry;
};

ValueIndex indexValues(std::span<const StatisticsEntry> entries)
{
    ValueIndex index;
    QHash<QString, int> idOf;
    index.idOfEntry.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        auto it = idOf.constFind(entries[i].awareness);
        if (it == idOf.constEnd()) {
            it = idOf.insert(entries[i].awareness, int(index.values.size()));
            index.values.push_back(entries[i].awareness);
            index.counts.push_back(0);
        }
        ++index.counts[size_t(*it)];
        index.idOfEntry[i] = *it;
    }
    return index;
}

// The days of the dated records; the undated and the last thirty days counted.
std::vector<qint64> countDays(std::span<const StatisticsEntry> entries, qint64 todayNumber, JournalStatistics &s)
{
    std::vector<qint64> days;
    days.reserve(entries.size());
    for (const StatisticsEntry &e : entries) {
        if (!e.day.isValid()) {
            ++s.undated;
            continue;
        }
        const qint64 day = e.day.toJulianDay();
        days.push_back(day);
        // Today and the 29 days before it: a day after today is not counted, and one 30 days back
        // falls out.
        if (day <= todayNumber && day > todayNumber - 30)
            ++s.lastThirtyDays;
    }
    return days;
}

// The value ids in the order of the list by awareness.
std::vector<int> awarenessOrder(const ValueIndex &index)
{
    std::vector<int> byAwareness(index.values.size());
    std::iota(byAwareness.begin(), byAwareness.end(), 0);
    // A value that compares greater comes first, so the order runs from the largest by code points
    // down.
    std::sort(byAwareness.begin(), byAwareness.end(), [&](int a, int b) {
        // The order of the list by awareness: code points, not UTF-16 units.
        return encoding::compareCodePoints(index.values[size_t(a)], index.values[size_t(b)]) > 0;
    });
    return byAwareness;
}

// The number a value begins with, which names its group.
QStringView leadingNumber(const QString &value)
{
    // The view points into the value, so it lives only as long as index.values does: "12 - x"
    // gives "12", and a value without a leading digit gives an empty view.
    qsizetype n = 0;
    while (n < value.size() && value.at(n) >= u'0' && value.at(n) <= u'9')
        ++n;
    return QStringView(value).first(n);
}

// The leading numbers that get a stack of their own: the most frequent
// journalstatistics::kMaxValueStacks, in the order they come in the list.
std::vector<QStringView> stackedNumbers(const ValueIndex &index, const std::vector<int> &byAwareness)
{
    // Each number's records, numbers in the order they come.
    std::vector<QStringView> numbers;
    std::vector<int> numberCounts;
    for (const int id : byAwareness) {
        const QString &value = index.values[size_t(id)];
        if (!startsWithDigit(value))
            continue;
        const QStringView number = leadingNumber(value);
        // Numbers are compared as text, so "1" and "01" make two groups.
        const auto at = std::find(numbers.begin(), numbers.end(), number);
        if (at == numbers.end()) {
            numbers.push_back(number);
            numberCounts.push_back(index.counts[size_t(id)]);
        } else {
            numberCounts[size_t(at - numbers.begin())] += index.counts[size_t(id)];
        }
    }
    std::vector<QStringView> kept = numbers;
    if (numbers.size() > size_t(journalstatistics::kMaxValueStacks)) {
        std::vector<size_t> byCount(numbers.size());
        std::iota(byCount.begin(), byCount.end(), size_t(0));
        // Stable, so among numbers with equal counts the one earlier in the list is kept.
        std::stable_sort(byCount.begin(), byCount.end(),
                         [&](size_t a, size_t b) { return numberCounts[a] > numberCounts[b]; });
        byCount.resize(size_t(journalstatistics::kMaxValueStacks));
        // Only the numbers outside the most frequent are removed, so kept stays in the list's
        // order.
        std::erase_if(kept, [&](QStringView number) {
            const size_t i = size_t(std::find(numbers.begin(), numbers.end(), number) - numbers.begin());
            return std::find(byCount.begin(), byCount.end(), i) == byCount.end();
        });
    }
    return kept;
}

// The stacks, in the list's order: the values with one leading number share
// a stack (the most frequent journalstatistics::kMaxValueStacks numbers), which takes the place
// of the first of them; the values without one share one stack too; "?" is a
// record without a value. Returns each value's stack.
std::vector<int> makeStacks(const ValueIndex &index, const std::vector<int> &byAwareness,
                            std::vector<AwarenessStack> &stacks)
{
    const std::vector<QStringView> kept = stackedNumbers(index, byAwareness);
    std::vector<int> stackOf(index.values.size(), -1);
    std::vector<int> stackOfNumber(kept.size(), -1);
    int otherStack = -1;
    for (const int id : byAwareness) {
        const QString &value = index.values[size_t(id)];
        const auto number = startsWithDigit(value) ? std::find(kept.begin(), kept.end(), leadingNumber(value))
                                                   : kept.end();
        // The "?" check comes first: that value gets a None stack of its own, at its place in the
        // list, and never the Other stack.
        if (value == journalstatistics::kNoAwareness) {
            stackOf[size_t(id)] = int(stacks.size());
            stacks.push_back({AwarenessStack::Kind::None, {}, {}});
        } else if (number != kept.end()) {
            // The first value with a kept number opens its stack at that place, and later values
            // with the same number join it; a number that was not kept falls to the Other stack.
            int &stack = stackOfNumber[size_t(number - kept.begin())];
            if (stack < 0) {
                stack = int(stacks.size());
                stacks.push_back({AwarenessStack::Kind::Value, {}, {}});
            }
            stacks[size_t(stack)].values.append(value);
            stackOf[size_t(id)] = stack;
        } else {
            if (otherStack < 0) {
                otherStack = int(stacks.size());
                stacks.push_back({AwarenessStack::Kind::Other, {}, {}});
            }
            stackOf[size_t(id)] = otherStack;
        }
    }
    // Only Value stacks collect values, so the value of the others stays empty.
    for (AwarenessStack &stack : stacks)
        stack.value = stack.values.join(QStringLiteral("; "));
    return stackOf;
}

// Keeps a stack only for what a dated record holds, and counts each kept
// stack's records per month from s.first on.
void countMonths(std::span<const StatisticsEntry> entries, const ValueIndex &index, const std::vector<int> &stackOf,
                 JournalStatistics &s)
{
    const int firstMonthNumber = journalstatistics::monthNumber(s.first);
    // A stack whose records are all undated is dropped, since it has no month to count in.
    std::vector<bool> dated(s.stacks.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].day.isValid())
            dated[size_t(stackOf[size_t(index.idOfEntry[i])])] = true;
    }
    std::vector<int> newIndex(s.stacks.size(), -1);
    std::vector<AwarenessStack> kept;
    for (size_t k = 0; k < s.stacks.size(); ++k) {
        if (!dated[k])
            continue;
        // newIndex maps old stack positions to kept ones, because stackOf still holds the old
        // ones.
        newIndex[k] = int(kept.size());
        kept.push_back(std::move(s.stacks[k]));
        kept.back().perMonth.assign(size_t(s.months), 0);
    }
    s.stacks = std::move(kept);
    for (size_t i = 0; i < entries.size(); ++i) {
        const QDate day = entries[i].day;
        if (!day.isValid())
            continue;
        const int stack = newIndex[size_t(stackOf[size_t(index.idOfEntry[i])])];
        // s.first is the earliest dated day and s.months reaches the last, so the index runs from
        // 0 to s.months - 1; computeStatistics sets both before this is called.
        ++s.stacks[size_t(stack)].perMonth[size_t(journalstatistics::monthNumber(day) - firstMonthNumber)];
    }
}

void countRuns(std::vector<qint64> days, qint64 todayNumber, JournalStatistics &s)
{
    std::sort(days.begin(), days.end());
    // Several records on one day count as one day: 10, 11, 11, 12, 14 becomes 10, 11, 12, 14, with
    // runs 1, 2, 3, 1 and a longest of 3.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    int run = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        run = (i > 0 && days[i] == days[i - 1] + 1) ? run + 1 : 1;
        s.longestRun = std::max(s.longestRun, run);
    }
    // The night is not over until the day is: a run that reached yesterday
    // still counts.
    const auto has = [&](qint64 day) { return std::binary_search(days.begin(), days.end(), day); };
    qint64 end = has(todayNumber) ? todayNumber : todayNumber - 1;
    // Counts back one day at a time: with today 100 and days 97, 98 and 99, the run starts at 99
    // and is 3; days after today never count.
    while (has(end)) {
        ++s.currentRun;
        --end;
    }
}

} // namespace

JournalStatistics journalstatistics::computeStatistics(std::span<const StatisticsEntry> entries, QDate today)
{
    JournalStatistics s;
    s.total = int(entries.size());
    const qint64 todayNumber = today.toJulianDay();
    const ValueIndex index = indexValues(entries);
    std::vector<qint64> days = countDays(entries, todayNumber, s);

    const std::vector<int> byAwareness = awarenessOrder(index);
    s.awareness.reserve(index.values.size());
    for (const int id : byAwareness)
        s.awareness.push_back({index.values[size_t(id)], index.counts[size_t(id)]});
    const std::vector<int> stackOf = makeStacks(index, byAwareness, s.stacks);

    // Without a dated record there are no months, so the stacks are emptied and first, last and
    // months stay unset, while the awareness list is kept.
    if (days.empty()) {
        s.stacks.clear();
        return s;
    }
    const auto [lowest, highest] = std::minmax_element(days.begin(), days.end());
    s.first = QDate::fromJulianDay(*lowest);
    s.last = QDate::fromJulianDay(*highest);
    s.firstMonth = QDate(s.first.year(), s.first.month(), 1);
    s.months = journalstatistics::monthNumber(s.last) - journalstatistics::monthNumber(s.first) + 1;
    countMonths(entries, index, stackOf, s);
    countRuns(std::move(days), todayNumber, s);
    return s;
}

JournalStatistics journalstatistics::computeStatistics(std::span<const store::ListedRecord> rows, const DateSettings &settings,
                                    QDate today)
{
    std::vector<StatisticsEntry> entries;
    entries.reserve(rows.size());
    for (const store::ListedRecord &row : rows) {
        double moment = 0;
        QDate day;
        // A date text the parser cannot read leaves day invalid, and the record then counts as
        // undated.
        if (datetext::tryParseDateTime(row.date, settings, today.year(), moment))
            day = stamp::toDateTime(moment).date();
        entries.push_back({row.awareness, day});
    }
    return journalstatistics::computeStatistics(entries, today);
}
