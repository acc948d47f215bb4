// The journal's statistics over a small journal made for them: several
// months with a month without records between, every kind of awareness
// value, records whose date cannot be read, and runs of days across a month
// end and a year end.

#include "journalstatistics.h"
#include "unit_support.h"

#include <gtest/gtest.h>

namespace {

const QString k5 = QStringLiteral("5 - Полный контроль");
const QString k4 = QStringLiteral("4 - Осознанный сон");
const QString k3 = QStringLiteral("3 - Смутное осознание");
const QString k2 = QStringLiteral("2 - Яркий сон");
const QString k10 = QStringLiteral("10 - Сверх шкалы");
const QString k1 = QStringLiteral("1 - Обычный сон");
const QString kWord = QStringLiteral("Обычный");
const QString kLatin = QStringLiteral("lucid");
const QString kEmpty;
const QString kNone = QStringLiteral("?");

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// September 2025 to January 2026, October empty; 28 November to 1 December
// and 29 December to 2 January are runs of four and five days.
std::vector<StatisticsEntry> journal()
{
    return {
        {k5, d(2025, 9, 3)},
        {k1, d(2025, 9, 20)},
        {k3, d(2025, 11, 28)},
        {kNone, d(2025, 11, 29)},
        {kWord, d(2025, 11, 30)},
        {k2, d(2025, 12, 1)},
        {k10, d(2025, 12, 29)},
        {kLatin, d(2025, 12, 30)},
        {kEmpty, d(2025, 12, 31)},
        {k5, d(2026, 1, 1)},
        {k5, d(2026, 1, 1)},
        {k2, d(2026, 1, 2)},
        {k1, d(2026, 1, 8)},
        {k3, d(2026, 1, 9)},
        // Dates that could not be read: counted, never charted.
        {k4, {}},
        {kNone, {}},
    };
}

const QDate kToday = d(2026, 1, 10);

TEST(Statistics, Figures)
{
    const auto entries = journal();
    const JournalStatistics s = journalstatistics::computeStatistics(entries, kToday);
    EXPECT_EQ(s.total, 16);
    EXPECT_EQ(s.undated, 2);
    EXPECT_EQ(s.first, d(2025, 9, 3));
    EXPECT_EQ(s.last, d(2026, 1, 9));
    // 12 December to 10 January.
    EXPECT_EQ(s.lastThirtyDays, 8);
    EXPECT_EQ(s.longestRun, 5);
    // Today has no record yet; the run up to yesterday still counts.
    EXPECT_EQ(s.currentRun, 2);
}

TEST(Statistics, AwarenessInTheOrderOfTheList)
{
    const auto entries = journal();
    const JournalStatistics s = journalstatistics::computeStatistics(entries, kToday);
    // Descending by code point, as the list orders by awareness: Cyrillic
    // after Latin after "?" after digits; "10" between "2" and "1"; the
    // empty value last. A value held only by undated records is counted.
    const std::vector<std::pair<QString, int>> expected = {
        {kWord, 1}, {kLatin, 1}, {kNone, 2}, {k5, 3}, {k4, 1}, {k3, 2}, {k2, 2}, {k10, 1}, {k1, 2}, {kEmpty, 1},
    };
    ASSERT_EQ(s.awareness.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.awareness[i].value, expected[i].first) << i;
        EXPECT_EQ(s.awareness[i].count, expected[i].second) << i;
    }
}

