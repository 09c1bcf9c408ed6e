#pragma once

#include <QString>

// Numbers as the controls show them: the value rounded to `precision` significant digits, then
// written with `digits` decimals (half away from zero) and the current locale's decimal point.
// FormatFixed(0.316228, 7, 2) is "0.32"; FormatFixed(12345.678, 7, 3) is "12345.680".
// A value with more integer digits than `precision` is written in exponent form.
QString FormatFixed(double value, int precision, int digits);
