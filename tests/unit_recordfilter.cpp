// The filters beside the search: the verdict on one record for each kind of
// filter, and the list's narrowing over what the search shows, which must
// survive the list's own changes (a record added, removed, a sort).

#include "recordfilter.h"
#include "recordlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using journal::RecordFilter;
using journal::RecordList;
using Row = RecordList::Row;

// Builds a row whose title is the number n and whose files are named after n under "/Data/", so
// the titles read back by titles() tell which record stands where; the field order matches
// setFields' {title, awareness, date}.
Row row(int n, const QString &awareness, const QString &date)
{
    return {{QString::number(n), awareness, date}, RecordFiles(QStringLiteral("/Data/"), QByteArray::number(n) + ".ini")};
}

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

// One row of the verdict table; name becomes the test's name through the lambda given to
// INSTANTIATE_TEST_SUITE_P, so each must be unique and a valid gtest name.
struct VerdictCase
{
    const char *name;
    RecordFilter filter;
    const char *awareness;
    const char *date; // in the default settings' form, or unreadable
    RecordList::Narrowing expected;
};

// A default QDate left as either bound leaves that side open: OpenRangeFrom passes 2099 and
// OpenRangeTo passes 1900.
RecordFilter range(QDate from, QDate to)
{
    RecordFilter f;
    f.from = from;
    f.to = to;
    return f;
}

RecordFilter onThisDay(QDate today)
{
    RecordFilter f;
    f.onThisDay = today;
    return f;
}

// Starts from range() so one case can combine an awareness set with date bounds; with both bounds
// left default there is no date filter, and UnreadableWithoutDateFilter expects "?" to pass.
RecordFilter awareness(std::initializer_list<QString> values, QDate from = {}, QDate to = {})
{
    RecordFilter f = range(from, to);
    f.awareness = QSet<QString>(values);
    return f;
}

// Takes the filter by value and returns the changed copy, so it can wrap the result of any other
// builder.
RecordFilter undatedShown(RecordFilter f)
{
    f.undatedShown = true;
    return f;
}

class Verdicts : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(Verdicts, AsTheFilterSays)
{
    // Asks for the verdict through a one-row list, so the date is the one the list read under
    // default settings with 2024 passed, not the raw text; at(0) is that single record's verdict.
    const VerdictCase &c = GetParam();
    // Through the list, as the window asks: the date read as it sorts.
    RecordList list;
    list.assign({row(0, QString::fromUtf8(c.awareness), QString::fromUtf8(c.date))});
    list.useDateSettings(DateSettings(), 2024);
    EXPECT_EQ(c.filter.verdicts(list).at(0), c.expected);
}

