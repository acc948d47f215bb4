// Date-time texts: what the program writes for a moment under the user's
// settings, and how the order by date reads a date text back.

#include "apperror.h"
#include "datetext.h"
#include "stamp.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Fixed, so that no result depends on today's date.
constexpr int kYear = 2026;

// Gives gtest each row's own name field as the test-name suffix. gtest accepts only letters,
// digits and underscores there and needs each name to be unique within an instantiation, which
// every row below keeps.
template<typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

// Sets only the fields the hand-made forms differ in. Every other field, such as hourLeadingZero
// or decimalSeparator, keeps whatever a default-built DateSettings holds.
DateSettings handMade(const QString &format, QChar dateSeparator, QChar timeSeparator,
                      bool twelveHour, bool designatorFirst, const QString &am, const QString &pm)
{
    DateSettings s;
    s.shortDateFormat = format;
    s.dateSeparator = dateSeparator;
    s.timeSeparator = timeSeparator;
    s.twelveHour = twelveHour;
    s.designatorFirst = designatorFirst;
    s.amText = am;
    s.pmText = pm;
    return s;
}

// Every settings the tests use, by name: the locales the program meets most
// and hand-made ones for forms no locale here has.
const std::map<std::string, DateSettings> &allSettings()
{
    // Built once, on the first call, and then shared by every test in the file. The locales are
    // read when a test first asks for them, not while the program loads.
    static const std::map<std::string, DateSettings> settings = [] {
        std::map<std::string, DateSettings> s;
        s["ru_RU"] = DateSettings::fromLocale(QLocale(QStringLiteral("ru_RU")));
        s["en_US"] = DateSettings::fromLocale(QLocale(QStringLiteral("en_US")));
        s["de_DE"] = DateSettings::fromLocale(QLocale(QStringLiteral("de_DE")));
        s["ja_JP"] = DateSettings::fromLocale(QLocale(QStringLiteral("ja_JP")));
        s["ko_KR"] = DateSettings::fromLocale(QLocale(QStringLiteral("ko_KR")));
        s["C"] = DateSettings::fromLocale(QLocale::c());
        s["DayFirst"] = handMade("dd.MM.yyyy", u'.', u':', false, false, "AM", "PM");
        s["MonthFirst12h"] = handMade("M/d/yyyy", u'/', u':', true, false, "a.m.", "p.m.");
        s["YearFirstMarkerFirst"] = handMade("yyyy-MM-dd", u'-', u':', true, true, "午前", "午後");
        // The same dot separates the date fields and the time fields, so the reader cannot use the
        // separator alone to tell where the time begins.
        s["DotsEverywhere"] = handMade("d.M.yyyy", u'.', u'.', false, false, "ap.", "ip.");
        // Empty designators: the NoDesignators rows below show that the letters AM/PM are still
        // read, and that an empty text never counts as a marker.
        s["NoDesignators"] = handMade("d/M/yyyy", u'/', u':', true, false, "", "");
        // No order letters at all; the NoOrderLetters row below reads 3/5/2026 as 5 March, so this
        // case falls back to month first.
        s["NoOrderLetters"] = handMade("", u'/', u':', false, false, "AM", "PM");
        // Upper-case letters only; the OrderLettersInAnyCase row reads 2026/3/5 under it as 5
        // March 2026.
        s["UpperCaseEra"] = handMade("E/M/D", u'/', u':', false, false, "AM", "PM");
        // handMade has no parameter for hourLeadingZero, so it is set afterwards. The
        // TwelveHourWithLeadingZero row expects 1:02:03 to be written as 01:02:03 am.
        s["HourLeadingZero12h"] = [] {
            DateSettings d = handMade("dd/MM/yyyy", u'/', u':', true, false, "am", "pm");
            d.hourLeadingZero = true;
            return d;
        }();
        return s;
    }();
    return settings;
}

const DateSettings &settingsNamed(const std::string &name)
{
    // at() throws std::out_of_range on a misspelled name, so a typo in a row fails the test
    // instead of quietly running under default settings.
    return allSettings().at(name);
}

double at(QDate date, QTime time)
{
    // Every comparison with this stamp uses EXPECT_EQ on doubles. A parsed text must therefore
    // give exactly the same double as the date and time built here, not merely a close one.
    return stamp::fromDateAndTime(date, time);
}

QString notValid(const QString &text, const QString &example)
{
    // The exact message parseDateTime is expected to throw. It holds the refused text and an
    // example date written under the same settings.
    return QStringLiteral("Не удалось прочитать дату «%1»: ожидается дата вида %2").arg(text, example);
}

