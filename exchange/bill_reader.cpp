/*
 * Reads a bill file's bytes into a Bill. ReadTableRows feeds the rows to TableReader, which looks
 * for a known header and then passes each later row to a RowReader set up for that layout.
 * RowReader turns a row into an entry, a skipped row with its reason, or an unreadable one with
 * the cell at fault, so a bad row does not stop the rest. Exceptions are kept for the file as a
 * whole: one that cannot be opened, is too large, has too many rows or is not recognised.
 */
#include "exchange/bill_reader.h"

#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "exchange/bill_amount.h"
#include "exchange/bill_layouts.h"
#include "exchange/bill_text.h"
#include "exchange/table_cells.h"
#include "exchange/table_rows.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd", as nearly every row writes its
// time, read without the general parser (a statement has many thousand).
std::optional<QDateTime> ParseFixedTime(const QString& text) {
    const bool withTime = text.size() == 19;
    // The length is tested before any character is, as the fixed positions below need it. A text
    // of 10 characters is a day and gets midnight as its time.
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
    // Other spellings fall through to the slower formats: "2024-03-05 9:07:00" has 18 characters,
    // so the fixed reader declines it and the format with a single H takes it. The serial date
    // comes last, for texts that no format reads.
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
    return SpreadsheetSerialTime(text);
}

// Our export puts an apostrophe before a text that a spreadsheet would run as
// a formula; the round trip takes it off again.
QString Unguarded(const QString& text) {
    static const QString guarded = QStringLiteral("=+-@\t\r");
    // The apostrophe goes only when a guarded character follows: "'=A1" becomes "=A1", while
    // "'tis" keeps its own.
    if (text.size() >= 2 && text[0] == u'\'' && guarded.contains(text[1])) return text.mid(1);
    return text;
}

// Reads one row at a time through the columns the header located, and appends the outcome to the
// bill it was given. The header is copied, but the bill is held by reference and must outlive the
// reader.
class RowReader {
public:
    RowReader(const HeaderMatch& header, Bill& bill)
        : header_(header), layout_(*header.Layout), bill_(bill) {}

    // False at the end of the table (our export's totals follow it).
    bool Read(const SheetRow& row) {
        row_ = &row;
        // This test stands before the one for blank rows: in our own export a row without a number
        // ends the table, even a blank one, while in the other sources a blank row is passed over.
        if (layout_.FromPurso && Cell(BillColumn::Order).isEmpty()) return false;
        if (row.Blank()) return true;
        const QString direction = Cell(BillColumn::Direction);
        const QString status = Cell(BillColumn::Status);
        // The tests for empty texts matter for our own export, whose layout leaves the neutral
        // direction and the skipped statuses empty. Without them an empty cell would equal an
        // empty setting and the row would be skipped instead of read or reported.
        if (!layout_.NeutralDirection.isEmpty() && direction == layout_.NeutralDirection)
            Skip(layout_.NeutralReason.toString());
        else if (!status.isEmpty() &&
                 std::find(layout_.SkippedStatuses.begin(), layout_.SkippedStatuses.end(),
                           status) != layout_.SkippedStatuses.end())
            Skip(status);
        else
            ReadEntry(direction);
        return true;
    }

private:
    QString Cell(BillColumn column) const {
        const qsizetype index = header_.Index[std::size_t(column)];
        return index >= 0 ? Trim(row_->Cell(index)) : QString();
    }

    // The row as the preview lists it: its day and amount where they read.
    SkippedRow Listed(const QString& reason) const {
        // Day and amount are read again, each by itself, so a row refused for its date can still
        // show its amount, and the other way round.
        SkippedRow row{row_->Line, {}, std::nullopt, reason};
        if (const BillAmount amount = ReadBillAmount(Cell(BillColumn::Amount));
            amount.Problem.isEmpty())
            row.Amount = amount.Value;
        if (const auto time = ParseTime(Cell(BillColumn::Time))) row.Day = time->date();
        return row;
    }

    void Skip(const QString& reason) { bill_.Skip(Listed(reason)); }

    void Unreadable(BillColumn column, const QString& value, const QString& problem) {
        const QString what =
            QStringLiteral("%1“%2”%3").arg(layout_.Names[std::size_t(column)], value, problem);
        // The row goes into both lists: Unreadable supplies the count and the summary's text,
        // SkippedRows the line in the preview.
        bill_.Unreadable.append(QStringLiteral("第 %1 行：%2").arg(row_->Line).arg(what));
        bill_.SkippedRows.append(Listed(QStringLiteral("无法读取：") + what));
    }

