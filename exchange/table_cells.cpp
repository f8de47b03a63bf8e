/*
 * Turns the text of table cells into dates, times and signed amounts. A TableDateReader splits its
 * format into pieces once, then walks those pieces over each cell, handing what follows the date
 * to ReadTableTime. A cell that does not follow the format is tried as a workbook serial instead.
 * Text that does not read gives an empty optional, or for amounts a Problem, so the caller decides
 * what becomes of the row.
 */
#include "exchange/table_cells.h"

#include "common/core/numbers.h"
#include "exchange/bill_amount.h"

#include <cmath>

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads digits at pos: exactly `digits` of them, or one or two when 0.
std::optional<int> NumberAt(QStringView text, qsizetype& pos, qsizetype digits) {
    const qsizetype most = digits > 0 ? digits : 2;
    int value = 0;
    qsizetype read = 0;
    while (read < most && pos < text.size() && IsDigit(text[pos])) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++read;
    }
    // pos may have moved even when this fails, so callers give up on the text or start over.
    // Digits beyond the limit stay unread for the caller's next step.
    if (read == 0 || (digits > 0 && read != digits)) return std::nullopt;
    return value;
}

bool IsAllZero(QStringView digits) {
    bool zero = false;
    for (const QChar c : digits) {
        if (c != u'0' && c != u'.') return false;
        // At least one 0 is required, so an empty text or a lone point does not pass for zero.
        zero = zero || c == u'0';
    }
    return zero;
}

// A workbook's serial date, its time given where the serial has a fraction.
std::optional<TableDay> SerialDay(QStringView text) {
    const std::optional<QDateTime> serial = SpreadsheetSerialTime(text.toString());
    if (!serial) return std::nullopt;
    const QTime time = serial->time();
    // A serial at exactly midnight counts as a day without a time.
    return TableDay{serial->date(), time == QTime(0, 0) ? std::nullopt : std::optional(time)};
}

} // namespace

const QStringList& TableDateFormats() {
    static const QStringList formats{QStringLiteral("yyyy-MM-dd"),   QStringLiteral("yyyy-M-d"),
                                     QStringLiteral("yyyy/MM/dd"),   QStringLiteral("yyyy/M/d"),
                                     QStringLiteral("yyyyMMdd"),     QStringLiteral("yyyy.M.d"),
                                     QStringLiteral("yyyy年M月d日"), QStringLiteral("M/d/yyyy"),
                                     QStringLiteral("d/M/yyyy"),     QStringLiteral("d.M.yyyy")};
    return formats;
}

TableDateReader::TableDateReader(const QString& format) {
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        // "yyyy/M/d" becomes a four-digit year, a slash, a month of one or two digits, a slash and
        // a day of one or two. Runs of another length, such as "MMM", are matched as literal
        // letters.
        if (c == u'y' && run == 4)
            pieces_.push_back({Part::Year, 4, {}});
        else if ((c == u'M' || c == u'd') && run <= 2)
            pieces_.push_back({c == u'M' ? Part::Month : Part::Day, run == 2 ? 2 : 0, {}});
        else
            for (qsizetype k = 0; k < run; ++k)
                pieces_.push_back({Part::Literal, 0, c});
        i += run;
    }
}

std::optional<TableDay> TableDateReader::Read(QStringView text) const {
    int year = 0;
    int month = 0;
    int day = 0;
    qsizetype pos = 0;
    for (const Piece& piece : pieces_) {
        if (piece.Kind == Part::Literal) {
            // Under "yyyy-MM-dd" the cell "46341" gives the year 4634, then finds 1 where the dash
            // belongs; the whole text is then read as a serial, 2026-11-15.
            if (pos >= text.size() || text[pos] != piece.Literal) return SerialDay(text);
            ++pos;
            continue;
        }
        const std::optional<int> number = NumberAt(text, pos, piece.Digits);
        if (!number) return SerialDay(text);
        (piece.Kind == Part::Year ? year : piece.Kind == Part::Month ? month : day) = *number;
    }
    const QDate date(year, month, day);
    // A text that fits the format but names no real day, such as 2026-02-30, is refused without
    // trying it as a serial.
    if (!date.isValid()) return std::nullopt;
    const QStringView rest = text.mid(pos).trimmed();
    if (rest.isEmpty()) return TableDay{date, std::nullopt};
    const std::optional<QTime> time =
        rest.startsWith(u'T') ? ReadTableTime(rest.mid(1)) : ReadTableTime(rest);
    if (!time) return std::nullopt;
    return TableDay{date, time};
}

std::optional<QTime> ReadTableTime(QStringView text) {
    qsizetype pos = 0;
    const bool colons = text.contains(u':');
    if (!colons && text.contains(u'.')) { // a workbook's fraction of a day
        double fraction = 0;
        if (!TryStrToFloat(text.toString(), fraction) || !(fraction >= 0 && fraction < 1))
            return std::nullopt;
        // 0.5 gives 43200 seconds, 12:00. A fraction just under 1 can round up to 86400, which the
        // remainder turns into 00:00 instead of an invalid time.
        return QTime(0, 0).addSecs(int(std::lround(fraction * 86400.0)) % 86400);
    }
    // Without colons the length decides: four digits are hours and minutes, six have seconds too.
    if (!colons && text.size() != 6 && text.size() != 4) return std::nullopt;
    int parts[3] = {0, 0, 0};
    const qsizetype count = colons ? 3 : text.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && colons) {
            if (pos >= text.size()) break; // seconds left out
            if (text[pos] != u':') return std::nullopt;
            ++pos;
        }
        // Only the hour before a colon may have a single digit: "8:05" reads, "8:5" does not.
        const std::optional<int> part = NumberAt(text, pos, colons && i == 0 ? 0 : 2);
        if (!part) return std::nullopt;
        parts[i] = *part;
    }
    const QTime time(parts[0], parts[1], parts[2]);
    if (pos != text.size() || !time.isValid()) return std::nullopt;
    return time;
}

std::optional<QDateTime> SpreadsheetSerialTime(const QString& text) {
    double serial = 0;
    if (!TryStrToFloat(text, serial) || !(serial >= 1 && serial < 2958466)) return std::nullopt;
    const double days = std::floor(serial);
    const QDate day = QDate(1899, 12, 30).addDays(qint64(days));
    const int seconds = int(std::lround((serial - days) * 86400.0));
    // Seconds that round up to a full 86400 carry into the next day.
    return QDateTime(day, QTime(0, 0)).addSecs(seconds);
}

SignedAmount ReadSignedAmount(QStringView text) {
    QString digits;
    digits.reserve(text.size());
    bool negative = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u',' || c == u' ') continue;
        // Signs count only before the first kept character: "-¥1,234.50" leaves "1234.50" and a
        // minus. A sign further on stays in the text for ReadBillAmount to judge.
        if (digits.isEmpty() && (c == u'-' || c == u'+' || c == u'¥' || c == u'￥')) {
            negative = negative || c == u'-';
            continue;
        }
        digits.append(c);
    }
    if (IsAllZero(digits)) return {0, {}};
    const BillAmount amount = ReadBillAmount(digits);
    if (!amount.Problem.isEmpty()) return {0, amount.Problem};
    return {negative ? -amount.Value : amount.Value, {}};
}
