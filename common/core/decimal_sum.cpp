#include "common/core/decimal_sum.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace purso {

namespace {

constexpr int kShownDigits = 15;
// Rounding finer than this changes no double that an amount or a balance is.
constexpr int kFinestPlaces = 24;

// The decimal places of value written with 15 significant digits and no
// trailing zeros: 0 for 12, 2 for 0.15, 14 for -6.00000000000011.
int ShownPlaces(double value) {
    if (value == 0 || !std::isfinite(value)) return 0;
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value),
                                       std::chars_format::scientific, kShownDigits - 1);
    // text holds "d.dddddddddddddde[+-]xx".
    const char* e = std::find(text, written.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), written.ptr, exponent);
    const char* last = e - 1;
    while (last > text && (*last == '0' || *last == '.'))
        --last;
    const int significant = last == text ? 1 : int(last - text); // the point is not a digit
    return std::max(0, significant - 1 - exponent);
}

} // namespace

double DecimalSum(double a, double b) {
    const double sum = a + b;
    if (!std::isfinite(sum)) return sum;
    const int places = std::max(ShownPlaces(a), ShownPlaces(b));
    if (places > kFinestPlaces) return sum;
    // Up to 309 whole digits, the point and the places.
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, sum, std::chars_format::fixed, places);
    double rounded = sum;
    if (written.ec == std::errc{}) std::from_chars(text, written.ptr, rounded);
    return rounded == 0 ? 0.0 : rounded; // never a negative zero
}

} // namespace purso
