/*
 * Turns an amount cell's text into a positive double, or into a problem text for the reader to
 * report. Each character is checked before std::from_chars sees the text, since from_chars would
 * itself accept "1e3" and stop without complaint at a stray letter.
 */
#include "exchange/bill_amount.h"

#include <charconv>
#include <string>

namespace {

constexpr qsizetype kMostDecimals = 2;
constexpr qsizetype kMostWholeDigits = 12; // below 10^12

BillAmount Refused(const QString& problem) {
    return {0, problem};
}

} // namespace

BillAmount ReadBillAmount(QString text) {
    if (text.startsWith(u'¥') || text.startsWith(u'￥')) text.remove(0, 1);
    if (text.startsWith(u'-')) {
        // The part after the sign is read first, so "-abc" is refused as no number and "-5" as not
        // positive; a signed text is refused either way.
        const BillAmount magnitude = ReadBillAmount(text.mid(1));
        return Refused(magnitude.Problem.isEmpty() ? QStringLiteral("不是正数")
                                                   : magnitude.Problem);
    }
    const qsizetype point = text.indexOf(u'.');
    const qsizetype wholeEnd = point < 0 ? text.size() : point;
    qsizetype digits = 0;
    qsizetype firstSignificant = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i == point) continue;
        if (c < u'0' || c > u'9') return Refused(QStringLiteral("不是数字"));
        ++digits;
        // Leading zeros do not count against the limit: "0012.50" has wholeEnd 4 and
        // firstSignificant 2, so 2 whole digits.
        if (c != u'0' && i < wholeEnd && firstSignificant < 0) firstSignificant = i;
    }
    if (digits == 0) return Refused(QStringLiteral("不是数字"));
    if (point >= 0 && text.size() - point - 1 > kMostDecimals)
        return Refused(QStringLiteral("超过两位小数"));
    if (firstSignificant >= 0 && wholeEnd - firstSignificant > kMostWholeDigits)
        return Refused(QStringLiteral("超出金额范围"));
    const std::string ascii = text.toStdString();
    double value = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (!(value > 0)) return Refused(QStringLiteral("不是正数"));
    return {value, {}};
}
