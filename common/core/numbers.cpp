#include "common/core/numbers.h"

#include "common/core/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace {

constexpr int kPrecision = 15;
constexpr int kMaxFixedExponent = kPrecision - 1; // 10^15 and up is written with an exponent
constexpr int kMinFixedExponent = -4;             // so is everything below 0.0001
constexpr double kLargestReadable = 1.79769313486231e308;

// Writes the exponent of the scientific form: "E", "-" only when negative, no leading zeros.
char* WriteExponent(char* out, int exponent) {
    *out++ = 'E';
    if (exponent < 0) {
        *out++ = '-';
        exponent = -exponent;
    }
    return std::to_chars(out, out + 8, exponent).ptr;
}

// Amounts are mostly whole or in cents. When value * 100 rounds to a whole
// number k below 10^15, value differs from k / 100 by at most one part in 2^53,
// far less than half a unit of the 15th digit, so rounding to 15 digits gives
// exactly k / 100: it can be written from k without the general layout.
bool TryWriteCents(double value, char*& out) {
    const double cents = value * 100;
    if (!(std::fabs(cents) < 1e15) || cents != std::trunc(cents)) return false;
    auto whole = static_cast<std::int64_t>(cents);
    if (whole % 100 == 0) {
        out = std::to_chars(out, out + 24, whole / 100).ptr;
        return true;
    }
    if (whole < 0) {
        *out++ = '-';
        whole = -whole;
    }
    out = std::to_chars(out, out + 24, whole / 100).ptr;
    const int fraction = static_cast<int>(whole % 100);
    *out++ = '.';
    *out++ = static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) *out++ = static_cast<char>('0' + fraction % 10);
    return true;
}

// Lays out 15 significant digits (rounded once, as printf does) in fixed or
// scientific form without trailing zeros.
char* WriteGeneral(double value, char* out) {
    char digits[40];
    const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                      std::chars_format::scientific, kPrecision - 1);
    // digits holds "[-]d.dddddddddddddde[+-]xx".
    const char* p = digits;
    if (*p == '-') *out++ = *p++;
    char mantissa[kPrecision] = {};
    int count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') mantissa[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
    while (count > 1 && mantissa[count - 1] == '0')
        --count;

    if (exponent > kMaxFixedExponent || exponent < kMinFixedExponent) {
        *out++ = mantissa[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, mantissa + 1, count - 1);
            out += count - 1;
        }
        return WriteExponent(out, exponent);
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, mantissa, count);
        return out + count;
    }
    const int whole = exponent + 1;
    for (int i = 0; i < whole; ++i)
        *out++ = i < count ? mantissa[i] : '0';
    if (count > whole) {
        *out++ = '.';
        std::memcpy(out, mantissa + whole, count - whole);
        out += count - whole;
    }
    return out;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The text without the blanks around it, as ASCII, or empty when it holds
// anything outside ASCII (no such text is a number). Works on UTF-16 code
// units and UTF-8 bytes alike: both keep ASCII as it is and use only values
// from 0x80 up for everything else.
template <typename Unit> std::uint32_t CodeOf(Unit c) {
    return static_cast<std::make_unsigned_t<Unit>>(c);
}

template <typename Unit> std::string TrimmedAscii(const Unit* text, std::size_t size) {
    const auto blank = [](Unit c) { return CodeOf(c) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = size;
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    std::string ascii;
    ascii.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t c = CodeOf(text[i]);
        if (c >= 0x80) return {};
        ascii.push_back(static_cast<char>(c));
    }
    return ascii;
}

std::string TrimmedAscii(const QString& text) {
    return TrimmedAscii(text.utf16(), static_cast<std::size_t>(text.size()));
}

// Checks "[sign] digits [. digits] [(E|e) [sign] digits]" with at least one
// mantissa digit, or a lone point (with optional sign), which reads as 0.
// On success, number is the text as std::from_chars takes it (no "+").
bool ParseFloatSyntax(const std::string& s, std::string& number, bool& lonePoint) {
    std::size_t i = 0;
    number.clear();
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') number.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            ++mantissaDigits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number.push_back(s[i]);
    }
    lonePoint = mantissaDigits == 0 && point && i == s.size();
    if (lonePoint) return true;
    if (mantissaDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        number.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
        int exponentDigits = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++exponentDigits)
            number.push_back(s[i]);
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
}