// Both range bounds take whole days: for 5 to 5 March, 23:59:59 on the 5th passes and the 6th is
// held. An unreadable or empty date under a date filter is HeldUndated, passes once undatedShown
// is set, and is plain Held when its awareness already fails. Awareness matches the whole text, so
// "3" holds "3 - Ясно". On this day takes the same day in earlier years only; on 28 February of a
// common year it also takes 29 February, but not in a leap year, where 29 February has its own
// day.
const VerdictCase kVerdicts[] = {
    {"DayAtItsLastSecond", range(day(2024, 3, 5), day(2024, 3, 5)), "1", "2024-03-05 23:59:59", RecordList::Passing},
    {"DayAfterIt", range(day(2024, 3, 5), day(2024, 3, 5)), "1", "2024-03-06", RecordList::Held},
    {"DayBeforeIt", range(day(2024, 3, 5), day(2024, 3, 5)), "1", "2024-03-04 23:59", RecordList::Held},
    {"MonthFirstDay", range(day(2024, 2, 1), day(2024, 2, 29)), "1", "2024-02-01", RecordList::Passing},
    {"MonthLeapDay", range(day(2024, 2, 1), day(2024, 2, 29)), "1", "2024-02-29 12:00", RecordList::Passing},
    {"MonthNextOne", range(day(2024, 2, 1), day(2024, 2, 29)), "1", "2024-03-01", RecordList::Held},
    {"RangeOverYearEndOldYear", range(day(2023, 12, 20), day(2024, 1, 10)), "1", "2023-12-31 22:00", RecordList::Passing},
    {"RangeOverYearEndNewYear", range(day(2023, 12, 20), day(2024, 1, 10)), "1", "2024-01-10", RecordList::Passing},
    {"RangeOverYearEndAfter", range(day(2023, 12, 20), day(2024, 1, 10)), "1", "2024-01-11", RecordList::Held},
    {"OpenRangeFrom", range(day(2023, 12, 20), {}), "1", "2099-01-01", RecordList::Passing},
    {"OpenRangeTo", range({}, day(2023, 12, 20)), "1", "1900-01-01", RecordList::Passing},
    {"DayBefore1900", range(day(1899, 12, 29), day(1899, 12, 29)), "1", "1899-12-29 18:00", RecordList::Passing},
    {"UnreadableHeldApart", range(day(2024, 1, 1), day(2024, 12, 31)), "1", "вчера", RecordList::HeldUndated},
    {"EmptyDateHeldApart", onThisDay(day(2025, 3, 1)), "1", "", RecordList::HeldUndated},
    {"UnreadableShownWhenAsked", undatedShown(range(day(2024, 1, 1), {})), "1", "вчера", RecordList::Passing},
    {"UnreadableNotOfAwareness", awareness({QStringLiteral("2")}, day(2024, 1, 1)), "1", "?", RecordList::Held},
    {"UnreadableWithoutDateFilter", awareness({QStringLiteral("1")}), "1", "?", RecordList::Passing},
    {"AwarenessInSet", awareness({QStringLiteral("1"), QStringLiteral("3 - Ясно")}), "3 - Ясно", "2024-01-01",
     RecordList::Passing},
    {"AwarenessByWholeText", awareness({QStringLiteral("3")}), "3 - Ясно", "2024-01-01", RecordList::Held},
    {"AwarenessAndRangeBoth", awareness({QStringLiteral("1")}, day(2024, 1, 1), day(2024, 1, 1)), "1", "2024-01-02",
     RecordList::Held},
    {"OnThisDayEarlierYear", onThisDay(day(2025, 3, 1)), "1", "2019-03-01 04:00", RecordList::Passing},
    {"OnThisDaySameYear", onThisDay(day(2025, 3, 1)), "1", "2025-03-01", RecordList::Held},
    {"OnThisDayLaterYear", onThisDay(day(2025, 3, 1)), "1", "2026-03-01", RecordList::Held},
    {"OnThisDayOtherDay", onThisDay(day(2025, 3, 1)), "1", "2019-03-02", RecordList::Held},
    {"LeapDayOn28thOfCommonYear", onThisDay(day(2025, 2, 28)), "1", "2024-02-29", RecordList::Passing},
    {"The28thOn28thOfCommonYear", onThisDay(day(2025, 2, 28)), "1", "2023-02-28", RecordList::Passing},
    {"LeapDayOn28thOfLeapYear", onThisDay(day(2028, 2, 28)), "1", "2024-02-29", RecordList::Held},
    {"LeapDayOnLeapDay", onThisDay(day(2028, 2, 29)), "1", "2024-02-29", RecordList::Passing},
    {"The28thOnLeapDay", onThisDay(day(2028, 2, 29)), "1", "2024-02-28", RecordList::Held},
    {"MarchFirstOnLeapDay", onThisDay(day(2028, 2, 29)), "1", "2025-03-01", RecordList::Held},
};

INSTANTIATE_TEST_SUITE_P(RecordFilter, Verdicts, ::testing::ValuesIn(kVerdicts),
                         [](const auto &info) { return std::string(info.param.name); });

// Only the rows the list shows: after widen() size() is 6 again, so size() and at() follow the
// search and the narrowing.
std::vector<QString> titles(const RecordList &list)
{
    std::vector<QString> result;
    for (int r = 0; r < list.size(); ++r)
        result.push_back(list.at(r).title);
    return result;
}

