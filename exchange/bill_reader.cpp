#include "exchange/bill_reader.h"

#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "exchange/bill_amount.h"
#include "exchange/bill_layouts.h"
#include "exchange/bill_text.h"
#include "exchange/csv_reader.h"
#include "exchange/xlsx_reader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

constexpr qsizetype kLongestRemark = 200;
constexpr qsizetype kPreambleLines = 200; // the header stands within the first lines

// A known table: where its header row stands, the rows after it.
struct BillTable {
    HeaderMatch Header;
    SheetRows Rows;
};

std::optional<BillTable> TableIn(SheetRows rows) {
    for (qsizetype i = 0; i < rows.size() && i < kPreambleLines; ++i)
        if (const auto header = MatchHeader(rows[i].Cells))
            return BillTable{*header, rows.mid(i + 1)};
    return std::nullopt;
}

// The preamble above a CSV table is free text that need not be valid CSV, so
// the header is looked for line by line and only the table is read as records.
std::optional<BillTable> CsvTableIn(const QString& text) {
    qsizetype start = 0;
    for (qsizetype line = 1; line <= kPreambleLines && start < text.size(); ++line) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) end = text.size();
        try {
            const SheetRows header = ReadCsv(QStringView(text).mid(start, end - start), line);
            if (!header.isEmpty())
                if (const auto match = MatchHeader(header.first().Cells))
                    return BillTable{*match, ReadCsv(QStringView(text).mid(end + 1), line + 1)};
        } catch (const EConvertError&) {
            // a preamble line with an odd quote is no header
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Digits at [from, from + count) of text as a number, or -1.
int DigitsAt(const QString& text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd", as nearly every row writes its
// time, read without the general parser (a statement has many thousand).
std::optional<QDateTime> ParseFixedTime(const QString& text) {
    const bool withTime = text.size() == 19;
    if ((text.size() != 10 && !withTime) || text[4] != u'-' || text[7] != u'-') return std::nullopt;
    const QDate day(DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2));
    if (!day.isValid()) return std::nullopt;
    if (!withTime) return QDateTime(day, QTime(0, 0));
    if (text[10] != u' ' || text[13] != u':' || text[16] != u':') return std::nullopt;
    const QTime time(DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2));
    if (!time.isValid()) return std::nullopt;
    return QDateTime(day, time);
}

std::optional<QDateTime> ParseTime(const QString& text) {
    if (auto fixed = ParseFixedTime(text)) return fixed;
    static const QStringList formats{
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd H:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),    QStringLiteral("yyyy/M/d H:mm:ss"),
        QStringLiteral("yyyy/M/d H:mm"),       QStringLiteral("yyyy-MM-dd")};
    for (const QString& format : formats) {
        const QDateTime time = QDateTime::fromString(text, format);
        if (time.isValid()) return time;
    }
    // A workbook may store the time as a serial date: days since 1899-12-30.
    double serial = 0;
    if (!TryStrToFloat(text, serial) || !(serial >= 1 && serial < 2958466)) return std::nullopt;
    const double days = std::floor(serial);
    const QDate day = QDate(1899, 12, 30).addDays(qint64(days));
    const int seconds = int(std::lround((serial - days) * 86400.0));
    return QDateTime(day, QTime(0, 0)).addSecs(seconds);
}

// Our export puts an apostrophe before a text that a spreadsheet would run as
// a formula; the round trip takes it off again.
QString Unguarded(const QString& text) {
    static const QString guarded = QStringLiteral("=+-@\t\r");
    if (text.size() >= 2 && text[0] == u'\'' && guarded.contains(text[1])) return text.mid(1);
    return text;
}

class RowReader {
public:
    RowReader(const HeaderMatch& header, Bill& bill)
        : header_(header), layout_(*header.Layout), bill_(bill) {}