TEST(Statistics, MonthsStackedByAwareness)
{
    const auto entries = journal();
    const JournalStatistics s = journalstatistics::computeStatistics(entries, kToday);
    EXPECT_EQ(s.firstMonth, d(2025, 9, 1));
    ASSERT_EQ(s.months, 5);

    using Kind = AwarenessStack::Kind;
    struct Expected
    {
        Kind kind;
        QString value;
        std::vector<int> perMonth; // September to January
    };
    // The values without a digit share the place of the first of them; the
    // value held only by an undated record has no stack.
    const std::vector<Expected> expected = {
        {Kind::Other, {}, {0, 0, 1, 2, 0}},
        {Kind::None, {}, {0, 0, 1, 0, 0}},
        {Kind::Value, k5, {1, 0, 0, 0, 2}},
        {Kind::Value, k3, {0, 0, 1, 0, 1}},
        {Kind::Value, k2, {0, 0, 0, 1, 1}},
        {Kind::Value, k10, {0, 0, 0, 1, 0}},
        {Kind::Value, k1, {1, 0, 0, 0, 1}},
    };
    ASSERT_EQ(s.stacks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.stacks[i].kind, expected[i].kind) << i;
        EXPECT_EQ(s.stacks[i].value, expected[i].value) << i;
        EXPECT_EQ(s.stacks[i].perMonth, expected[i].perMonth) << i;
    }
}

struct RunRow
{
    std::string name;
    friend void PrintTo(const RunRow &row, std::ostream *os) { *os << row.name; }
    QDate today;
    int currentRun;
    int lastThirtyDays;
};

class CurrentRun : public ::testing::TestWithParam<RunRow>
{
};

TEST_P(CurrentRun, EndsTodayOrYesterday)
{
    const auto entries = journal();
    const JournalStatistics s = journalstatistics::computeStatistics(entries, GetParam().today);
    EXPECT_EQ(s.currentRun, GetParam().currentRun);
    EXPECT_EQ(s.lastThirtyDays, GetParam().lastThirtyDays);
    EXPECT_EQ(s.longestRun, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Statistics, CurrentRun,
    ::testing::Values(RunRow{"TodayRecorded", d(2026, 1, 9), 2, 8},
                      RunRow{"TodayNotYet", d(2026, 1, 10), 2, 8},
                      RunRow{"BrokenYesterday", d(2026, 1, 11), 0, 8},
                      RunRow{"AcrossTheYearEnd", d(2026, 1, 2), 5, 6},
                      RunRow{"AcrossTheMonthEnd", d(2025, 12, 2), 4, 4},
                      // Records after today are in no run that ends today,
                      // nor in the last 30 days.
                      RunRow{"BeforeTheJournal", d(2025, 9, 1), 0, 0},
                      // 1 December is the 30th day back, 30 November the 31st.
                      RunRow{"ThirtyDaysBack", d(2025, 12, 30), 2, 3}),
    [](const ::testing::TestParamInfo<RunRow> &info) { return info.param.name; });

TEST(Statistics, EmptyJournal)
{
    const JournalStatistics s = journalstatistics::computeStatistics({}, kToday);
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.undated, 0);
    EXPECT_FALSE(s.first.isValid());
    EXPECT_FALSE(s.firstMonth.isValid());
    EXPECT_EQ(s.months, 0);
    EXPECT_TRUE(s.stacks.empty());
    EXPECT_TRUE(s.awareness.empty());
    EXPECT_EQ(s.longestRun, 0);
    EXPECT_EQ(s.currentRun, 0);
}

TEST(Statistics, NoDateReadable)
{
    const std::vector<StatisticsEntry> entries = {{k1, {}}, {k1, {}}, {kNone, {}}};
    const JournalStatistics s = journalstatistics::computeStatistics(entries, kToday);
    EXPECT_EQ(s.total, 3);
    EXPECT_EQ(s.undated, 3);
    EXPECT_EQ(s.months, 0);
    EXPECT_TRUE(s.stacks.empty());
    ASSERT_EQ(s.awareness.size(), 2u);
    EXPECT_EQ(s.awareness[0].value, kNone);
    EXPECT_EQ(s.awareness[1].count, 2);
}

