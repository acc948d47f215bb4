#include "journalstatistics.h"

#include "stamp.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// The order of the list by awareness: code points, not UTF-16 units, which
// put surrogate pairs below U+E000..U+FFFF.
int compareCodePoints(QStringView a, QStringView b)
{
    const auto fixup = [](char16_t u) -> char16_t {
        if (u >= 0xD800)
            return u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
        return u;
    };
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return fixup(x) < fixup(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool startsWithDigit(const QString &value)
{
    return !value.isEmpty() && value.front() >= u'0' && value.front() <= u'9';
}

int monthNumber(QDate day)
{
    return day.year() * 12 + day.month() - 1;
}

} // namespace

JournalStatistics computeStatistics(std::span<const StatisticsEntry> entries, QDate today)
{
    JournalStatistics s;
    s.total = int(entries.size());

    // Each distinct value once, then an index per record: the months below
    // need no second look-up of the text.
    QHash<QString, int> idOf;
    std::vector<QString> values;
    std::vector<int> counts;
    std::vector<int> idOfEntry(entries.size());
    std::vector<qint64> days;
    days.reserve(entries.size());
    const qint64 todayNumber = today.toJulianDay();
    for (size_t i = 0; i < entries.size(); ++i) {
        const StatisticsEntry &e = entries[i];
        auto it = idOf.constFind(e.awareness);
        if (it == idOf.constEnd()) {
            it = idOf.insert(e.awareness, int(values.size()));
            values.push_back(e.awareness);
            counts.push_back(0);
        }
        ++counts[size_t(*it)];
        idOfEntry[i] = *it;
        if (!e.day.isValid()) {
            ++s.undated;
            continue;
        }
        const qint64 day = e.day.toJulianDay();
        days.push_back(day);
        if (day <= todayNumber && day > todayNumber - 30)
            ++s.lastThirtyDays;
    }

    std::vector<int> byAwareness(values.size());
    std::iota(byAwareness.begin(), byAwareness.end(), 0);
    std::sort(byAwareness.begin(), byAwareness.end(),
              [&](int a, int b) { return compareCodePoints(values[size_t(a)], values[size_t(b)]) > 0; });
    s.awareness.reserve(values.size());
    for (const int id : byAwareness)
        s.awareness.push_back({values[size_t(id)], counts[size_t(id)]});

    // The stacks, in the same order: a value with a leading digit stands for
    // itself, the others share one stack, which takes the place of the first
    // of them; "?" is a record without a value.
    std::vector<int> digitIds;
    for (const int id : byAwareness) {
        if (startsWithDigit(values[size_t(id)]))
            digitIds.push_back(id);
    }
    if (digitIds.size() > size_t(kMaxValueStacks)) {
        std::vector<int> kept = digitIds;
        std::stable_sort(kept.begin(), kept.end(),
                         [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
        kept.resize(size_t(kMaxValueStacks));
        std::erase_if(digitIds, [&](int id) { return std::find(kept.begin(), kept.end(), id) == kept.end(); });
    }
    std::vector<int> stackOf(values.size(), -1);
    int otherStack = -1;
    for (const int id : byAwareness) {
        const QString &value = values[size_t(id)];
        if (value == kNoAwareness) {
            stackOf[size_t(id)] = int(s.stacks.size());
            s.stacks.push_back({AwarenessStack::Kind::None, {}, {}});
        } else if (std::find(digitIds.begin(), digitIds.end(), id) != digitIds.end()) {
            stackOf[size_t(id)] = int(s.stacks.size());
            s.stacks.push_back({AwarenessStack::Kind::Value, value, {}});
        } else {
            if (otherStack < 0) {
                otherStack = int(s.stacks.size());
                s.stacks.push_back({AwarenessStack::Kind::Other, {}, {}});
            }
            stackOf[size_t(id)] = otherStack;
        }
    }

    if (days.empty()) {
        s.stacks.clear();
        return s;
    }

    const auto [lowest, highest] = std::minmax_element(days.begin(), days.end());
    s.first = QDate::fromJulianDay(*lowest);
    s.last = QDate::fromJulianDay(*highest);
    s.firstMonth = QDate(s.first.year(), s.first.month(), 1);
    const int firstMonthNumber = monthNumber(s.first);
    s.months = monthNumber(s.last) - firstMonthNumber + 1;

    // A stack only for what a dated record holds.
    std::vector<bool> dated(s.stacks.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].day.isValid())
            dated[size_t(stackOf[size_t(idOfEntry[i])])] = true;
    }
    std::vector<int> newIndex(s.stacks.size(), -1);
    std::vector<AwarenessStack> kept;
    for (size_t k = 0; k < s.stacks.size(); ++k) {
        if (!dated[k])
            continue;
        newIndex[k] = int(kept.size());
        kept.push_back(std::move(s.stacks[k]));
        kept.back().perMonth.assign(size_t(s.months), 0);
    }
    s.stacks = std::move(kept);
    for (size_t i = 0; i < entries.size(); ++i) {
        const QDate day = entries[i].day;
        if (!day.isValid())
            continue;
        const int stack = newIndex[size_t(stackOf[size_t(idOfEntry[i])])];
        ++s.stacks[size_t(stack)].perMonth[size_t(monthNumber(day) - firstMonthNumber)];
    }

    std::sort(days.begin(), days.end());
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
    while (has(end)) {
        ++s.currentRun;
        --end;
    }
    return s;
}

JournalStatistics computeStatistics(std::span<const store::ListedRecord> rows, const DateSettings &settings,
                                    QDate today)
{
    std::vector<StatisticsEntry> entries;
    entries.reserve(rows.size());
    for (const store::ListedRecord &row : rows) {
        double moment = 0;
        QDate day;
        if (tryParseDateTime(row.date, settings, today.year(), moment))
            day = stamp::toDateTime(moment).date();
        entries.push_back({row.awareness, day});
    }
    return computeStatistics(entries, today);
}
