#include "stamp.h"

#include <charconv>
#include <cmath>

namespace stamp {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

} // namespace

double fromDateAndTime(QDate date, QTime time)
{
    return double(kEpoch.daysTo(date)) + double(time.msecsSinceStartOfDay()) / double(kMsPerDay);
}

double fromDateTime(const QDateTime &local)
{
    return fromDateAndTime(local.date(), local.time());
}

QDateTime toDateTime(double moment)
{
    double days = std::floor(moment);
    qint64 ms = std::llround((moment - days) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        days += 1;
        ms -= kMsPerDay;
    }
    return QDateTime(kEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

namespace {

// A positive decimal number as its digits, with exponent the power of ten of
// digits[0].
struct Decimal
{
    QByteArray digits;
    int exponent = 0;
};

// The exact decimal expansion of the double, far past the 15th digit, so
// that the half-up rounding sees the true digits. std::to_chars ignores the C
// library's locale, which the running program takes from the user: printf
// would write a decimal comma (or a two-byte sign) here.
Decimal exactDecimal(double magnitude)
{
    char buf[160];
    const auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 120);
    Q_ASSERT(error == std::errc());
    Decimal decimal;
    const QByteArrayView text(buf, end - buf);
    const qsizetype e = text.indexOf('e');
    for (qsizetype i = 0; i < e; ++i) {
        if (text[i] != '.')
            decimal.digits.append(text[i]);
    }
    const char *from = text.data() + e + 1;
    if (*from == '+')
        ++from;
    std::from_chars(from, text.data() + text.size(), decimal.exponent);
    return decimal;
}

void roundHalfUp(Decimal &decimal, int significant)
{
    QByteArray &digits = decimal.digits;
    const bool roundUp = digits[significant] >= '5';
    digits.truncate(significant);
    if (!roundUp)
        return;
    int i = significant - 1;
    while (i >= 0 && digits[i] == '9')
        digits[i--] = '0';
    if (i >= 0) {
        digits[i] = char(digits[i] + 1);
    } else {
        digits.prepend('1');
        digits.chop(1);
        ++decimal.exponent;
    }
}

QString withPoint(const Decimal &decimal, bool negative, QChar decimalSeparator)
{
    const QByteArray &digits = decimal.digits;
    const int exponent = decimal.exponent;
    QByteArray intPart;
    QByteArray fracPart;
    if (exponent >= 0) {
        const int intDigits = exponent + 1;
        if (intDigits >= digits.size()) {
            intPart = digits + QByteArray(intDigits - digits.size(), '0');
        } else {
            intPart = digits.first(intDigits);
            fracPart = digits.sliced(intDigits);
        }
    } else {
        intPart = "0";
        fracPart = QByteArray(-exponent - 1, '0') + digits;
    }
    while (fracPart.endsWith('0'))
        fracPart.chop(1);

    QString out;
    if (negative)
        out += u'-';
    out += QString::fromLatin1(intPart);
    if (!fracPart.isEmpty()) {
        out += decimalSeparator;
        out += QString::fromLatin1(fracPart);
    }
    return out;
}

} // namespace

QString text(double moment, QChar decimalSeparator)
{
    Decimal decimal = exactDecimal(std::fabs(moment));
    constexpr int kSignificant = 15;
    roundHalfUp(decimal, kSignificant);
    if (moment == 0)
        return QStringLiteral("0");
    return withPoint(decimal, moment < 0, decimalSeparator);
}

} // namespace stamp