// ---------------------------------------------------------------------------
// What the program writes

struct TextRow
{
    std::string name;
    // A friend function declaration is not a data member, so aggregate initialisation still fills
    // name, settings, date, time and expected in that order. PrintTo makes gtest show the row's
    // name instead of a byte dump.
    friend void PrintTo(const TextRow &row, std::ostream *os) { *os << row.name; }
    std::string settings;
    QDate date;
    QTime time;
    QString expected;
};

class DateTimeText : public ::testing::TestWithParam<TextRow>
{
};

TEST_P(DateTimeText, Writes)
{
    const TextRow &row = GetParam();
    EXPECT_EQ(datetext::dateTimeText(at(row.date, row.time), settingsNamed(row.settings)), row.expected);
}

// Day 5 and month 3 differ, so any row that swaps day and month shows up as a wrong text.
const QDate kDay(2026, 3, 5);

// The rows cover several rules of the writer. Midnight is written with no time part. Milliseconds
// are cut off, not rounded, so 23:59:59.999 stays on the same day. Years below 1000 are padded to
// four digits. A 12-hour form may put its designator before the hour, as ko_KR does.
INSTANTIATE_TEST_SUITE_P(
    Rows, DateTimeText,
    ::testing::Values(
        TextRow{"Russian", "ru_RU", kDay, QTime(13, 2, 3), "05.03.2026 13:02:03"},
        TextRow{"RussianEarlyHourHasLeadingZero", "ru_RU", kDay, QTime(0, 0, 1), "05.03.2026 00:00:01"},
        TextRow{"RussianMidnightHasNoTime", "ru_RU", kDay, QTime(0, 0), "05.03.2026"},
        TextRow{"GermanYearGetsFourDigits", "de_DE", kDay, QTime(9, 8, 7), "05.03.2026 09:08:07"},
        TextRow{"AmericanAfternoon", "en_US", kDay, QTime(13, 2, 3), "3/5/2026 1:02:03 PM"},
        TextRow{"AmericanNoon", "en_US", kDay, QTime(12, 0, 0), "3/5/2026 12:00:00 PM"},
        TextRow{"AmericanAfterMidnight", "en_US", kDay, QTime(0, 5, 0), "3/5/2026 12:05:00 AM"},
        TextRow{"AmericanMidnightHasNoTime", "en_US", kDay, QTime(0, 0), "3/5/2026"},
        TextRow{"Japanese", "ja_JP", kDay, QTime(9, 5, 0), "2026/03/05 9:05:00"},
        TextRow{"KoreanMarkerFirst", "ko_KR", kDay, QTime(13, 2, 3), "2026. 3. 5. 오후 1:02:03"},
        TextRow{"KoreanAfterMidnight", "ko_KR", kDay, QTime(0, 30, 0), "2026. 3. 5. 오전 12:30:00"},
        TextRow{"CLocaleUsesIsoDate", "C", kDay, QTime(13, 2, 3), "2026-03-05 13:02:03"},
        TextRow{"CLocaleMidnight", "C", kDay, QTime(0, 0), "2026-03-05"},
        TextRow{"EarlyYearPadded", "C", QDate(999, 1, 2), QTime(3, 4, 5), "0999-01-02 03:04:05"},
        TextRow{"MillisecondsDropped", "C", kDay, QTime(13, 2, 3, 999), "2026-03-05 13:02:03"},
        TextRow{"LastMillisecondOfTheDay", "C", kDay, QTime(23, 59, 59, 999),
                "2026-03-05 23:59:59"},
        TextRow{"TwelveHourWithLeadingZero", "HourLeadingZero12h", kDay, QTime(1, 2, 3),
                "05/03/2026 01:02:03 am"},
        TextRow{"OwnDesignatorFirst", "YearFirstMarkerFirst", kDay, QTime(23, 0, 0),
                "2026-03-05 午後 11:00:00"}),
    rowName<TextRow>);

struct SeparatorRow
{
    std::string name;
    friend void PrintTo(const SeparatorRow &row, std::ostream *os) { *os << row.name; }
    QLocale locale;
    QChar dateSeparator;
    QChar timeSeparator;
    QChar decimalSeparator;
};

class Separators : public ::testing::TestWithParam<SeparatorRow>
{
};

TEST_P(Separators, ComeFromTheLocale)
{
    const SeparatorRow &row = GetParam();
    // All three separators are taken from the locale itself; nothing in the rows is set by hand.
    const DateSettings settings = DateSettings::fromLocale(row.locale);
    EXPECT_EQ(settings.dateSeparator, row.dateSeparator);
    EXPECT_EQ(settings.timeSeparator, row.timeSeparator);
    EXPECT_EQ(settings.decimalSeparator, row.decimalSeparator);
}

