#pragma once

#include <QDateTime>
#include <QString>

// A moment is a local date and time held as days since 30 December 1899,
// the time of day being the fraction, at millisecond resolution.
namespace stamp {

inline constexpr double kMillisecond = 1.0 / 86400000.0;

double fromDateTime(const QDateTime &local);
double fromDateAndTime(QDate date, QTime time);
QDateTime toDateTime(double moment);
double now();

// The moment as the base name of a new record's files: rounded half up to 15
// significant digits, fixed notation, trailing zeros of the fraction dropped,
// no separator when no fraction digit remains.
QString text(double moment, QChar decimalSeparator);

} // namespace stamp
