#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The user's date and time settings, read from the system locale at start-up
// and again when the system announces a change. Plain data, so that the
// conversions below can be tested for any locale without touching the
// environment.
struct DateSettings
{
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd"); // Qt pattern, numeric
    QChar dateSeparator = u'-';
    QChar timeSeparator = u':';
    QChar decimalSeparator = u'.';
    QString amText = QStringLiteral("AM");
    QString pmText = QStringLiteral("PM");
    bool twelveHour = false;
    bool hourLeadingZero = false;
    bool designatorFirst = false;

    bool operator==(const DateSettings &) const = default;

    static DateSettings fromLocale(const QLocale &locale);
    static DateSettings fromSystem() { return fromLocale(QLocale::system()); }
};

namespace datetext {

// The year two-number dates take: the current one, read at each call so a
// program left running over New Year follows it.
int thisYear();

// A moment as the user reads it: the short date, then a space and the time
// (left out at exactly midnight).
QString dateTimeText(double moment, const DateSettings &settings);

// Parses a date text as the list's order by date reads it and returns its
// moment: in the user's form first (two-number dates take currentYear; years
// 0 to 99 take its century), then in the forms that mean the same day in
// every locale, yyyy-MM-dd (with ' ' or 'T' before a time) and d.M.yyyy, each
// with an optional H:mm or H:mm:ss.
// Throws AppError "'<text>' is not a valid date and time".
double parseDateTime(const QString &text, const DateSettings &settings, int currentYear);

// Non-throwing form for the sort's key pass.
bool tryParseDateTime(const QString &text, const DateSettings &settings, int currentYear,
                      double &moment);

// What the user sees at a date text that cannot be read: that it was not
// recognised, and an example of the form that is.
QString unreadableDateHint(const DateSettings &settings);

} // namespace datetext