QLocale locale(const char *name)
{
    // Locale names are plain ASCII, so reading them as Latin-1 loses nothing.
    return QLocale(QString::fromLatin1(name));
}

// The rows with comments show the locale's time format holding no separator mark of its own, yet
// the settings still give a plain ':' or '-'.
INSTANTIATE_TEST_SUITE_P(
    Rows, Separators,
    ::testing::Values(SeparatorRow{"Russian", locale("ru_RU"), u'.', u':', u','},
                      SeparatorRow{"German", locale("de_DE"), u'.', u':', u','},
                      SeparatorRow{"American", locale("en_US"), u'/', u':', u'.'},
                      SeparatorRow{"C", QLocale::c(), u'-', u':', u'.'},
                      SeparatorRow{"FinnishDotInTheTime", locale("fi_FI"), u'.', u'.', u','},
                      SeparatorRow{"HungarianDotsAndSpaces", locale("hu_HU"), u'.', u':', u','},
                      // "HH 'h' mm": a quoted letter, no separator.
                      SeparatorRow{"CanadianFrenchQuotedLiteral", locale("fr_CA"), u'-', u':', u','},
                      // Words between the fields, not a mark a person types.
                      SeparatorRow{"DzongkhaWords", locale("dz_BT"), u'-', u':', u'.'},
                      SeparatorRow{"PashtoArabicDecimalSign", locale("ps_AF"), u'/', u':', QChar(0x066B)},
                      SeparatorRow{"MongolianPoint", locale("mn_MN"), u'.', u':', u'.'}),
    rowName<SeparatorRow>);

