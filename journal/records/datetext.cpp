/*
 * Turns moments into text under a DateSettings built from a locale, and reads such texts back so
 * the list can sort records by date. fromLocale keeps the locale's settings only if four sample
 * moments come back unchanged through dateTimeText and tryParseDateTime; otherwise it falls back
 * to plainer settings. Parsing first tries the user's form through a Scanner over the text. It
 * then tries the fixed ISO and dotted forms with their own digit readers. Both paths build the
 * moment with stamp::fromDateAndTime.
 */
#include "datetext.h"

#include "apperror.h"
#include "stamp.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>

namespace {

enum class DateOrder { MDY, DMY, YMD };

// The first d, m, or y/e met, in either case, sets the order: "dd.MM.yyyy" gives DMY and
// "yyyy/M/d" gives YMD. A pattern with none of them reads as MDY.
DateOrder orderOf(const QString &format)
{
    for (const QChar c : format) {
        switch (c.toLower().unicode()) {
        case u'd':
            return DateOrder::DMY;
        case u'm':
            return DateOrder::MDY;
        case u'y':
        case u'e':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

// Reads a text from left to right and passes over spaces before each item. It keeps a reference to
// the caller's string, which must outlive it.
class Scanner
{
public:
    Scanner(const QString &text) : s(text) {}

    void skipSpaces()
    {
        while (pos < s.size() && s[pos] == u' ')
            ++pos;
    }

    bool atEnd() const { return pos >= s.size(); }

    // 1 to 4 digits: reading stops once the value has reached 1000.
    bool number(int &value)
    {
        skipSpaces();
        const qsizetype start = pos;
        int v = 0;
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9' && v < 1000) {
            v = v * 10 + (s[pos].unicode() - u'0');
            ++pos;
        }
        if (pos == start)
            return false;
        value = v;
        return true;
    }

    bool character(QChar c)
    {
        skipSpaces();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    bool word(const QString &w)
    {
        skipSpaces();
        // An empty word never matches, so a locale with no AM/PM text falls through to the English
        // markers.
        if (w.isEmpty() || s.size() - pos < w.size())
            return false;
        if (QStringView(s).sliced(pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        pos += w.size();
        return true;
    }

private:
    const QString &s;
    qsizetype pos = 0;
};

// -1 none, 0 AM, 12 PM.
int marker(Scanner &in, const DateSettings &settings)
{
    if (in.word(settings.amText) || in.word(QStringLiteral("AM")))
        return 0;
    if (in.word(settings.pmText) || in.word(QStringLiteral("PM")))
        return 12;
    return -1;
}

// The AM/PM marker may stand before or after the numbers. With one, hours run from 1 to 12, and 12
// counts as 0 before the base is added. For "12:30 PM": no marker comes first, hour is 12 and
// minute 30, then PM gives base 12; hour 12 becomes 0 and then 12, so the result is 45,000
// seconds. Minutes and seconds are optional, so "7" alone reads as 7:00:00.
bool scanTime(Scanner &in, const DateSettings &settings, int &seconds)
{
    int base = marker(in, settings);
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!in.number(hour))
        return false;
    if (in.character(settings.timeSeparator)) {
        if (!in.number(minute))
            return false;
        if (in.character(settings.timeSeparator) && !in.number(second))
            return false;
    }
    if (base < 0)
        base = marker(in, settings);
    if (base >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += base;
    }
    if (hour >= 24 || minute >= 60 || second >= 60)
        return false;
    seconds = hour * 3600 + minute * 60 + second;
    return true;
}

// Reads two or three numbers parted by the date separator and places them by the pattern's order.
// With three numbers, a year up to 99 takes the century of currentYear, so "5.3.26" under DMY in
// 2025 is 5 March 2026. With two numbers, the year is currentYear, and YMD patterns read month
// then day.
bool scanDate(Scanner &in, const DateSettings &settings, int currentYear, QDate &date)
{
    int n1 = 0;
    int n2 = 0;
    int n3 = 0;
    if (!in.number(n1) || !in.character(settings.dateSeparator) || !in.number(n2))
        return false;
    const DateOrder order = orderOf(settings.shortDateFormat);
    int y = 0;
    int m = 0;
    int d = 0;
    if (in.character(settings.dateSeparator)) {
        if (!in.number(n3))
            return false;
        switch (order) {
        case DateOrder::MDY:
            m = n1, d = n2, y = n3;
            break;
        case DateOrder::DMY:
            d = n1, m = n2, y = n3;
            break;
        case DateOrder::YMD:
            y = n1, m = n2, d = n3;
            break;
        }
        if (y <= 99)
            y += currentYear / 100 * 100;
    } else {
        y = currentYear;
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // The day is checked against its month and year, so 29 February fails in a year that is not a
    // leap year.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > QDate(y, m, 1).daysInMonth())
        return false;
    date = QDate(y, m, d);
    return true;
}

// Exactly `count` digits, or 1 to `count` when `exact` is false.
bool digits(QStringView text, qsizetype &pos, int count, bool exact, int &value)
{
    // pos is left after the digits read even when the count is wrong, and value is set either way.
    const qsizetype start = pos;
    int v = 0;
    while (pos < text.size() && pos - start < count && text[pos] >= u'0' && text[pos] <= u'9')
        v = v * 10 + (text[pos++].unicode() - u'0');
    value = v;
    return exact ? pos - start == count : pos > start;
}

bool literal(QStringView text, qsizetype &pos, QChar c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// H:mm or H:mm:ss, from pos to the end of the text.
bool plainTime(QStringView text, qsizetype pos, int &seconds)
{
    // Takes one or two hour digits, then exactly two each for minutes and seconds: "7:05" reads,
    // "7:5" does not, and nothing may follow.
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!digits(text, pos, 2, false, hour) || !literal(text, pos, u':') || !digits(text, pos, 2, true, minute))
        return false;
    if (literal(text, pos, u':') && !digits(text, pos, 2, true, second))
        return false;
    if (pos != text.size() || hour >= 24 || minute >= 60 || second >= 60)
        return false;
    seconds = hour * 3600 + minute * 60 + second;
    return true;
}

bool validDate(int y, int m, int d, int currentYear, QDate &date)
{
    // The same century rule as the user's form, so that every way of reading
    // a text agrees with what the program writes back for it.
    if (y <= 99)
        y += currentYear / 100 * 100;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > QDate(y, m, 1).daysInMonth())
        return false;
    date = QDate(y, m, d);
    return true;
}

// The forms that mean the same day in every locale: ISO yyyy-MM-dd with ' '
// or 'T' before the time, as the program writes under the C locale, and
// d.M.yyyy, as the Russian journals of the original program hold. Slash
// forms are not among them: 3/5 is March in one country and May in another.
bool readFixedForm(const QString &text, int currentYear, double &result)
{
    // Spaces around the text are trimmed first. The ISO form is tried first; on failure pos is
    // reset and the dotted form is tried, with its numbers passed to validDate as year, month and
    // day. After the date, a 'T' (ISO only) or a run of spaces must lead to a time that reaches
    // the end. "2024-03-05 07:05" gives 5 March 2024 at 25,500 seconds, while "2024-03-05x" fails.
    QStringView t = text;
    while (!t.isEmpty() && t.front() == u' ')
        t = t.sliced(1);
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    qsizetype pos = 0;
    int n1 = 0;
    int n2 = 0;
    int n3 = 0;
    QDate date;
    bool iso = false;
    if (digits(t, pos, 4, true, n1) && literal(t, pos, u'-') && digits(t, pos, 2, false, n2)
        && literal(t, pos, u'-') && digits(t, pos, 2, false, n3)) {
        iso = true;
        if (!validDate(n1, n2, n3, currentYear, date))
            return false;
    } else {
        pos = 0;
        if (!digits(t, pos, 2, false, n1) || !literal(t, pos, u'.') || !digits(t, pos, 2, false, n2)
            || !literal(t, pos, u'.') || !digits(t, pos, 4, true, n3) || !validDate(n3, n2, n1, currentYear, date))
            return false;
    }
    int seconds = 0;
    if (pos < t.size()) {
        if (iso && t[pos] == u'T') {
            ++pos;
        } else if (t[pos] == u' ') {
            while (pos < t.size() && t[pos] == u' ')
                ++pos;
        } else {
            return false;
        }
        if (!plainTime(t, pos, seconds))
            return false;
    }
    result = stamp::fromDateAndTime(date, QTime(0, 0).addSecs(seconds));
    return true;
}

QString pad2(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

// Writes the pattern run by run. d and M give the number, with two digits when the run is two or
// more long. Any run of y gives the year padded to four digits, and other characters are copied.
// "d.MM.yyyy" for 5 March 2024 gives "5.03.2024".
QString dateText(QDate date, const DateSettings &settings)
{
    const QString &f = settings.shortDateFormat;
    QString out;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        if (c == u'd')
            out += run >= 2 ? pad2(date.day()) : QString::number(date.day());
        else if (c == u'M')
            out += run >= 2 ? pad2(date.month()) : QString::number(date.month());
        else if (c == u'y')
            out += QString::number(date.year()).rightJustified(4, u'0');
        else
            out += QString(run, c);
        i += run;
    }
    return out;
}

// Seconds are always written, so the text keeps the moment to the second. In 12-hour form, hour 0
// becomes 12 AM and 13 becomes 1 PM. 13:05:09 with no leading zero and ':' gives "1:05:09 PM", or
// "PM 1:05:09" when the designator comes first.
QString timeText(QTime time, const DateSettings &settings)
{
    int hour = time.hour();
    QString designator;
    if (settings.twelveHour) {
        designator = hour < 12 ? settings.amText : settings.pmText;
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    QString out = settings.hourLeadingZero ? pad2(hour) : QString::number(hour);
    out += settings.timeSeparator + pad2(time.minute()) + settings.timeSeparator + pad2(time.second());
    if (settings.twelveHour)
        out = settings.designatorFirst ? designator + u' ' + out : out + u' ' + designator;
    return out;
}

// Accepts a pattern with exactly one run each of d and M, one or two long, and one run of y, two
// or four long, with no other letter, digit or quote. "d/M/yy" passes; "dd MMM yyyy" does not.
bool isNumericDatePattern(const QString &f)
{
    int d = 0;
    int m = 0;
    int y = 0;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        if (c == u'd') {
            if (run > 2)
                return false;
            ++d;
        } else if (c == u'M') {
            if (run > 2)
                return false;
            ++m;
        } else if (c == u'y') {
            if (run != 2 && run != 4)
                return false;
            ++y;
        } else if (c.isLetterOrNumber() || c == u'\'') {
            return false;
        }
        i += run;
    }
    return d == 1 && m == 1 && y == 1;
}

// Writes four sample moments and reads each back under the same settings, requiring the exact
// moment. The samples are a late second on 31 December, single-digit fields, a year of another
// century, a second past noon for 12-hour forms, and midnight, whose time is left out.
bool roundTrips(const DateSettings &s)
{
    const int year = datetext::thisYear();
    const QDateTime samples[] = {
        QDateTime(QDate(year, 12, 31), QTime(23, 59, 58)),
        QDateTime(QDate(year, 2, 3), QTime(1, 2, 3)),
        QDateTime(QDate(1999, 11, 10), QTime(12, 0, 1)),
        QDateTime(QDate(year, 1, 2), QTime(0, 0, 0)),
    };
    for (const QDateTime &sample : samples) {
        const double m = stamp::fromDateTime(sample);
        double back = 0;
        if (!datetext::tryParseDateTime(datetext::dateTimeText(m, s), s, year, back) || back != m)
            return false;
    }
    return true;
}

// The mark between hours and minutes, when the pattern has one a person
// would type: a single punctuation character. Quoted literals ("HH 'h' mm")
// and words ("h སྐར་མ་ mm", whose syllable marks count as punctuation) are
// no separator, and neither is format syntax such as the quote itself.
QChar timeSeparatorOf(const QString &pattern)
{
    const auto isHour = [](QChar c) { return c == u'h' || c == u'H'; };
    const auto hour = std::find_if(pattern.cbegin(), pattern.cend(), isHour);
    if (hour == pattern.cend())
        return u':';
    qsizetype from = hour - pattern.cbegin();
    while (from < pattern.size() && isHour(pattern[from]))
        ++from;
    const qsizetype minute = pattern.indexOf(u'm', from);
    if (minute < 0)
        return u':';
    // Takes the text between the first run of hour letters and the next m, spaces trimmed. "h.mm
    // a" gives '.', while "HH 'h' mm" leaves three characters and falls back to ':'.
    const QString between = pattern.sliced(from, minute - from).trimmed();
    if (between.size() == 1 && between.front().isPunct() && between.front() != u'\'')
        return between.front();
    return u':';
}

} // namespace

// Builds settings from the locale's short date and time patterns. Only numeric date patterns are
// taken, and two-digit years are widened, so "dd.MM.yy" becomes "dd.MM.yyyy" with '.' as
// separator. A pattern that fails keeps the ISO default.
DateSettings DateSettings::fromLocale(const QLocale &locale)
{
    DateSettings s;
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? u'.' : locale.decimalPoint().front();

    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (isNumericDatePattern(date)) {
        // Four-digit years, so that every date the program writes reads back
        // as the same day whatever its century.
        if (!date.contains(QLatin1String("yyyy")))
            date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        const auto separator = std::find_if(date.cbegin(), date.cend(), [](QChar c) { return c.isPunct(); });
        // A pattern that parts its numbers with spaces alone has no separator
        // to read them by.
        if (separator != date.cend()) {
            s.shortDateFormat = date;
            s.dateSeparator = *separator;
        }
    }

    const QString time = locale.timeFormat(QLocale::ShortFormat);
    // The 12-hour form is taken from any a or A in the time pattern. The designator comes first
    // when it stands before the first hour letter.
    qsizetype hourAt = -1;
    qsizetype apAt = -1;
    for (qsizetype i = 0; i < time.size(); ++i) {
        const QChar c = time[i];
        if (hourAt < 0 && (c == u'h' || c == u'H'))
            hourAt = i;
        if (apAt < 0 && (c == u'a' || c == u'A'))
            apAt = i;
    }
    s.twelveHour = apAt >= 0;
    s.hourLeadingZero = time.contains(QLatin1String("hh")) || time.contains(QLatin1String("HH"));
    s.designatorFirst = s.twelveHour && hourAt >= 0 && apAt < hourAt;
    s.timeSeparator = timeSeparatorOf(time);
    if (!locale.amText().isEmpty())
        s.amText = locale.amText();
    if (!locale.pmText().isEmpty())
        s.pmText = locale.pmText();

    // Every text the program writes must parse back under the same settings;
    // where a locale's own forms would not, plainer ones take their place.
    if (roundTrips(s))
        return s;
    // The second try keeps the locale's date with the default 24-hour time; the last keeps every
    // default except the decimal separator.
    DateSettings plainTime;
    plainTime.shortDateFormat = s.shortDateFormat;
    plainTime.dateSeparator = s.dateSeparator;
    plainTime.decimalSeparator = s.decimalSeparator;
    if (roundTrips(plainTime))
        return plainTime;
    DateSettings plain;
    plain.decimalSeparator = s.decimalSeparator;
    return plain;
}

// Midnight is left out, and a date alone parses back as midnight, so the round trip still holds.
QString datetext::dateTimeText(double m, const DateSettings &settings)
{
    const QDateTime at = stamp::toDateTime(m);
    QString out = dateText(at.date(), settings);
    const QTime t = at.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        out += u' ' + timeText(t, settings);
    return out;
}

namespace {

// After the date, one separator is passed over, for patterns that end in one, and then spaces.
// Anything left must be a complete time.
bool readUserForm(const QString &text, const DateSettings &settings, int currentYear, double &result)
{
    Scanner in(text);
    QDate date;
    if (!scanDate(in, settings, currentYear, date))
        return false;
    in.character(settings.dateSeparator);
    in.skipSpaces();
    int seconds = 0;
    if (!in.atEnd() && !scanTime(in, settings, seconds))
        return false;
    result = stamp::fromDateAndTime(date, QTime(0, 0).addSecs(seconds));
    return true;
}

} // namespace

// A text the user's form rejects, including one it reads only partly, is tried again in the fixed
// forms from its start.
bool datetext::tryParseDateTime(const QString &text, const DateSettings &settings, int currentYear, double &result)
{
    // A journal outlives the settings it was written under.
    return readUserForm(text, settings, currentYear, result) || readFixedForm(text, currentYear, result);
}

namespace {

// Day 13 cannot be taken for a month, so the example shows the order.
double exampleMoment()
{
    return stamp::fromDateAndTime(QDate(2026, 12, 13), QTime(3, 27, 44));
}

} // namespace

QString datetext::unreadableDateHint(const DateSettings &settings)
{
    return QCoreApplication::translate("DateText", "The date is not recognised. Expected: %1")
        .arg(datetext::dateTimeText(exampleMoment(), settings));
}

double datetext::parseDateTime(const QString &text, const DateSettings &settings, int currentYear)
{
    double m = 0;
    if (!datetext::tryParseDateTime(text, settings, currentYear, m))
        throw AppError(QCoreApplication::translate("DateText",
                                                   "Could not read the date “%1”: expected a date such as %2")
                           .arg(text, datetext::dateTimeText(exampleMoment(), settings)));
    return m;
}

int datetext::thisYear()
{
    return QDate::currentDate().year();
}
