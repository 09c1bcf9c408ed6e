/*
 * Formats a number in two rounding passes. snprintf first rounds it to precision significant
 * digits, then the digit string is rounded again by hand to a fixed count of decimals, and a carry
 * can add an integer digit. Values with too many integer digits switch to printf exponent form.
 */
#include "widgets/FixedFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

QString FormatFixed(double value, int precision, int digits)
{
    const QLocale locale;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The clamps bound the printf precision, so the output always fits the 64-byte buffer.
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);

    // The significant digits and the decimal exponent of |value|, rounded to `precision` digits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    std::string significand;
    const char *p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            significand += *p;
    const int exponent = std::atoi(p + 1);
    // Example: 0.316228 at precision 7 prints "3.162280e-01", which gives significand "3162280",
    // exponent -1 and integerDigits 0.
    int integerDigits = value == 0.0 ? 1 : exponent + 1;

    if (integerDigits > precision)
    {
        std::snprintf(buffer, sizeof buffer, "%.*E", precision - 1, value);
        return QString::fromLatin1(buffer).replace(QLatin1Char('.'), locale.decimalPoint());
    }

    // Digits of the number from the first integer digit (or leading zeros) to `digits` decimals.
    std::string all;
    if (integerDigits <= 0)
    {
        // The leading zeros make the string start at the ones digit: the example becomes
        // "03162280" with integerDigits 1.
        all.assign(static_cast<size_t>(1 - integerDigits), '0');
        integerDigits = 1;
    }
    all += significand;
    const size_t keep = static_cast<size_t>(integerDigits + digits);
    bool roundUp = false;
    if (all.size() > keep)
    {
        // Only the first dropped digit decides the rounding. With 2 decimals keep is 3 and all[3]
        // is '6', so "031" rounds up to "032", which is shown as "0.32".
        roundUp = all[keep] >= '5';
        all.resize(keep);
    }
    // When there are fewer digits than needed, zeros pad the string: 12345.678 gives "1234568",
    // padded to "12345680" and shown as "12345.680".
    all.resize(keep, '0');
    if (roundUp)
    {
        size_t i = all.size();
        while (i > 0)
        {
            --i;
            if (all[i] == '9')
                all[i] = '0';
            else
            {
                ++all[i];
                break;
            }
            // A carry past the first digit adds a new one: 9.996 with 2 decimals goes from "999"
            // to "000" and then to "1000", shown as "10.00".
            if (i == 0)
            {
                all.insert(all.begin(), '1');
                ++integerDigits;
            }
        }
    }
    // Drop surplus leading zeros of the integer part.
    while (integerDigits > 1 && all.front() == '0')
    {
        all.erase(all.begin());
        --integerDigits;
    }

    QString text = QString::fromLatin1(all.data(), integerDigits);
    if (digits > 0)
        text += locale.decimalPoint() + QString::fromLatin1(all.data() + integerDigits, digits);
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    // A negative value that rounds to all zeros, such as -0.001 with 2 decimals, gets no minus
    // sign.
    if (value < 0 && !zero)
        text.prepend(locale.negativeSign());
    return text;
}
