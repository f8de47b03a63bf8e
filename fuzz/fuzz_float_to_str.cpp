// The general number format for any double: never crashes, stays within its
// shape (at most 15 significant digits, no separators), and reads back close
// to the value for every finite one.
#include "common/core/numbers.h"
#include "fuzz/fuzz_text.h"

#include <cmath>
#include <cstring>

namespace {

int SignificantDigits(const QString& text) {
    const QString mantissa = text.section(u'E', 0, 0);
    QString digits;
    for (const QChar c : mantissa)
        if (c.isDigit()) digits.append(c);
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    return static_cast<int>(digits.size());
}

// Fifteen digits keep the value to within half a unit of the fifteenth
// digit; reading the text back may add half a unit in the last place. The
// very largest doubles have no such text below the largest double, so they
// are written rounded down: within one unit.
double ReadBackTolerance(double value) {
    const double magnitude = std::fabs(value);
    const double leadingDigitUnit = std::pow(10.0, std::floor(std::log10(magnitude)));
    const double lastPlace = std::nextafter(magnitude, HUGE_VAL) - magnitude;
    const double digits = magnitude > 1.79769313486231e308 ? 1e-14 : 5e-15;
    return leadingDigitUnit * digits * (1 + 1e-9) + lastPlace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const QString text = FloatToStr(value);
    if (!std::isfinite(value)) return 0;
    FUZZ_CHECK(!text.isEmpty() && text.size() <= 24);
    FUZZ_CHECK(!text.contains(u',') && !text.contains(u' '));
    FUZZ_CHECK(text.startsWith(u'-') == (value < 0));
    FUZZ_CHECK(SignificantDigits(text) <= 15);
    double read = 0;
    FUZZ_CHECK(TryStrToFloat(text, read));
    FUZZ_CHECK(std::fabs(read - value) <= ReadBackTolerance(value));
    return 0;
}