// from_chars reports both overflow and underflow as out of range; a number
// too small to hold reads as zero, one too large is no valid value.
bool IsUnderflow(const std::string& number) {
    const char* p = number.c_str();
    if (*p == '-') ++p;
    long magnitude = 0; // decimal exponent of the leading digit
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (!seenNonZero) {
            if (*p != '0') {
                seenNonZero = true;
                if (afterPoint) --magnitude;
            } else if (afterPoint) {
                --magnitude;
            }
        } else if (!afterPoint) {
            ++magnitude;
        }
    }
    if (!seenNonZero) return true;
    const long exponent =
        *p == 'e' ? std::clamp(std::strtol(p + 1, nullptr, 10), -100000L, 100000L) : 0;
    return magnitude + exponent < 0;
}

EConvertError InvalidFloat(const QString& text) {
    return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace

FloatText FloatToText(double value) {
    FloatText text;
    const auto put = [&text](std::string_view chars) {
        std::memcpy(text.chars, chars.data(), chars.size());
        text.size = chars.size();
        return text;
    };
    if (std::isnan(value)) return put("NAN");
    if (std::isinf(value)) return put(value > 0 ? "INF" : "-INF");
    if (value == 0) return put("0"); // -0 too
    // At 15 digits the very largest doubles round up past the largest double,
    // a text no reader takes back; they are written rounded down instead.
    if (std::fabs(value) > kLargestReadable) value = std::copysign(kLargestReadable, value);
    char* end = text.chars;
    if (!TryWriteCents(value, end)) end = WriteGeneral(value, text.chars);
    text.size = std::size_t(end - text.chars);
    return text;
}

QString FloatToStr(double value) {
    const FloatText text = FloatToText(value);
    return QString::fromLatin1(text.chars, qsizetype(text.size));
}

static bool TryAsciiToFloat(const std::string& ascii, double& value) {
    std::string number;
    bool lonePoint = false;
    if (!ParseFloatSyntax(ascii, number, lonePoint)) return false;
    if (lonePoint) {
        value = 0;
        return true;
    }
    double parsed = 0;
    const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        if (!IsUnderflow(number)) return false;
        parsed = number[0] == '-' ? -0.0 : 0.0;
    } else if (error != std::errc() || ptr != number.data() + number.size()) {
        return false;
    }
    value = parsed;
    return true;
}

bool TryStrToFloat(const QString& text, double& value) {
    return TryAsciiToFloat(TrimmedAscii(text), value);
}

// "[-]digits[.digits]" of at most 15 digits, the form amounts are written in:
// the digits make an integer a double holds exactly, and so does the power of
// ten, so one division gives the correctly rounded value, as from_chars would.
static bool TryPlainDecimal(std::string_view text, double& value) {
    constexpr int kExactDigits = 15;
    static constexpr double kPowersOfTen[kExactDigits + 1] = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    std::int64_t digits = 0;
    int count = 0;
    int afterPoint = -1; // -1 until the point is seen
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && afterPoint < 0) {
            afterPoint = 0;
            continue;
        }
        if (!IsDigit(c) || ++count > kExactDigits) return false;
        digits = digits * 10 + (c - '0');
        if (afterPoint >= 0) ++afterPoint;
    }
    if (count == 0) return false;
    const double magnitude = double(digits) / kPowersOfTen[std::max(afterPoint, 0)];
    value = negative ? -magnitude : magnitude;
    return true;
}

bool TryStrToFloat(std::string_view utf8, double& value) {
    if (TryPlainDecimal(utf8, value)) return true;
    return TryAsciiToFloat(TrimmedAscii(utf8.data(), utf8.size()), value);
}

double StrToFloat(const QString& text) {
    double value = 0;
    if (!TryStrToFloat(text, value)) throw InvalidFloat(text);
    return value;
}

int StrToInt(const QString& text) {
    const std::string ascii = TrimmedAscii(text);
    // from_chars takes a "-" but no "+"; the digits after the sign are checked here.
    const bool hasSign = !ascii.empty() && (ascii[0] == '+' || ascii[0] == '-');
    const std::size_t digits = hasSign ? 1 : 0;
    const std::size_t start = hasSign && ascii[0] == '+' ? 1 : 0;
    bool valid = digits < ascii.size();
    for (std::size_t i = digits; valid && i < ascii.size(); ++i)
        valid = IsDigit(ascii[i]);
    int value = 0;
    if (valid) {
        const char* end = ascii.data() + ascii.size();
        const auto [ptr, error] = std::from_chars(ascii.data() + start, end, value);
        if (error == std::errc() && ptr == end) return value;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int DigitsAt(const QString& text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