std::vector<QString> names(std::initializer_list<const char *> list)
{
    std::vector<QString> result;
    for (const char *n : list)
        result.push_back(QString::fromLatin1(n));
    return result;
}

// Records 0..5: dates of 2024 newest last, 4 and 5 unreadable.
RecordList journalOfSix()
{
    // Record 4's date is "?" and record 5's is empty, so both are unreadable.
    RecordList list;
    list.assign({row(0, QStringLiteral("1"), QStringLiteral("2024-01-01")),
                 row(1, QStringLiteral("2"), QStringLiteral("2024-01-02")),
                 row(2, QStringLiteral("1"), QStringLiteral("2024-01-03")),
                 row(3, QStringLiteral("2"), QStringLiteral("2024-01-04")),
                 row(4, QStringLiteral("1"), QStringLiteral("?")), row(5, QStringLiteral("2"), QString())});
    list.useDateSettings(DateSettings(), 2024);
    return list;
}

TEST(Narrowing, ShowsWhatTheSearchAndTheFilterBothPass)
{
    RecordList list = journalOfSix();
    // Record numbers the search found; 0 and 4 are left out.
    const std::vector<int> found{1, 2, 3, 5};
    list.showOnly(found);
    // Of the four found, 1 and 2 fall in 2 to 3 January, 3 (4 January) is held by its date, and 5
    // has no date; 4 is held too.
    list.narrow(range(day(2024, 1, 2), day(2024, 1, 3)).verdicts(list));
    EXPECT_EQ(titles(list), names({"1", "2"}));
    // Only those the search would show are counted as held for the date.
    EXPECT_EQ(list.heldUndated(), 1);
    list.showAll();
    EXPECT_EQ(titles(list), names({"1", "2"}));
    // With the search gone the narrowing still shows 1 and 2, and both 4 and 5 now count as
    // undated.
    EXPECT_EQ(list.heldUndated(), 2);
    list.widen();
    EXPECT_FALSE(list.isNarrowed());
    EXPECT_EQ(list.size(), 6);
    list.showOnly(found);
    EXPECT_EQ(titles(list), names({"1", "2", "3", "5"}));
}

TEST(Narrowing, FollowsTheListsChanges)
{
    RecordList list = journalOfSix();
    RecordFilter filter;
    filter.awareness = {QStringLiteral("1")};
    // Awareness "1" passes 0, 2 and 4; 4 passes with "?" as its date because this filter sets no
    // dates.
    list.narrow(filter.verdicts(list));
    EXPECT_EQ(titles(list), names({"0", "2", "4"}));
    // A sort keeps the narrowing, in the new order.
    list.reorder(list.sortedOrder(journal::Order::ByDate, DateSettings(), 2024));
    // Newest first: 2 (3 January), then 0 (1 January), then 4, whose date cannot be read, last.
    EXPECT_EQ(titles(list), names({"2", "0", "4"}));
    // A record the user adds is shown; removing one moves the last record
    // into its place with its verdict.
    list.append(row(6, QStringLiteral("2"), QStringLiteral("2024-05-05")));
    // Record 6 has awareness "2", which the filter would hold, yet it is shown because the user
    // added it.
    EXPECT_EQ(titles(list), names({"2", "0", "4", "6"}));
    list.remove(1);
    EXPECT_EQ(titles(list), names({"2", "4", "6"}));
    list.reorder(list.sortedOrder(journal::Order::ByDate, DateSettings(), 2024));
    // After the second sort 6 (5 May 2024) comes first, 4 still last.
    EXPECT_EQ(titles(list), names({"6", "2", "4"}));
    // A list read anew is not narrowed.
    list.assign({row(7, QStringLiteral("2"), QString())});
    // assign() drops the narrowing along with the old rows.
    EXPECT_FALSE(list.isNarrowed());
    EXPECT_EQ(list.size(), 1);
}

