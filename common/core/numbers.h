#pragma once
// Number text as every page shows and reads it.
#include <QString>
#include <cstddef>
#include <string_view>

// General format: at most 15 significant digits, no thousands separators, no
// trailing zeros, "." only when there is a fraction, a leading "-" when
// negative; scientific notation only from 10^15 up or below 0.0001.
QString FloatToStr(double value);

// The same text in ASCII, without a QString: for loaders that write a cell per
// row (TStringGrid::SetCellUtf8(col, row, FloatToText(x).View())).
struct FloatText {
    char chars[32];
    std::size_t size = 0;
    std::string_view View() const { return {chars, size}; }
};
FloatText FloatToText(double value);

// Blanks around the text ignored, an optional sign, digits with at most one
// ".", an optional exponent; a "." without digits reads as 0 (what an amount
// box can hold). Anything else, and a number beyond the double range, fails
// with EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& text);
bool TryStrToFloat(const QString& text, double& value);
// The same reading of UTF-8 text, without a QString: for totals over grid cells.
bool TryStrToFloat(std::string_view utf8, double& value);

// The ASCII digits at [from, from + count) of text as a number, or -1 where
// one is not a digit: for the fixed fields of a date or a month.
int DigitsAt(const QString& text, qsizetype from, qsizetype count);

// Decimal integer with an optional sign and blanks around; otherwise
// EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& text);
