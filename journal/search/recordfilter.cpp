/*
 * Decides which records of a RecordList pass a RecordFilter's awareness and date parts, and counts
 * records per day and per awareness value for the calendar. A moment is a count of days from
 * kEpochDay with the time of day as its fraction, so flooring it and adding kEpochDay gives the
 * Julian day number that keys every day count here. verdicts() checks a whole list in one pass and
 * calls verdict() only for "on this day". CalendarTally is filled by recount(), then adjusted by
 * take() before a record changes and add() after.
 */
#include "recordfilter.h"

#include "encoding.h"

#include <algorithm>
#include <cmath>

namespace journal {

namespace {

// Moments count days from here, the time of day being the fraction.
constexpr qint64 kEpochDay = 2415019; // QDate(1899, 12, 30).toJulianDay()

bool sameDayOfYear(QDate day, QDate today)
{
    // Example: day 2020-02-29 against today 2023-02-28 gives true, since 2023 has no 29th; against
    // 2024-02-28 it gives false.
    if (day.month() != today.month())
        return false;
    if (day.day() == today.day())
        return true;
    // 29 February comes up on the 28th of the years that lack it.
    return today.month() == 2 && today.day() == 28 && day.day() == 29 && !QDate::isLeapYear(today.year());
}

} // namespace

QDate dayOfMoment(double moment)
{
    // floor, not truncation, so a negative moment goes to the earlier day: -0.25 gives kEpochDay -
    // 1, where a cast alone would give kEpochDay.
    return QDate::fromJulianDay(kEpochDay + qint64(std::floor(moment)));
}

double momentOfDay(QDate day)
{
    return double(day.toJulianDay() - kEpochDay);
}

// Awareness is checked before any date, so a record it holds back is Held even when undated;
// HeldUndated counts only records that a date part alone holds back.
RecordList::Narrowing RecordFilter::verdict(const QString &awarenessText, const double *moment) const
{
    if (!awareness.isEmpty() && !awareness.contains(awarenessText))
        return RecordList::Held;
    if (!hasDateCondition())
        return RecordList::Passing;
    if (!moment)
        return undatedShown ? RecordList::Passing : RecordList::HeldUndated;
    const QDate day = dayOfMoment(*moment);
    if ((!from.isNull() && day < from) || (!to.isNull() && day > to))
        return RecordList::Held;
    // The year of onThisDay and later years never pass; only earlier years on the same month and
    // day do.
    if (!onThisDay.isNull() && (day.year() >= onThisDay.year() || !sameDayOfYear(day, onThisDay)))
        return RecordList::Held;
    return RecordList::Passing;
}

std::vector<RecordList::Narrowing> RecordFilter::verdicts(const RecordList &list) const
{
    const auto &records = list.records();
    std::vector<RecordList::Narrowing> result(records.size());
    // Days compare as moments, which spares a calendar conversion per record
    // unless "on this day" needs the month and day.
    const double first = from.isNull() ? -HUGE_VAL : momentOfDay(from);
    // first and end make a half-open range: end is the first moment after the to day. Example: to
    // at moment 100 gives end 101, so 100.9 passes and 101.0 is held.
    const double end = to.isNull() ? HUGE_VAL : momentOfDay(to) + 1;
    const bool byAwareness = !awareness.isEmpty();
    const bool byDate = hasDateCondition();
    for (size_t r = 0; r < records.size(); ++r) {
        if (byAwareness && !awareness.contains(records[r].awareness)) {
            result[r] = RecordList::Held;
            continue;
        }
        if (!byDate) {
            result[r] = RecordList::Passing;
            continue;
        }
        double moment = 0;
        if (!list.momentOf(int(r), moment)) {
            result[r] = undatedShown ? RecordList::Passing : RecordList::HeldUndated;
            continue;
        }
        if (moment < first || moment >= end) {
            result[r] = RecordList::Held;
            continue;
        }
        // The moment has already passed the range; verdict() checks awareness and range again,
        // which pass, and adds the on-this-day test.
        result[r] = onThisDay.isNull() ? RecordList::Passing : verdict(records[r].awareness, &moment);
    }
    return result;
}

QHash<qint64, int> countDays(const RecordList &list)
{
    QHash<qint64, int> counts;
    const int n = list.totalSize();
    // At most 65,536 buckets up front, since many records share a day and a huge list needs far
    // fewer keys than records.
    counts.reserve(qMin(n, 1 << 16));
    for (int r = 0; r < n; ++r) {
        double moment = 0;
        // Undated records are left out; the key equals dayOfMoment(moment).toJulianDay() without
        // building a QDate.
        if (list.momentOf(r, moment))
            ++counts[kEpochDay + qint64(std::floor(moment))];
    }
    return counts;
}

QStringList awarenessValues(const RecordList &list)
{
    QSet<QString> seen;
    for (const auto &row : list.records())
        seen.insert(row.awareness);
    QStringList values(seen.begin(), seen.end());
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
        return encoding::compareCodePoints(a, b) < 0;
    });
    return values;
}

void CalendarTally::recount(const RecordList &list)
{
    dayCounts = countDays(list);
    awarenessCounts.clear();
    for (const auto &row : list.records())
        ++awarenessCounts[row.awareness];
    // Kept so that isStale() can tell when the list would now read its dates differently and every
    // count must be redone.
    settings = list.dateSettings();
    year = list.dateYear();
    counted = true;
}

bool CalendarTally::isStale(const RecordList &list) const
{
    return !counted || !(settings == list.dateSettings()) || year != list.dateYear();
}

void CalendarTally::forget()
{
    counted = false;
    dayCounts = {};
    awarenessCounts = {};
}

void CalendarTally::add(const RecordList &list, int record)
{
    count(list, record, 1);
}

void CalendarTally::take(const RecordList &list, int record)
{
    count(list, record, -1);
}

void CalendarTally::count(const RecordList &list, int record, int by)
{
    // Before the first recount() there is nothing to adjust; recount() will count every record.
    if (!counted)
        return;
    // A key whose count reaches zero is erased, so that days() and awarenessValues() hold no empty
    // entry. Example: a day counted 1, then take(): 1 - 1 = 0, and the key goes.
    const auto tally = [by](auto &counts, const auto &key) {
        const auto it = counts.find(key);
        if (it == counts.end())
            counts.insert(key, by);
        else if ((*it += by) == 0)
            counts.erase(it);
    };
    double moment = 0;
    // An undated record changes only the awareness count, as countDays() skips undated records.
    if (list.momentOf(record, moment))
        tally(dayCounts, kEpochDay + qint64(std::floor(moment)));
    tally(awarenessCounts, list.records()[size_t(record)].awareness);
}

QStringList CalendarTally::awarenessValues() const
{
    // Sorted as awarenessValues(list) sorts, so both give the same order for the same records.
    QStringList values = awarenessCounts.keys();
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
        return encoding::compareCodePoints(a, b) < 0;
    });
    return values;
}

} // namespace journal