TEST(Statistics, TooManyDigitValuesFoldTheRarestIntoOthers)
{
    std::vector<StatisticsEntry> entries;
    // Values "00" to "24": value i held by i + 1 records.
    for (int i = 0; i < 25; ++i) {
        const QString value = QString::number(i).rightJustified(2, u'0');
        for (int k = 0; k <= i; ++k)
            entries.push_back({value, d(2024, 5, 1 + k % 28)});
    }
    const JournalStatistics s = journalstatistics::computeStatistics(entries, kToday);
    ASSERT_EQ(s.stacks.size(), size_t(journalstatistics::kMaxValueStacks) + 1);
    // The twenty most used, "24" down to "05", keep their order; the five
    // rarest share the last place.
    for (int i = 0; i < journalstatistics::kMaxValueStacks; ++i) {
        EXPECT_EQ(s.stacks[size_t(i)].kind, AwarenessStack::Kind::Value);
        EXPECT_EQ(s.stacks[size_t(i)].value, QString::number(24 - i).rightJustified(2, u'0')) << i;
    }
    EXPECT_EQ(s.stacks.back().kind, AwarenessStack::Kind::Other);
    EXPECT_EQ(s.stacks.back().perMonth, std::vector<int>{1 + 2 + 3 + 4 + 5});
    // The figures beside the chart still list every value.
    EXPECT_EQ(s.awareness.size(), 25u);
}

TEST(Statistics, ValuesOfOneLeadingNumberShareAStack)
{
    // Ten values, two or three to a number, as a journal kept for years
    // gathers them; "10" is a number of its own, not a "1".
    const QString k1Flying = QStringLiteral("1 - Обычный сон, с полётом");
    const QString k2Flying = QStringLiteral("2 - Яркий сон, с полётом");
    const QString k5Talk = QStringLiteral("5 - Полный контроль, с разговором во сне");
    const std::vector<StatisticsEntry> entries = {
        {k1, d(2025, 1, 1)},     {k1Flying, d(2025, 1, 2)}, {k1Flying, d(2025, 2, 2)}, {k2, d(2025, 1, 3)},
        {k2Flying, d(2025, 2, 3)}, {k10, d(2025, 2, 4)},   {k5, d(2025, 1, 5)},        {k5Talk, d(2025, 2, 5)},
        {k3, {}},
    };
    const JournalStatistics s = journalstatistics::computeStatistics(entries, kToday);
    using Kind = AwarenessStack::Kind;
    struct Expected
    {
        QStringList values;
        std::vector<int> perMonth; // January, February
    };
    // In the list's order, each number where its first value stands; a number
    // held only by an undated record has no stack.
    const std::vector<Expected> expected = {
        {{k5Talk, k5}, {1, 1}},
        {{k2Flying, k2}, {1, 1}},
        {{k10}, {0, 1}},
        {{k1Flying, k1}, {2, 1}},
    };
    ASSERT_EQ(s.stacks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.stacks[i].kind, Kind::Value) << i;
        EXPECT_EQ(s.stacks[i].values, expected[i].values) << i;
        EXPECT_EQ(s.stacks[i].value, expected[i].values.join(QStringLiteral("; "))) << i;
        EXPECT_EQ(s.stacks[i].perMonth, expected[i].perMonth) << i;
    }
    // The figures beside the chart keep each value apart.
    EXPECT_EQ(s.awareness.size(), 8u);
}

TEST(Statistics, LongSpanCountsEveryMonth)
{
    const std::vector<StatisticsEntry> entries = {{k1, d(1990, 12, 31)}, {k1, d(2025, 1, 1)}};
    const JournalStatistics s = journalstatistics::computeStatistics(entries, kToday);
    // December 1990, 34 whole years, January 2025.
    EXPECT_EQ(s.months, 1 + 34 * 12 + 1);
    ASSERT_EQ(s.stacks.size(), 1u);
    EXPECT_EQ(s.stacks[0].perMonth.front(), 1);
    EXPECT_EQ(s.stacks[0].perMonth.back(), 1);
    EXPECT_EQ(s.longestRun, 1);
}

} // namespace
