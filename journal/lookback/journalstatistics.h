#pragma once

#include "datetext.h"
#include "listing.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

// One record as the statistics see it: its awareness text and the day its
// date text names, invalid when the date text cannot be read.
struct StatisticsEntry
{
    QString awareness;
    QDate day;
};

// One part of every month's bar: the records of the awareness values that
// begin with one number ("1 - Обычный сон", "1 - Обычный сон, с полётом"),
// of all values that do not begin with a digit, or of records without a
// value.
struct AwarenessStack
{
    enum class Kind { Value, Other, None };
    Kind kind = Kind::Value;
    QString value; // for Kind::Value: its values, in the list's order, joined by "; "
    std::vector<int> perMonth;
    QStringList values = {}; // for Kind::Value
};

struct AwarenessCount
{
    QString value;
    int count = 0;
};

struct JournalStatistics
{
    int total = 0;
    // Records whose date text cannot be read: counted here, left out of
    // everything that needs a day.
    int undated = 0;
    QDate first;
    QDate last;
    // Today and the 29 days before it.
    int lastThirtyDays = 0;
    // Every value the records hold, in the order of the list by awareness.
    std::vector<AwarenessCount> awareness;
    // Runs of consecutive days with at least one record. The current run
    // ends today, or yesterday while today has no record yet.
    int longestRun = 0;
    int currentRun = 0;
    // The first day of the first month with a record; the months run from
    // there to the month of the last record, those without records included.
    QDate firstMonth;
    int months = 0;
    // In the order of the list by awareness, the first on top.
    std::vector<AwarenessStack> stacks;
};

// The chart's bars: the months grouped into periods of one month, a year or a
// decade, the fewest months that keep the bars to a given number. Periods
// begin on a whole year or decade, so that a bar is a calendar year or
// decade.
struct MonthPeriods
{
    int periodMonths = 1;
    // Months of the first period before the statistics' first month.
    int offset = 0;
    int count = 0;
    // The first day of the first period (the statistics' first month when
    // there is none).
    QDate firstMonth;

    // The stack's records in each period.
    std::vector<int> perPeriod(const AwarenessStack &stack) const;
};

namespace journalstatistics {

MonthPeriods groupMonths(const JournalStatistics &statistics, int maxBars);

// The months from year 0 on: the difference of two is the months between them.
int monthNumber(QDate day);

// More numbers than this that values begin with would make a chart nobody
// can read: the values of the rarest join the values without a digit.
inline constexpr int kMaxValueStacks = 20;

// The "?" that a record without an awareness value lists with.
inline const QString kNoAwareness = QStringLiteral("?");

// Pure: computed from the rows in memory, no file is read.
JournalStatistics computeStatistics(std::span<const StatisticsEntry> entries, QDate today);

// The statistics of the list's rows, each date text read as the order by date
// reads it, under the user's settings.
JournalStatistics computeStatistics(std::span<const store::ListedRecord> rows, const DateSettings &settings,
                                    QDate today);

} // namespace journalstatistics
