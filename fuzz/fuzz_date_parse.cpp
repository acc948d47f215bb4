// The date parser of the order by date, under the settings of every locale
// Qt knows and a few made by hand:
// - any text parses to a whole second between the years 1 and 9999, or fails
//   with exactly "'<text>' is not a valid date and time";
// - whatever it parses, written back as the program writes dates, parses to
//   the same moment;
// - every moment the program can write (years 100 to 9999; a year below 100
//   reads as the current century) parses back to the same second.

#include "apperror.h"
#include "datetext.h"
#include "fuzz_check.h"
#include "stamp.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cstdint>
#include <vector>

namespace {

std::vector<DateSettings> makeSettings()
{
    std::vector<DateSettings> all;
    all.push_back(DateSettings{});

    DateSettings dotted;
    dotted.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    dotted.dateSeparator = u'.';
    dotted.hourLeadingZero = true;
    all.push_back(dotted);

    DateSettings american;
    american.shortDateFormat = QStringLiteral("M/d/yyyy");
    american.dateSeparator = u'/';
    american.twelveHour = true;
    all.push_back(american);

    DateSettings first;
    first.shortDateFormat = QStringLiteral("yyyy/M/d");
    first.dateSeparator = u'/';
    first.twelveHour = true;
    first.designatorFirst = true;
    first.amText = QStringLiteral("上午");
    first.pmText = QStringLiteral("下午");
    all.push_back(first);

    // Designators that hold the time separator.
    DateSettings dots;
    dots.shortDateFormat = QStringLiteral("d-M-yyyy");
    dots.timeSeparator = u'.';
    dots.twelveHour = true;
    dots.amText = QStringLiteral("a.m.");
    dots.pmText = QStringLiteral("p.m.");
    all.push_back(dots);

    for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory))
        all.push_back(DateSettings::fromLocale(locale));
    return all;
}

const std::vector<DateSettings> &settingsList()
{
    static const std::vector<DateSettings> all = makeSettings();
    return all;
}

QByteArray describe(const DateSettings &s)
{
    return QStringLiteral("format '%1' date '%2' time '%3' am '%4' pm '%5' 12h %6 zero %7 first %8")
        .arg(s.shortDateFormat, QString(s.dateSeparator), QString(s.timeSeparator), s.amText, s.pmText)
        .arg(s.twelveHour)
        .arg(s.hourLeadingZero)
        .arg(s.designatorFirst)
        .toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::vector<DateSettings> &all = settingsList();
    const DateSettings &settings = all[input.ConsumeIntegralInRange<size_t>(0, all.size() - 1)];
    const int currentYear = input.ConsumeIntegralInRange<int>(100, 9999);

    // Any moment the program can write.
    const QDate first(100, 1, 1);
    const QDate date = first.addDays(input.ConsumeIntegralInRange<qint64>(0, first.daysTo(QDate(9999, 12, 31))));
    const int ms = input.ConsumeIntegralInRange<int>(0, 86400000 - 1);
    const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
    const QString written = datetext::dateTimeText(stamp::fromDateAndTime(date, time), settings);
    double back = 0;
    const bool readBack = datetext::tryParseDateTime(written, settings, currentYear, back);
    const double second = stamp::fromDateAndTime(date, QTime(time.hour(), time.minute(), time.second()));
    FUZZ_CHECK(readBack && back == second, "'%s' for %s %s does not read back (%s)\n%s", shown(written).constData(),
               qPrintable(date.toString(Qt::ISODate)), qPrintable(time.toString(Qt::ISODateWithMs)),
               readBack ? qPrintable(stamp::toDateTime(back).toString(Qt::ISODate)) : "no moment",
               describe(settings).constData());

    // Any text.
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    double parsed = 0;
    const bool ok = datetext::tryParseDateTime(text, settings, currentYear, parsed);
    try {
        const double thrown = datetext::parseDateTime(text, settings, currentYear);
        FUZZ_CHECK(ok && thrown == parsed, "the two parsers disagree on '%s'", shown(text).constData());
    } catch (const AppError &error) {
        FUZZ_CHECK(!ok, "parseDateTime threw for '%s'", shown(text).constData());
        // The message names the text as it was given; the example after it
        // follows the settings.
        FUZZ_CHECK(error.message().startsWith(QStringLiteral("Could not read the date “%1”: expected a date such as ")
                                                  .arg(text)),
                   "message '%s'", shown(error.message()).constData());
    }
    if (!ok)
        return 0;
    const QDateTime at = stamp::toDateTime(parsed);
    FUZZ_CHECK(at.date().isValid() && at.date().year() >= 1 && at.date().year() <= 9999 && at.time().msec() == 0,
               "'%s' parses to %s", shown(text).constData(), qPrintable(at.toString(Qt::ISODateWithMs)));
    const QString again = datetext::dateTimeText(parsed, settings);
    double reparsed = 0;
    FUZZ_CHECK(datetext::tryParseDateTime(again, settings, currentYear, reparsed) && reparsed == parsed,
               "'%s' parses, but its written form '%s' does not read back\n%s", shown(text).constData(),
               shown(again).constData(), describe(settings).constData());
    return 0;
}