    void ReadEntry(const QString& direction) {
        // The first problem found ends the row, so a row with both a bad date and a bad amount is
        // reported once, for its date.
        if (direction != kIncome && direction != kExpense)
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
        entry.Type = direction == kIncome ? kIncome : kExpense;
        entry.Amount = amount.Value;
        entry.Category = Shared(Cell(BillColumn::Category));
        entry.Remark = Remark();
        entry.Counterparty = Given(BillColumn::Counterparty);
        entry.Goods = Given(BillColumn::Goods);
        if (layout_.FromPurso) {
            entry.Category = Unguarded(entry.Category);
            entry.Voucher = Cell(BillColumn::Order);
        }
        // The key is what PlanImport compares with the keys of earlier imports, so a change to its
        // form would make bills already imported look new. It is built from the values read, not
        // from the cells: "¥12.50" and "12.5", or "2024/3/5 9:07:00" and "2024-03-05 09:07:00",
        // give the same key.
        const QString timeKey = layout_.FromPurso
                                    ? time->toString(QStringLiteral("yyyy-MM-dd"))
                                    : time->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        entry.Key =
            QStringList{Cell(BillColumn::Order), timeKey, FloatToStr(amount.Value)}.join(u'|');
        bill_.Entries.append(entry);
    }

    // A cell's text, or "" where the source writes "none" ("/" in WeChat's bills).
    QString Given(BillColumn column) const {
        const QString text = Cell(column);
        // Our own export has no such marker; its empty one matches only an empty cell, which gives
        // "" all the same.
        return text == layout_.NeutralDirection ? QString() : text;
    }

    // Counterparty and goods joined; "/" is how WeChat writes "none".
    QString Remark() const {
        // In our own export the Goods column is the one headed 备注, so it already holds the whole
        // remark.
        if (layout_.FromPurso) return Unguarded(Cell(BillColumn::Goods));
        return BillRemark(Given(BillColumn::Counterparty), Given(BillColumn::Goods));
    }

    // A bill names few categories over many rows: each row shares its text.
    QString Shared(const QString& category) {
        const auto found = categories_.constFind(category);
        if (found != categories_.cend()) return *found;
        categories_.insert(category, category);
        return category;
    }

    const HeaderMatch header_;
    const BillLayout& layout_;
    Bill& bill_;
    // Points at the row given to Read and is good only during that call.
    const SheetRow* row_ = nullptr;
    QHash<QString, QString> categories_;
};

// Reads the rows after a known header into the bill as they come.
class TableReader {
public:
    explicit TableReader(const QByteArray& bytes) : bytes_(bytes) {}

    // True for a known header, whose layout then reads the rows after it.
    bool Header(const SheetRow& row) {
        const auto header = MatchHeader(row.Texts());
        if (!header) return false;
        // The estimate from the file's size is capped, so that a large file cannot reserve more
        // rows than Take will accept.
        bill_.Entries.reserve(std::min(MostTableRows(bytes_), kSheetRows));
        bill_.Source = header->Layout->Source;
        // The reader refers to this object's bill_, so the TableReader must not be moved or copied
        // from here on.
        reader_.emplace(*header, bill_);
        return true;
    }
    // False once the table has ended.
    bool Take(const SheetRow& row) {
        // A bill holds at most as many rows as a sheet, whatever its form.
        if (++rows_ > kSheetRows)
            throw EConvertError(QStringLiteral("账单超过 %1 行").arg(kSheetRows));
        return reader_->Read(row);
    }
    // Moves the bill out, so it can be asked for once, after the last row.
    Bill Result() { return std::move(bill_); }

private:
    const QByteArray& bytes_;
    Bill bill_;
    std::optional<RowReader> reader_;
    qsizetype rows_ = 0; // after the header
};

} // namespace

std::optional<Bill> ReadKnownBill(const QByteArray& bytes, const QString& name) {
    TableReader table(bytes);
    TableRowsRead read = TableRowsRead::NoHeader;
    try {
        read = ReadTableRows(
            bytes, std::nullopt, [&](const SheetRow& row) { return table.Header(row); },
            [&](SheetRow&& row) { return table.Take(row); });
    } catch (const EConvertError& error) {
        throw EConvertError(
            QStringLiteral("无法读取账单文件：%1（%2）").arg(name, error.Message()));
    }
    // No known header gives nullopt, which leaves the caller free to try something else; a table
    // that fails while being read throws instead, with the file's name added above.
    if (read != TableRowsRead::Read) return std::nullopt;
    return table.Result();
}

QString UnrecognisedBillText(const QString& name) {
    return QStringLiteral("无法识别的账单文件：%1（可以导入：支付宝账单 CSV、"
                          "微信支付账单 CSV/XLSX、本程序导出的 CSV/XLSX）")
        .arg(name);
}

Bill ReadBillBytes(const QByteArray& bytes, const QString& name) {
    std::optional<Bill> bill = ReadKnownBill(bytes, name);
    if (!bill) throw EConvertError(UnrecognisedBillText(name));
    return std::move(*bill);
}

QByteArray ReadBillFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EConvertError(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    // The size is checked before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > kLargestBillFile)
        throw EConvertError(QStringLiteral("账单文件超过 100 MB，不能导入：%1").arg(name));
    return file.readAll();
}

Bill ReadBill(const QString& path) {
    return ReadBillBytes(ReadBillFile(path), QFileInfo(path).fileName());
}
