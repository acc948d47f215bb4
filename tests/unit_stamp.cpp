// Moments and the stamps that name new records.

#include "stamp.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

template<typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

struct StampRow
{
    std::string name;
    friend void PrintTo(const StampRow &row, std::ostream *os) { *os << row.name; }
    double moment;
    QChar separator;
    QString expected;
};

class Stamp : public ::testing::TestWithParam<StampRow>
{
};

TEST_P(Stamp, Writes)
{
    EXPECT_EQ(moment::stamp(GetParam().moment, GetParam().separator), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Stamp,
    ::testing::Values(
        StampRow{"MidnightHasNoSeparator", 46003.0, u',', "46003"},
        StampRow{"Comma", 46003.5, u',', "46003,5"}, StampRow{"Point", 46003.25, u'.', "46003.25"},
        // 46003 + 1/2048 is exactly 46003.00048828125: a true tie at the
        // sixteenth digit, which goes up (not to the even neighbour).
        StampRow{"TieRoundsUp", 46003.0 + 1.0 / 2048.0, u'.', "46003.0004882813"},
        StampRow{"RoundsAtTheFifteenthDigit", 12345.678901234567, u'.', "12345.6789012346"},
        // The double nearest 46003.1 lies just below it.
        StampRow{"TrailingZerosDropped", 46003.1, u'.', "46003.1"},
        StampRow{"CarryReachesTheInteger", 46003.99999999999, u',', "46004"},
        StampRow{"CarryAddsADigit", 99999.99999999999, u'.', "100000"},
        StampRow{"NoThousandsSeparator", 1234567.125, u',', "1234567,125"},
        StampRow{"BelowOne", 0.5, u'.', "0.5"}, StampRow{"Zero", 0.0, u'.', "0"}),
    rowName<StampRow>);

TEST(StampTest, MillisecondsApartGiveDifferentStamps)
{
    // Every minute of a day in 2025 and of one in 9999, with the millisecond
    // after it and the last millisecond of the minute.
    for (const QDate date : {QDate(2025, 12, 12), QDate(9999, 12, 31)}) {
        for (int minute = 0; minute < 24 * 60; ++minute) {
            for (const int ms : {0, 1, 59998}) {
                const QTime time = QTime(0, 0).addMSecs(minute * 60000 + ms);
                const double m = moment::fromDateAndTime(date, time);
                const double next = moment::fromDateAndTime(date, time.addMSecs(1));
                ASSERT_NE(moment::stamp(m, u'.'), moment::stamp(next, u'.'))
                    << date.toString(Qt::ISODate).toStdString() << ' '
                    << time.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------------------

struct MomentRow
{
    std::string name;
    friend void PrintTo(const MomentRow &row, std::ostream *os) { *os << row.name; }
    QDate date;
    QTime time;
    double moment;
};

class Moment : public ::testing::TestWithParam<MomentRow>
{
};

TEST_P(Moment, CountsDaysFromTheEpoch)
{
    const MomentRow &row = GetParam();
    EXPECT_NEAR(moment::fromDateTime(QDateTime(row.date, row.time)), row.moment, 1e-9);
    const QDateTime back = moment::toDateTime(row.moment);
    EXPECT_EQ(back.date(), row.date);
    EXPECT_EQ(back.time(), row.time);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Moment,
    ::testing::Values(MomentRow{"Epoch", QDate(1899, 12, 30), QTime(0, 0), 0.0},
                      MomentRow{"FirstOf1900", QDate(1900, 1, 1), QTime(0, 0), 2.0},
                      MomentRow{"Millennium", QDate(2000, 1, 1), QTime(6, 0), 36526.25},
                      MomentRow{"Noon", QDate(2025, 12, 12), QTime(12, 0), 46003.5},
                      MomentRow{"LeapDay", QDate(2024, 2, 29), QTime(18, 0), 45351.75}),
    rowName<MomentRow>);

TEST(MomentTest, RoundTripKeepsEveryMillisecond)
{
    const QDate dates[] = {QDate(1899, 12, 30), QDate(2024, 2, 29), QDate(2025, 12, 12),
                           QDate(9999, 12, 31)};
    for (const QDate date : dates) {
        // A prime step in milliseconds meets every millisecond of a second.
        for (int ms = 0; ms < 86400000; ms += 9973) {
            for (const int at : {ms, 86399999 - ms}) {
                const QTime time = QTime::fromMSecsSinceStartOfDay(at);
                const QDateTime back = moment::toDateTime(moment::fromDateAndTime(date, time));
                ASSERT_EQ(back.date(), date) << at;
                ASSERT_EQ(back.time(), time) << at;
            }
        }
    }
}

} // namespace