TEST(DayCounts, CountEachReadableDateOnItsDay)
{
    RecordList list;
    list.assign({row(0, QStringLiteral("1"), QStringLiteral("2024-01-01")),
                 row(1, QStringLiteral("1"), QStringLiteral("2024-01-01 23:59:59")),
                 row(2, QStringLiteral("1"), QStringLiteral("2023-12-31 23:59:59")),
                 row(3, QStringLiteral("1"), QStringLiteral("1899-12-29 12:00")), row(4, QStringLiteral("1"), QString())});
    list.useDateSettings(DateSettings(), 2024);
    // Keys are Julian day numbers, as the lookups below use them.
    const QHash<qint64, int> counts = journal::countDays(list);
    EXPECT_EQ(counts.size(), 3);
    EXPECT_EQ(counts.value(day(2024, 1, 1).toJulianDay()), 2);
    EXPECT_EQ(counts.value(day(2023, 12, 31).toJulianDay()), 1);
    EXPECT_EQ(counts.value(day(1899, 12, 29).toJulianDay()), 1);
}

// The tally kept record by record against one counted anew, after each of a
// run of changes of every kind, on the same days and values.
TEST(DayCounts, TallyFollowsEachChangeAsACountAnew)
{
    RecordList list;
    list.assign({row(0, QStringLiteral("1"), QStringLiteral("2024-01-01")),
                 row(1, QStringLiteral("2"), QStringLiteral("2024-01-01 10:00")),
                 row(2, QStringLiteral("1"), QStringLiteral("2024-01-02")), row(3, QStringLiteral("3"), QString())});
    list.useDateSettings(DateSettings(), 2024);
    journal::CalendarTally tally;
    // A tally that has never counted is stale.
    EXPECT_TRUE(tally.isStale(list));
    tally.recount(list);
    // After each step the tally kept by take/add must equal a fresh countDays and awarenessValues;
    // step names the failing step in the message.
    const auto same = [&](const char *step) {
        EXPECT_FALSE(tally.isStale(list)) << step;
        EXPECT_EQ(tally.days(), journal::countDays(list)) << step;
        EXPECT_EQ(tally.awarenessValues(), journal::awarenessValues(list)) << step;
    };
    same("counted");
    const auto change = [&](int at, const QString &awareness, const QString &date) {
        // take must run before setFields so it removes the record's old day and value; add
        // afterwards puts in the new ones.
        tally.take(list, list.recordAt(at));
        list.setFields(at, {list.at(at).title, awareness, date});
        tally.add(list, list.recordAt(at));
    };
    change(0, QStringLiteral("4"), QStringLiteral("2024-01-03"));
    same("moved to another day, with a value of its own");
    change(3, QStringLiteral("1"), QStringLiteral("2024-01-02 08:00"));
    same("an unreadable date made readable");
    change(1, QStringLiteral("2"), QStringLiteral("вчера"));
    same("a readable date made unreadable");
    // append returns the new row, and recordAt gives the record that take and add work with.
    tally.add(list, list.recordAt(list.append(row(4, QStringLiteral("5"), QStringLiteral("2024-01-03")))));
    same("added");
    // Removed from the front, where the last record takes its number.
    tally.take(list, list.recordAt(0));
    list.remove(0);
    same("removed");
    // Removes from the end until the list is empty; the tally must then hold no day.
    while (list.size() > 0) {
        tally.take(list, list.recordAt(list.size() - 1));
        list.remove(list.size() - 1);
    }
    same("all removed");
    EXPECT_TRUE(tally.days().isEmpty());

    // Dates read under other settings are counted anew.
    list.assign({row(0, QStringLiteral("1"), QStringLiteral("02.01.2024"))});
    list.useDateSettings(DateSettings(), 2024);
    tally.recount(list);
    list.useDateSettings(DateSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia)), 2024);
    // Changing the date settings makes the tally stale even though no record changed.
    EXPECT_TRUE(tally.isStale(list));
    tally.recount(list);
    same("other settings");
    // Under the Russian settings "02.01.2024" is read as 2 January 2024.
    EXPECT_EQ(tally.days().value(day(2024, 1, 2).toJulianDay()), 1);
}

} // namespace
