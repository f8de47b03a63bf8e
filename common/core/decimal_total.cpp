#include "common/core/decimal_total.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace purso {

namespace {

constexpr int kMaxScale = 18;
constexpr AmountUnits kLimit = AmountUnits{1'000'000'000'000'000'000} * 1'000'000'000'000'000'000;

AmountUnits Power10(int n) {
    AmountUnits power = 1;
    for (int i = 0; i < n; ++i)
        power *= 10;
    return power;
}

// The shortest text of a double as digits and a power of ten: 12.345 is
// 12345 and 3 (decimals), 1e+21 is 1 and -21. False for what has no such form.
bool Decompose(double value, std::int64_t& digits, int& decimals) {
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, value);
    if (written.ec != std::errc()) return false;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    digits = 0;
    decimals = 0;
    bool fraction = false;
    int count = 0;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        if (++count > 18) return false;
        digits = digits * 10 + (*p - '0');
        if (fraction) ++decimals;
    }
    if (p < written.ptr) decimals -= std::atoi(p + 1);
    if (negative) digits = -digits;
    return true;
}

// The common case, without writing the number out: an amount that is the
// double nearest to a number of thousandths is that decimal, as its shortest
// text would show it. Below 10^12 no two thousandths share a double.
bool Thousandths(double amount, std::int64_t& thousandths) {
    if (!(std::fabs(amount) < 1e12)) return false;
    const double scaled = std::nearbyint(amount * 1000);
    if (scaled / 1000 != amount) return false;
    thousandths = static_cast<std::int64_t>(scaled);
    return true;
}

std::string DecimalText(AmountUnits units, int scale) {
    const bool negative = units < 0;
    std::string digits;
    for (AmountUnits rest = negative ? -units : units; rest > 0 || int(digits.size()) <= scale;
         rest /= 10)
        digits.insert(digits.begin(), char('0' + int(rest % 10)));
    if (scale > 0) digits.insert(digits.end() - scale, '.');
    return negative ? '-' + digits : digits;
}

} // namespace

void DecimalTotal::Add(double amount) {
    const double sum = sum_ + amount;
    carry_ += std::fabs(sum_) >= std::fabs(amount) ? (sum_ - sum) + amount : (amount - sum) + sum_;
    sum_ = sum;
    if (exact_) exact_ = AddExactly(amount);
}

bool DecimalTotal::AddExactly(double amount) {
    std::int64_t digits = 0;
    int decimals = 0;
    if (!std::isfinite(amount)) return false;
    if (!Thousandths(amount, digits)) {
        if (!Decompose(amount, digits, decimals)) return false;
    } else {
        decimals = 3;
    }
    AmountUnits value = digits;
    if (decimals < 0) {
        if (-decimals > kMaxScale) return false;
        value *= Power10(-decimals);
        decimals = 0;
    }
    if (decimals > kMaxScale) return false;
    if (decimals > scale_) {
        units_ *= Power10(decimals - scale_);
        scale_ = decimals;
    } else {
        value *= Power10(scale_ - decimals);
    }
    units_ += value;
    return units_ < kLimit && units_ > -kLimit;
}

double DecimalTotal::Value() const {
    if (!exact_) return sum_ + carry_;
    // Both exact doubles, one division gives the double nearest the quotient.
    constexpr AmountUnits kExactInDouble = AmountUnits{1} << 53;
    if (units_ <= kExactInDouble && units_ >= -kExactInDouble)
        return static_cast<double>(static_cast<std::int64_t>(units_)) /
               static_cast<double>(static_cast<std::int64_t>(Power10(scale_)));
    const std::string text = DecimalText(units_, scale_);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace purso
