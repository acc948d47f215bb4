#pragma once

#include "recordlist.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace journal {

// The calendar day of a moment, and the first moment of a day.
QDate dayOfMoment(double moment);
double momentOfDay(QDate day);

// What the list is narrowed to besides the search line: a range of days,
// the days of "on this day", a set of awareness values. A record shows when
// it passes every part that is set. Dates are compared as the list reads
// them; a record whose date cannot be read is held back by a date part only
// while undatedShown is false, and then is told apart, so that the user can
// be told how many there are.
struct RecordFilter
{
    // Both days included; either may be null, for a range open on that side.
    QDate from;
    QDate to;
    // Today, for the records dated on its day and month in earlier years.
    // On 28 February of a year without a 29th, the records of 29 February
    // count too, so that they come up once a year.
    QDate onThisDay;
    // Empty: any value.
    QSet<QString> awareness;
    bool undatedShown = false;

    bool hasDates() const { return !from.isNull() || !to.isNull(); }
    bool hasDateCondition() const { return hasDates() || !onThisDay.isNull(); }
    bool isActive() const { return hasDateCondition() || !awareness.isEmpty(); }

    // The verdict on one record; moment is null when its date cannot be read.
    RecordList::Narrowing verdict(const QString &awarenessText, const double *moment) const;
    // The verdicts on every record of the list, by record number.
    std::vector<RecordList::Narrowing> verdicts(const RecordList &list) const;
};

// The number of records on each day, by the day's Julian day number: one
// pass over the keys the list holds, no file read.
QHash<qint64, int> countDays(const RecordList &list);

// The awareness values the records hold, each once, in code point order.
QStringList awarenessValues(const RecordList &list);

// The calendar's numbers (records per day, the awareness values held) kept
// up to date record by record: a record is taken out before it changes or
// goes and counted again once it has changed or come, so that a sync tool's
// burst costs what it brings, not a pass over 100,000 records each time.
// Counted as countDays() and awarenessValues() count.
class CalendarTally
{
public:
    // Counts every record anew.
    void recount(const RecordList &list);
    // Whether recount() is due: never counted, or the list reads its dates
    // under other settings than when it was.
    bool isStale(const RecordList &list) const;
    void forget();

    // By record number, as the list holds the record now.
    void add(const RecordList &list, int record);
    void take(const RecordList &list, int record);

    const QHash<qint64, int> &days() const { return dayCounts; }
    QStringList awarenessValues() const;

private:
    void count(const RecordList &list, int record, int by);

    bool counted = false;
    DateSettings settings;
    int year = 0;
    QHash<qint64, int> dayCounts;
    QHash<QString, int> awarenessCounts;
};

} // namespace journal
