#include "common/roundfloat.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr int kMaxDecimals = 18; // 10^18 still fits in a 64-bit integer
constexpr long double kInt64Limit = 9223372036854775807.0L;
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;
} // namespace

double RoundFloat(int n, double x) {
    if (!std::isfinite(x)) return x;
    std::int64_t scale = 1;
    for (int i = 0; i < n && i < kMaxDecimals; ++i)
        scale *= 10;
    // The product and the half are formed in extended precision: in double,
    // 0.015 * 100 would already be 1.5 and round up.
    const long double scaled = static_cast<long double>(x) * scale;
    const long double t = x >= 0 ? scaled + 0.5L : scaled - 0.5L;
    // A 64-bit integer holds every total a household reaches, with cents;
    // beyond it the value has no fraction left to round.
    if (std::fabs(t) >= kInt64Limit) return x;
    const auto whole = static_cast<std::int64_t>(t);
    // Up to 2^53 both operands are exact doubles and one division gives the
    // nearest double of the quotient; above it, divide before rounding once.
    if (whole <= kExactInDouble && whole >= -kExactInDouble)
        return static_cast<double>(whole) / static_cast<double>(scale);
    return static_cast<double>(static_cast<long double>(whole) / scale);
}