    // False at the end of the table (our export's totals follow it).
    bool Read(const SheetRow& row) {
        row_ = &row;
        if (layout_.FromPurso && Cell(BillColumn::Order).isEmpty()) return false;
        if (std::all_of(row.Cells.begin(), row.Cells.end(),
                        [](const QString& c) { return Trim(c).isEmpty(); }))
            return true;
        const QString direction = Cell(BillColumn::Direction);
        const QString status = Cell(BillColumn::Status);
        if (!layout_.NeutralDirection.isEmpty() && direction == layout_.NeutralDirection)
            bill_.Skip(layout_.NeutralReason.toString());
        else if (!status.isEmpty() &&
                 std::find(layout_.SkippedStatuses.begin(), layout_.SkippedStatuses.end(),
                           status) != layout_.SkippedStatuses.end())
            bill_.Skip(status);
        else
            ReadEntry(direction);
        return true;
    }

private:
    QString Cell(BillColumn column) const {
        const qsizetype index = header_.Index[std::size_t(column)];
        return index >= 0 && index < row_->Cells.size() ? Trim(row_->Cells[index]) : QString();
    }

    void Unreadable(BillColumn column, const QString& value, const QString& problem) {
        bill_.Unreadable.append(QStringLiteral("第 %1 行：%2“%3”%4")
                                    .arg(row_->Line)
                                    .arg(layout_.Names[std::size_t(column)], value, problem));
    }

    void ReadEntry(const QString& direction) {
        if (direction != u"收入" && direction != u"支出")
            return Unreadable(BillColumn::Direction, direction, QStringLiteral("不是收入或支出"));
        const QString timeText = Cell(BillColumn::Time);
        const auto time = ParseTime(timeText);
        if (!time) return Unreadable(BillColumn::Time, timeText, QStringLiteral("不是日期"));
        const QString amountText = Cell(BillColumn::Amount);
        const BillAmount amount = ReadBillAmount(amountText);
        if (!amount.Problem.isEmpty())
            return Unreadable(BillColumn::Amount, amountText, amount.Problem);

        BillEntry entry;
        entry.Line = row_->Line;
        entry.Day = time->date();
        entry.Type = direction;
        entry.Amount = amount.Value;
        entry.Category = Cell(BillColumn::Category);
        entry.Remark = Remark();
        if (layout_.FromPurso) entry.Category = Unguarded(entry.Category);
        const QString timeKey = layout_.FromPurso
                                    ? time->toString(QStringLiteral("yyyy-MM-dd"))
                                    : time->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        entry.Key =
            QStringList{Cell(BillColumn::Order), timeKey, FloatToStr(amount.Value)}.join(u'|');
        bill_.Entries.append(std::move(entry));
    }

    // Counterparty and goods joined; "/" is how WeChat writes "none".
    QString Remark() const {
        if (layout_.FromPurso) return Unguarded(Cell(BillColumn::Goods));
        QStringList parts;
        for (const BillColumn column : {BillColumn::Counterparty, BillColumn::Goods}) {
            const QString part = Cell(column);
            if (!part.isEmpty() && part != layout_.NeutralDirection) parts.append(part);
        }
        return parts.join(QStringLiteral(" / ")).left(kLongestRemark);
    }

    const HeaderMatch& header_;
    const BillLayout& layout_;
    Bill& bill_;
    const SheetRow* row_ = nullptr;
};

bool LooksLikeZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

std::optional<BillTable> FindTable(const QByteArray& bytes) {
    if (LooksLikeZip(bytes)) {
        return TableIn(ReadXlsxFirstSheet(bytes));
    }
    QString text;
    try {
        text = DecodeBillText(bytes).Text;
    } catch (const EConvertError&) {
        return std::nullopt; // bytes that are no text are no bill we know
    }
    return CsvTableIn(text);
}

} // namespace

Bill ReadBillBytes(const QByteArray& bytes, const QString& name) {
    std::optional<BillTable> table;
    try {
        table = FindTable(bytes);
    } catch (const EConvertError& error) {
        throw EConvertError(
            QStringLiteral("无法读取账单文件：%1（%2）").arg(name, error.Message()));
    }
    if (!table) throw EConvertError(QStringLiteral("无法识别的账单文件：%1").arg(name));
    Bill bill;
    bill.Source = table->Header.Layout->Source;
    RowReader reader(table->Header, bill);
    for (const SheetRow& row : table->Rows)
        if (!reader.Read(row)) break;
    return bill;
}

Bill ReadBill(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EConvertError(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    if (file.size() > kLargestBillFile)
        throw EConvertError(QStringLiteral("账单文件超过 100 MB，不能导入：%1").arg(name));
    return ReadBillBytes(file.readAll(), name);
}
