// Moments and the stamps that name new records.

#include "locale_support.h"
#include "stamp.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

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
    EXPECT_EQ(stamp::text(GetParam().moment, GetParam().separator), GetParam().expected);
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

// The running program's C library follows the user's locale (Qt sets it from
// the environment at start-up), so stamps are made here under real locales,
// whose number forms differ from the C library's default: a comma, a
// two-byte Arabic decimal sign, a comma where Qt's locale has a point.
struct LocaleStampRow
{
    std::string name;
    friend void PrintTo(const LocaleStampRow &row, std::ostream *os) { *os << row.name; }
    std::map<const char *, const char *> environment;
    QString cDecimalPoint; // how printf writes a half there: the proof that the locale is in force
    double moment;
    QChar separator; // the user's decimal separator, as Qt's locale gives it
    QString expected;
};

class StampUnderLocale : public ::testing::TestWithParam<LocaleStampRow>
{
protected:
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    void setEnvironment(const std::map<const char *, const char *> &variables)
    {
        for (const char *name : {"LC_ALL", "LANG", "LC_NUMERIC", "LC_TIME"}) {
            saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            qunsetenv(name);
        }
        for (const auto &[name, value] : variables)
            qputenv(name, value);
    }

    std::map<const char *, std::optional<QByteArray>> saved;
};

TEST_P(StampUnderLocale, IgnoresTheCLibrarysNumberForm)
{
    const LocaleStampRow &row = GetParam();
    setEnvironment(row.environment);
    const localetest::GeneratedLocales locales(localetest::requestedLocales());
    if (!locales.localedefMissing().isEmpty())
        GTEST_SKIP() << locales.localedefMissing().toStdString();
    ASSERT_EQ(locales.failure(), QString());

    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    char half[16];
    std::snprintf(half, sizeof half, "%.1f", 0.5);
    ASSERT_EQ(QString::fromUtf8(half), QStringLiteral("0") + row.cDecimalPoint + QStringLiteral("5"));

    EXPECT_EQ(stamp::text(row.moment, row.separator), row.expected);
}

// 13 December 2026, 3:46:00.948: the double lies a little below the decimal
// 46369.15695542824.
constexpr double kMoment = 46369.15695542824;

INSTANTIATE_TEST_SUITE_P(
    Rows, StampUnderLocale,
    ::testing::Values(
        LocaleStampRow{"Russian", {{"LC_ALL", "ru_RU.UTF-8"}}, ",", kMoment, u',', "46369,1569554282"},
        LocaleStampRow{"RussianMidnight", {{"LC_ALL", "ru_RU.UTF-8"}}, ",", 46369.0, u',', "46369"},
        LocaleStampRow{"German", {{"LANG", "de_DE.UTF-8"}}, ",", kMoment, u',', "46369,1569554282"},
        LocaleStampRow{"GermanCarryToMidnight", {{"LANG", "de_DE.UTF-8"}}, ",", 46369.99999999999, u',',
                       "46370"},
        LocaleStampRow{"Pashto", {{"LC_ALL", "ps_AF.UTF-8"}}, QStringLiteral("\u066B"), kMoment, u'\u066B',
                       QStringLiteral("46369\u066B1569554282")},
        // The C library's Mongolian numbers have a comma, Qt's a point.
        LocaleStampRow{"Mongolian", {{"LC_ALL", "mn_MN.UTF-8"}}, ",", kMoment, u'.', "46369.1569554282"},
        LocaleStampRow{"AmericanWithGermanNumbers", {{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}},
                       ",", kMoment, u',', "46369,1569554282"}),
    rowName<LocaleStampRow>);

TEST(StampTest, MillisecondsApartGiveDifferentStamps)
{
    // Every minute of a day in 2025 and of one in 9999, with the millisecond
    // after it and the last millisecond of the minute.
    for (const QDate date : {QDate(2025, 12, 12), QDate(9999, 12, 31)}) {
        for (int minute = 0; minute < 24 * 60; ++minute) {
            for (const int ms : {0, 1, 59998}) {
                const QTime time = QTime(0, 0).addMSecs(minute * 60000 + ms);
                const double m = stamp::fromDateAndTime(date, time);
                const double next = stamp::fromDateAndTime(date, time.addMSecs(1));
                ASSERT_NE(stamp::text(m, u'.'), stamp::text(next, u'.'))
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
    EXPECT_NEAR(stamp::fromDateTime(QDateTime(row.date, row.time)), row.moment, 1e-9);
    const QDateTime back = stamp::toDateTime(row.moment);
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
                const QDateTime back = stamp::toDateTime(stamp::fromDateAndTime(date, time));
                ASSERT_EQ(back.date(), date) << at;
                ASSERT_EQ(back.time(), time) << at;
            }
        }
    }
}

} // namespace