// Every locale Qt knows: the separators are marks a person types, and every
// text the program writes under the locale's settings reads back.
TEST(EveryLocale, WritesTextsThatReadBack)
{
    // AnyLanguage, AnyScript and AnyTerritory together ask Qt for every locale it knows.
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards against an empty list, which would let the loop below pass without checking anything.
    ASSERT_GT(all.size(), 100);
    // Days 31 and 13 cannot be months. A reader that took the fields in the wrong order would
    // refuse these dates or give a different moment, so order mistakes fail here.
    const QDate dates[] = {QDate(1999, 12, 31), QDate(2026, 3, 5), QDate(2026, 12, 13)};
    // Midnight is written with no time part; 00:30:01 becomes 12:30:01 AM in 12-hour forms; noon
    // checks the 12 PM case.
    const QTime times[] = {QTime(0, 0), QTime(0, 30, 1), QTime(9, 5, 7), QTime(12, 0), QTime(23, 59, 59)};
    for (const QLocale &locale : all) {
        const DateSettings settings = DateSettings::fromLocale(locale);
        const std::string name = locale.name().toStdString();
        // isPunct rejects letters, digits and spaces, so a locale whose format has words between
        // the fields must still yield a mark a person can type.
        EXPECT_TRUE(settings.dateSeparator.isPunct()) << name << ' ' << QString(settings.dateSeparator).toStdString();
        EXPECT_TRUE(settings.timeSeparator.isPunct()) << name << ' ' << QString(settings.timeSeparator).toStdString();
        for (const QDate date : dates) {
            for (const QTime time : times) {
                const QString text = datetext::dateTimeText(at(date, time), settings);
                double back = 0;
                // The parse must both succeed and give exactly the same stamp; kYear only matters
                // for texts without a year, which the writer never produces.
                EXPECT_TRUE(datetext::tryParseDateTime(text, settings, kYear, back) && back == at(date, time))
                    << name << ": " << text.toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Everything written reads back

class RoundTrip : public ::testing::TestWithParam<std::string>
{
};

TEST_P(RoundTrip, EveryTextWrittenParsesBackToTheSameSecond)
{
    const DateSettings &settings = settingsNamed(GetParam());
    // 1900 is a century with no leap day, 2000 a leap century, and 9999-12-31 the last day the
    // reader accepts.
    const QDate dates[] = {QDate(1900, 1, 1), QDate(1999, 12, 31), QDate(2000, 2, 29),
                           QDate(2026, 3, 5), QDate(2026, 12, 13), QDate(9999, 12, 31)};
    // Several times carry milliseconds, which the writer drops. Times around 0, 12 and 13 o'clock
    // exercise the 12-hour conversion both ways.
    const QTime times[] = {QTime(0, 0),         QTime(0, 0, 1),       QTime(0, 30),
                           QTime(1, 2, 3),      QTime(9, 59, 59),     QTime(11, 59, 59, 999),
                           QTime(12, 0),        QTime(12, 0, 1),      QTime(12, 59, 59),
                           QTime(13, 0),        QTime(21, 10, 10, 1), QTime(23, 59, 59, 999)};
    for (const QDate date : dates) {
        for (const QTime time : times) {
            const QString text = datetext::dateTimeText(at(date, time), settings);
            // The expected moment is the whole second, since the written text has no milliseconds.
            // For example, 11:59:59.999 must read back as 11:59:59.
            const QTime second(time.hour(), time.minute(), time.second());
            // parseDateTime throws AppError when it refuses a text. Catching it turns the refusal
            // into a reported failure with its message, and the loop goes on with the remaining
            // moments.
            try {
                EXPECT_EQ(datetext::parseDateTime(text, settings, kYear), at(date, second))
                    << text.toStdString();
            } catch (const AppError &e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    }
}

// Each value must be a key of allSettings. The lambda uses the name itself as the suffix, so each
// name may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, RoundTrip,
                         ::testing::Values("ru_RU", "en_US", "de_DE", "ja_JP", "ko_KR", "C",
                                           "DayFirst", "MonthFirst12h", "YearFirstMarkerFirst",
                                           "DotsEverywhere", "HourLeadingZero12h"),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// ---------------------------------------------------------------------------
// Reading date texts

struct ParseRow
{
    std::string name;
    friend void PrintTo(const ParseRow &row, std::ostream *os) { *os << row.name; }
    std::string settings;
    QString text;
    QDate date; // invalid: the text must be refused
    // Midnight by default, so rows that give only a date need no time.
    QTime time = QTime(0, 0);
};

class ParseDateTime : public ::testing::TestWithParam<ParseRow>
{
};

TEST_P(ParseDateTime, Reads)
{
    const ParseRow &row = GetParam();
    const DateSettings &settings = settingsNamed(row.settings);
    // Starts at -1 so a parser that reports success without setting the value does not match the
    // expected stamp by chance.
    double parsed = -1;
    const bool ok = datetext::tryParseDateTime(row.text, settings, kYear, parsed);
    if (row.date.isValid()) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(parsed, at(row.date, row.time));
        // The throwing form must agree with the try form on every text both of them accept.
        EXPECT_EQ(datetext::parseDateTime(row.text, settings, kYear), at(row.date, row.time));
        return;
    }
    EXPECT_FALSE(ok);
    try {
        datetext::parseDateTime(row.text, settings, kYear);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        // The example in the message is always 13 December 2026 03:27:44, written under the row's
        // settings. That is the same moment the UnreadableDateHint rows show.
        EXPECT_EQ(e.message(), notValid(row.text, datetext::dateTimeText(at(QDate(2026, 12, 13), QTime(3, 27, 44)), settings)));
    }
}

// A default-built QDate is invalid; it marks the rows whose text must be refused.
const QDate kNoDate;

// With only two numbers the year is kYear, 2026. A year written below 100 takes the 2000s whatever
// its digit count, so 0024 becomes 2024 and 99 becomes 2099. From 100 up the year stands as
// written.
INSTANTIATE_TEST_SUITE_P(
    Dates, ParseDateTime,
    ::testing::Values(
        ParseRow{"DayMonthYear", "DayFirst", "5.3.2026", kDay},
        ParseRow{"MonthDayYear", "MonthFirst12h", "3/5/2026", kDay},
        ParseRow{"YearMonthDay", "C", "2026-3-5", kDay},
        ParseRow{"TwoNumbersDayFirst", "DayFirst", "5.3", kDay},
        ParseRow{"TwoNumbersMonthFirst", "MonthFirst12h", "3/5", kDay},
        ParseRow{"TwoNumbersYearFirstAreMonthAndDay", "C", "3-5", kDay},
        ParseRow{"NoOrderLettersIsMonthFirst", "NoOrderLetters", "3/5/2026", kDay},
        ParseRow{"OrderLettersInAnyCase", "UpperCaseEra", "2026/3/5", kDay},
        ParseRow{"TwoDigitYearTakesTheCentury", "DayFirst", "5.3.24", QDate(2024, 3, 5)},
        ParseRow{"YearZero", "DayFirst", "5.3.0", QDate(2000, 3, 5)},
        ParseRow{"NoSlidingWindow", "DayFirst", "5.3.99", QDate(2099, 3, 5)},
        ParseRow{"ThreeDigitYearStands", "DayFirst", "5.3.100", QDate(100, 3, 5)},
        ParseRow{"ZeroPaddedSmallYearTakesTheCentury", "DayFirst", "05.03.0024", QDate(2024, 3, 5)},
        ParseRow{"LeapDay", "DayFirst", "29.2.2024", QDate(2024, 2, 29)},
        ParseRow{"LeapDayOfACenturyDivisibleBy400", "DayFirst", "29.2.2000", QDate(2000, 2, 29)},
        ParseRow{"LeapDayInTwoDigitYear", "DayFirst", "29.2.28", QDate(2028, 2, 29)},
        ParseRow{"OneDigitYear", "C", "1-1-1", QDate(2001, 1, 1)},
        ParseRow{"LastDayOfAll", "C", "9999-12-31", QDate(9999, 12, 31)},
        ParseRow{"SpacesAround", "DayFirst", "  5 . 3 . 2026  ", kDay},
        ParseRow{"TrailingDateSeparator", "DayFirst", "5.3.2026.", kDay},
        ParseRow{"NoLeapDay", "DayFirst", "29.2.2023", kNoDate},
        ParseRow{"NoLeapDayInACentury", "DayFirst", "29.2.1900", kNoDate},
        ParseRow{"NoLeapDayThisYear", "DayFirst", "29.2", kNoDate},
        ParseRow{"DayPastTheMonth", "DayFirst", "31.4.2026", kNoDate},
        ParseRow{"DayZero", "DayFirst", "0.3.2026", kNoDate},
        ParseRow{"MonthZero", "DayFirst", "5.0.2026", kNoDate},
        ParseRow{"MonthThirteen", "DayFirst", "5.13.2026", kNoDate},
        ParseRow{"DayMonthSwapped", "MonthFirst12h", "13/5/2026", kNoDate},
        ParseRow{"WrongSeparator", "DayFirst", "5/3/2026", kNoDate},
        ParseRow{"OneNumber", "DayFirst", "5", kNoDate},
        ParseRow{"SeparatorWithoutThirdNumber", "DayFirst", "5.3.x", kNoDate},
        ParseRow{"Empty", "DayFirst", "", kNoDate},
        ParseRow{"QuestionMark", "DayFirst", "?", kNoDate},
        ParseRow{"TabIsNotASpace", "DayFirst", "\t5.3.2026", kNoDate}),
    rowName<ParseRow>);

// These rows show how a marker sets the hour. With a marker the hour must be 1 to 12: 12 AM is 0
// and 12 PM is 12. Without a marker, 0 to 23 is read even under 12-hour settings. A marker counts
// before or after the time, in any case, and only the first one is used.
INSTANTIATE_TEST_SUITE_P(
    Times, ParseDateTime,
    ::testing::Values(
        ParseRow{"HourMinuteSecond", "DayFirst", "5.3.2026 13:02:03", kDay, QTime(13, 2, 3)},
        ParseRow{"HourMinute", "DayFirst", "5.3.2026 13:02", kDay, QTime(13, 2)},
        ParseRow{"HourOnly", "DayFirst", "5.3.2026 13", kDay, QTime(13, 0)},
        ParseRow{"SpacesInTheTime", "DayFirst", "5.3.2026   13 : 02 : 03", kDay, QTime(13, 2, 3)},
        ParseRow{"SeparatorBeforeTheTime", "DayFirst", "5.3.2026. 13:02", kDay, QTime(13, 2)},
        ParseRow{"TimeAfterTwoNumbers", "MonthFirst12h", "3/5 1:02 PM", kDay, QTime(13, 2)},
        ParseRow{"SameSeparatorForDateAndTime", "DotsEverywhere", "5.3.2026 13.02.03", kDay,
                 QTime(13, 2, 3)},
        ParseRow{"TwentyFourHoursWithMarkerSettings", "MonthFirst12h", "3/5/2026 13:00", kDay,
                 QTime(13, 0)},
        ParseRow{"LettersAmAfter", "MonthFirst12h", "3/5/2026 1:02:03 AM", kDay, QTime(1, 2, 3)},
        ParseRow{"LettersPmAfter", "MonthFirst12h", "3/5/2026 1:02:03 PM", kDay, QTime(13, 2, 3)},
        ParseRow{"LettersInSmallCase", "MonthFirst12h", "3/5/2026 1:02 pm", kDay, QTime(13, 2)},
        ParseRow{"LettersMixedCaseFirst", "MonthFirst12h", "3/5/2026 pM 1:02", kDay, QTime(13, 2)},
        ParseRow{"OwnDesignatorAfter", "MonthFirst12h", "3/5/2026 1:02 p.m.", kDay, QTime(13, 2)},
        ParseRow{"OwnDesignatorAnyCase", "MonthFirst12h", "3/5/2026 A.M. 1:02", kDay, QTime(1, 2)},
        ParseRow{"OwnDesignatorFirst", "YearFirstMarkerFirst", "2026-03-05 午後 01:02:03", kDay,
                 QTime(13, 2, 3)},
        ParseRow{"OwnDesignatorAfterWhenWrittenFirst", "YearFirstMarkerFirst",
                 "2026-03-05 1:02:03 午後", kDay, QTime(13, 2, 3)},
        ParseRow{"MarkerWithoutSpace", "MonthFirst12h", "3/5/2026 1:02PM", kDay, QTime(13, 2)},
        ParseRow{"MarkerAfterHourOnly", "MonthFirst12h", "3/5/2026 7 PM", kDay, QTime(19, 0)},
        ParseRow{"TwelveAmIsMidnight", "MonthFirst12h", "3/5/2026 12:00:00 AM", kDay, QTime(0, 0)},
        ParseRow{"TwelvePmIsNoon", "MonthFirst12h", "3/5/2026 12:00:00 PM", kDay, QTime(12, 0)},
        ParseRow{"TwelveThirtyAm", "MonthFirst12h", "3/5/2026 12:30 am", kDay, QTime(0, 30)},
        ParseRow{"EmptyDesignatorsLeaveTheLetters", "NoDesignators", "5/3/2026 1:00 PM", kDay,
                 QTime(13, 0)},
        // An empty designator matching would make these hours markered.
        ParseRow{"EmptyDesignatorsNeverMatch", "NoDesignators", "5/3/2026 13:00", kDay, QTime(13, 0)},
        ParseRow{"EmptyDesignatorsAllowHourZero", "NoDesignators", "5/3/2026 0:30", kDay, QTime(0, 30)},
        ParseRow{"MarkerReadInTwentyFourHourSettings", "DayFirst", "5.3.2026 1:00 PM", kDay,
                 QTime(13, 0)},
        ParseRow{"LastSecondOfTheDay", "DayFirst", "5.3.2026 23:59:59", kDay, QTime(23, 59, 59)},
        ParseRow{"TextAfterTheTimeIgnored", "DayFirst", "5.3.2026 13:02:03 extra", kDay,
                 QTime(13, 2, 3)},
        ParseRow{"FractionIgnored", "DayFirst", "5.3.2026 13:02:03,5", kDay, QTime(13, 2, 3)},
        ParseRow{"TextRightAfterMinutesIgnored", "DayFirst", "5.3.2026 13:02h", kDay, QTime(13, 2)},
        ParseRow{"SecondMarkerIgnored", "MonthFirst12h", "3/5/2026 AM 1:00 PM", kDay, QTime(1, 0)},
        // A number stops at four digits; what follows is the hour.
        ParseRow{"FifthDigitStartsTheTime", "DayFirst", "5.3.20267", kDay, QTime(7, 0)},
        ParseRow{"HourTwentyFour", "DayFirst", "5.3.2026 24:00", kNoDate},
        ParseRow{"MinuteSixty", "DayFirst", "5.3.2026 23:60", kNoDate},
        ParseRow{"SecondSixty", "DayFirst", "5.3.2026 23:59:60", kNoDate},
        ParseRow{"HourZeroWithMarker", "MonthFirst12h", "3/5/2026 0:30 AM", kNoDate},
        ParseRow{"HourThirteenWithMarker", "MonthFirst12h", "3/5/2026 13:00 PM", kNoDate},
        ParseRow{"HourThirteenWithMarkerFirst", "MonthFirst12h", "3/5/2026 PM 13:00", kNoDate},
        ParseRow{"MarkerWithoutHour", "MonthFirst12h", "3/5/2026 PM", kNoDate},
        ParseRow{"SeparatorWithoutMinutes", "DayFirst", "5.3.2026 13:", kNoDate},
        ParseRow{"SeparatorWithoutSeconds", "DayFirst", "5.3.2026 13:02:", kNoDate},
        ParseRow{"WordInsteadOfTime", "DayFirst", "5.3.2026 noon", kNoDate},
        ParseRow{"TabBeforeTheTime", "DayFirst", "5.3.2026\t13:02", kNoDate},
        ParseRow{"MessageKeepsTheWholeText", "DayFirst", "  31.02.2026 10:00  ", kNoDate}),
    rowName<ParseRow>);

// Texts that do not read in the user's form are tried in the forms that mean
// the same day everywhere. Under American settings, whose own form has
// slashes, and under the C locale's ISO form.
INSTANTIATE_TEST_SUITE_P(
    FixedForms, ParseDateTime,
    ::testing::Values(
        ParseRow{"IsoDate", "MonthFirst12h", "2026-12-09", QDate(2026, 12, 9)},
        ParseRow{"IsoShortFields", "MonthFirst12h", "2026-3-5", kDay},
        ParseRow{"IsoSpaceAndMinutes", "MonthFirst12h", "2026-12-09 08:00", QDate(2026, 12, 9), QTime(8, 0)},
        ParseRow{"IsoSpaceAndSeconds", "MonthFirst12h", "2026-12-09 8:00:05", QDate(2026, 12, 9), QTime(8, 0, 5)},
        ParseRow{"IsoT", "MonthFirst12h", "2026-12-09T23:59:59", QDate(2026, 12, 9), QTime(23, 59, 59)},
        ParseRow{"IsoTUnderIsoSettings", "C", "2026-12-09T08:00", QDate(2026, 12, 9), QTime(8, 0)},
        ParseRow{"IsoSpacesAround", "MonthFirst12h", "  2026-12-09  08:00  ", QDate(2026, 12, 9), QTime(8, 0)},
        ParseRow{"DotsDayFirst", "MonthFirst12h", "13.12.2026", QDate(2026, 12, 13)},
        ParseRow{"DotsWithSeconds", "MonthFirst12h", "13.12.2026 3:27:44", QDate(2026, 12, 13), QTime(3, 27, 44)},
        ParseRow{"DotsWithMinutes", "C", "5.3.2026 03:27", kDay, QTime(3, 27)},
        ParseRow{"IsoLeapDay", "MonthFirst12h", "2024-02-29", QDate(2024, 2, 29)},
        ParseRow{"IsoNoLeapDay", "MonthFirst12h", "2026-02-29", kNoDate},
        ParseRow{"DotsDayPastTheMonth", "C", "31.04.2026", kNoDate},
        ParseRow{"IsoHourOnly", "MonthFirst12h", "2026-12-09 08", kNoDate},
        ParseRow{"IsoOneDigitMinutes", "MonthFirst12h", "2026-12-09 8:0", kNoDate},
        ParseRow{"IsoHourTwentyFour", "MonthFirst12h", "2026-12-09 24:00", kNoDate},
        ParseRow{"IsoFraction", "MonthFirst12h", "2026-12-09 08:00:00.5", kNoDate},
        ParseRow{"IsoZone", "MonthFirst12h", "2026-12-09T08:00Z", kNoDate},
        ParseRow{"IsoTWithoutTime", "MonthFirst12h", "2026-12-09T", kNoDate},
        ParseRow{"IsoWordAfter", "MonthFirst12h", "2026-12-09 08:00 утро", kNoDate},
        ParseRow{"DotsTwoDigitYear", "C", "13.12.26", kNoDate},
        ParseRow{"DotsT", "C", "13.12.2026T03:27", kNoDate},
        ParseRow{"DotsMarker", "C", "13.12.2026 3:27 PM", kNoDate},
        ParseRow{"SlashesNotGuessed", "DayFirst", "12/13/2026 3:48:49 AM", kNoDate},
        ParseRow{"SlashedIsoNotGuessed", "DayFirst", "2026/12/13", kNoDate},
        ParseRow{"FreeText", "DayFirst", "9 декабря, утро", kNoDate},
        ParseRow{"TabBeforeIso", "MonthFirst12h", "\t2026-12-09", kNoDate}),
    rowName<ParseRow>);

// ---------------------------------------------------------------------------
// A journal moved between locales

struct MovedRow
{
    std::string name;
    friend void PrintTo(const MovedRow &row, std::ostream *os) { *os << row.name; }
    // None of the rows gives both writtenUnder and text. Rows with writtenUnder build their text
    // in the test from the moment.
    std::string writtenUnder; // empty: text is what the user typed
    std::string readUnder;
    QString text;             // when typed
    QDate date;               // invalid: the text must stay unread
    QTime time = QTime(0, 0);
};

class MovedJournal : public ::testing::TestWithParam<MovedRow>
{
};

TEST_P(MovedJournal, ReadsTheSameMomentOrNone)
{
    const MovedRow &row = GetParam();
    // The moment the text was written for, or the one a typed text means.
    const QDate day = row.date.isValid() ? row.date : QDate(2026, 12, 13);
    const QString text =
        row.writtenUnder.empty() ? row.text : datetext::dateTimeText(at(day, row.time), settingsNamed(row.writtenUnder));
    double read = 0;
    const bool ok = datetext::tryParseDateTime(text, settingsNamed(row.readUnder), kYear, read);
    if (row.date.isValid()) {
        EXPECT_TRUE(ok) << text.toStdString();
        EXPECT_EQ(read, at(row.date, row.time)) << text.toStdString();
    } else {
        // The message shows what was wrongly read, as an ISO moment, which helps when a row fails.
        EXPECT_FALSE(ok) << text.toStdString() << " read as " << stamp::toDateTime(read).toString(Qt::ISODate).toStdString();
    }
}

// The moment the tests write their example texts for: 13 December 2026.
const QDate kDecember13(2026, 12, 13);

INSTANTIATE_TEST_SUITE_P(
    Rows, MovedJournal,
    ::testing::Values(
        // Slash forms read one way in America and another in France: no guess.
        MovedRow{"AmericanToRussian", "en_US", "ru_RU", {}, kNoDate, QTime(3, 48, 49)},
        MovedRow{"AmericanToC", "en_US", "C", {}, kNoDate, QTime(15, 48, 49)},
        MovedRow{"CToRussian", "C", "ru_RU", {}, QDate(2026, 12, 9), QTime(8, 0)},
        MovedRow{"CMidnightToRussian", "C", "ru_RU", {}, QDate(2026, 12, 9)},
        MovedRow{"CToAmerican", "C", "en_US", {}, kDecember13, QTime(23, 59, 59)},
        MovedRow{"RussianToAmerican", "ru_RU", "en_US", {}, kDecember13, QTime(3, 27, 44)},
        MovedRow{"RussianMidnightToAmerican", "ru_RU", "en_US", {}, kDecember13},
        MovedRow{"RussianToKorean", "ru_RU", "ko_KR", {}, kDecember13, QTime(15, 0, 1)},
        MovedRow{"GermanToC", "de_DE", "C", {}, kDecember13, QTime(9, 8, 7)},
        MovedRow{"GermanToAmerican", "de_DE", "en_US", {}, kDecember13, QTime(21, 8, 7)},
        MovedRow{"JapaneseToRussian", "ja_JP", "ru_RU", {}, kNoDate, QTime(9, 8, 7)},
        // What the original Windows program wrote under a Russian system.
        MovedRow{"OriginalRussianToAmerican", "", "en_US", QStringLiteral("13.12.2026 3:27:44"), kDecember13,
                 QTime(3, 27, 44)},
        MovedRow{"OriginalRussianToC", "", "C", QStringLiteral("13.12.2026 3:27:44"), kDecember13,
                 QTime(3, 27, 44)},
        MovedRow{"IsoWithTToRussian", "", "ru_RU", QStringLiteral("2026-12-09T08:00:00"), QDate(2026, 12, 9),
                 QTime(8, 0)},
        MovedRow{"TypedWordsInRussian", "", "ru_RU", QStringLiteral("9 декабря, утро"), kNoDate},
        MovedRow{"TypedWordsInAmerican", "", "en_US", QStringLiteral("вчера ночью"), kNoDate},
        MovedRow{"TypedQuestionMark", "", "C", QStringLiteral("?"), kNoDate}),
    rowName<MovedRow>);

struct HintRow
{
    std::string name;
    friend void PrintTo(const HintRow &row, std::ostream *os) { *os << row.name; }
    std::string settings;
    QString expected;
};

class UnreadableDateHint : public ::testing::TestWithParam<HintRow>
{
};

TEST_P(UnreadableDateHint, ShowsTheUsersForm)
{
    const DateSettings &settings = settingsNamed(GetParam().settings);
    // The hint ends with an example of the user's own form, written for 13 December 2026 at
    // 03:27:44.
    const QString hint = datetext::unreadableDateHint(settings);
    EXPECT_EQ(hint, GetParam().expected);
    // The example is itself a date that reads.
    double m = 0;
    // The first colon in the hint ends its label. Skipping that colon and the space after it
    // leaves only the example, which must then read under the same settings. A colon earlier in
    // the label would break this slice.
    EXPECT_TRUE(datetext::tryParseDateTime(hint.sliced(hint.indexOf(u':') + 2), settings, kYear, m));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnreadableDateHint,
    ::testing::Values(HintRow{"Russian", "ru_RU", "Дата не распознана. Ожидается: 13.12.2026 03:27:44"},
                      HintRow{"American", "en_US", "Дата не распознана. Ожидается: 12/13/2026 3:27:44 AM"},
                      HintRow{"C", "C", "Дата не распознана. Ожидается: 2026-12-13 03:27:44"}),
    rowName<HintRow>);

} // namespace
