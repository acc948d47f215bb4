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

QString text(double moment, QChar decimalSeparator)
{
    // The exact decimal expansion of the double, far past the 15th digit, so
    // that the half-up rounding below sees the true digits. std::to_chars
    // ignores the C library's locale, which the running program takes from
    // the user: printf would write a decimal comma (or a two-byte sign) here.
    char buf[160];
    const auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(moment), std::chars_format::scientific, 120);
    Q_ASSERT(error == std::errc());
    QByteArray digits;
    int exponent = 0;
    {
        const QByteArrayView text(buf, end - buf);
        const qsizetype e = text.indexOf('e');
        for (qsizetype i = 0; i < e; ++i) {
            if (text[i] != '.')
                digits.append(text[i]);
        }
        const char *from = text.data() + e + 1;
        if (*from == '+')
            ++from;
        std::from_chars(from, text.data() + text.size(), exponent);
    }
    constexpr int kSignificant = 15;
    const bool roundUp = digits[kSignificant] >= '5';
    digits.truncate(kSignificant);
    if (roundUp) {
        int i = kSignificant - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            digits[i] = char(digits[i] + 1);
        } else {
            digits.prepend('1');
            digits.chop(1);
            ++exponent;
        }
    }
    if (moment == 0)
        return QStringLiteral("0");

    // Place the decimal point: exponent is the power of ten of digits[0].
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
    if (moment < 0)
        out += u'-';
    out += QString::fromLatin1(intPart);
    if (!fracPart.isEmpty()) {
        out += decimalSeparator;
        out += QString::fromLatin1(fracPart);
    }
    return out;
}

} // namespace stamp
