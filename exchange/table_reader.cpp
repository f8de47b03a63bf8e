/*
 * Reads a table into a Bill in one pass, following the user's mapping. ReadTableBill gives
 * ReadTableRows a header test, which creates the MappedRowReader at the row with the right
 * signature, and a sink that hands it the rows below. Each row that is not blank becomes an entry,
 * a skipped row when it has no amount, or an unreadable row. A bad cell costs only its own row; a
 * missing header, undecodable text or too many rows fail the whole file with EConvertError.
 */
#include "exchange/table_reader.h"

#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "exchange/table_cells.h"
#include "exchange/table_rows.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Part of each entry's key: another hash or length would change the keys, and a file imported
// again would no longer match its earlier entries.
QString TableKey(const QString& signature) {
    return QString::fromLatin1(
        QCryptographicHash::hash(signature.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// A row's amount and type, or why none: a problem names the column.
struct RowAmount {
    double Value = 0;
    QString Type;
    QString Category;
    qsizetype ProblemColumn = -1;
    QString Problem;
    bool None = false; // no amount at all: the row moves no money
};

// None without a Problem makes ReadEntry skip the row as having no amount, rather than list it as
// unreadable.
RowAmount NoAmount() {
    RowAmount amount;
    amount.None = true;
    return amount;
}

RowAmount RefusedAmount(qsizetype column, const QString& problem) {
    RowAmount amount;
    amount.ProblemColumn = column;
    amount.Problem = problem;
    return amount;
}

// Holds references to the mapping and the bill, so both must outlive it. One reader serves one
// file, as its row count and its count of equal keys run across all the rows.
class MappedRowReader {
public:
    MappedRowReader(const TableMapping& mapping, QStringList header, const QString& signature,
                    Bill& bill)
        : mapping_(mapping), header_(std::move(header)), dates_(mapping.DateFormat),
          table_(TableKey(signature)), bill_(bill) {}

    bool Read(const SheetRow& row) {
        // Blank rows count towards the limit too.
        if (++rows_ > kSheetRows)
            throw EConvertError(QStringLiteral("账单超过 %1 行").arg(kSheetRows));
        // Points at the caller's row and is good only during this call; Cell, ReadEntry and
        // Unreadable read through it.
        row_ = &row;
        if (!row.Blank()) ReadEntry();
        return true;
    }

private:
    QString Cell(qsizetype column) const {
        // A column of -1 reads as empty, so optional columns need no check where they are used.
        return column >= 0 ? Trim(row_->Cell(column)) : QString();
    }

    void ReadEntry() {
        const QString dateText = Cell(mapping_.DateColumn);
        std::optional<TableDay> day = dates_.Read(dateText);
        if (!day)
            return Unreadable(mapping_.DateColumn, dateText,
                              QStringLiteral("不是“%1”格式的日期").arg(mapping_.DateFormat));
        const QString timeText = Cell(mapping_.TimeColumn);
        if (!timeText.isEmpty()) {
            const std::optional<QTime> clock = ReadTableTime(timeText);
            if (!clock)
                return Unreadable(mapping_.TimeColumn, timeText, QStringLiteral("不是时间"));
            // A time column with text in it overrides a time found in the date cell.
            day->Time = clock;
        }
        day_ = day->Day;
        const RowAmount amount = Amount();
        if (!amount.Problem.isEmpty())
            return Unreadable(amount.ProblemColumn, Cell(amount.ProblemColumn), amount.Problem);
        if (amount.None) {
            bill_.Skip({row_->Line, day_, std::nullopt, QStringLiteral("没有金额")});
            return;
        }
        BillEntry entry;
        entry.Line = row_->Line;
        entry.Day = day_;
        entry.Type = amount.Type;
        entry.Amount = amount.Value;
        entry.Category = amount.Category;
        entry.Counterparty = Cell(mapping_.CounterpartyColumn);
        entry.Goods = Cell(mapping_.RemarkColumn);
        entry.Remark = BillRemark(entry.Counterparty, entry.Goods);
        // The table's name, the category and the line number stay out of the key, so renaming the
        // table or moving a row does not change it. A missing time leaves its place empty, which
        // keeps the other parts in position.
        const QString key = QStringList{table_,
                                        entry.Day.toString(Qt::ISODate),
                                        day->Time ? day->Time->toString(Qt::ISODate) : QString(),
                                        entry.Type,
                                        FloatToStr(entry.Amount),
                                        entry.Counterparty,
                                        entry.Goods}
                                .join(u'|');
        // The count is taken before it is raised: the first of two equal rows ends in "|0", the
        // second in "|1".
        entry.Key = key + u'|' + QString::number(occurrences_[key]++);
        bill_.Entries.append(entry);
    }

    RowAmount Amount() const {
        if (mapping_.SignedAmount()) return Signed(mapping_.AmountColumn);
        RowAmount income = Unsigned(mapping_.IncomeColumn, kIncome);
        RowAmount expense = Unsigned(mapping_.ExpenseColumn, kExpense);
        // Problems come before the test for two amounts, the income column's first, so an
        // unreadable cell is named as such.
        if (!income.Problem.isEmpty()) return income;
        if (!expense.Problem.isEmpty()) return expense;
        if (!income.None && !expense.None)
            return RefusedAmount(mapping_.IncomeColumn, QStringLiteral("与支出列都有金额"));
        // A zero counts as no amount, so "0.00" as income beside "12" as expense gives the
        // expense. With both empty, the expense returned has None set and the row is skipped.
        return income.None ? expense : income;
    }

    RowAmount Signed(qsizetype column) const {
        const QString text = Cell(column);
        if (text.isEmpty()) return NoAmount();
        const SignedAmount amount = ReadSignedAmount(text);
        if (!amount.Problem.isEmpty()) return RefusedAmount(column, amount.Problem);
        if (amount.Value == 0) return NoAmount();
        const bool negative = amount.Value < 0;
        const NegativeAmount counts = mapping_.Negative;
        // For -5 and +5: Expense gives expense and income; Income gives income and expense; Refund
        // gives income under the refund category and an ordinary expense.
        const bool income =
            negative ? counts != NegativeAmount::Expense : counts == NegativeAmount::Expense;
        const bool refund = negative && counts == NegativeAmount::Refund;
        return {std::abs(amount.Value),
                income ? kIncome : kExpense,
                refund ? RefundCategory() : mapping_.Name,
                -1,
                {},
                false};
    }

    RowAmount Unsigned(qsizetype column, const QString& type) const {
        RowAmount amount = Signed(column);
        // The column decides the type here, not the sign. Signed has already dropped the sign, so
        // "-12.00" in the expense column is an expense of 12.
        amount.Type = type;
        amount.Category = mapping_.Name;
        return amount;
    }

    void Unreadable(qsizetype column, const QString& value, const QString& problem) {
        // This form of arg fills the three places in one pass, so a "%2" inside the cell's text is
        // not taken for a place.
        const QString what = QStringLiteral("%1“%2”%3").arg(ColumnName(column), value, problem);
        // The line number goes in first: nothing is filled in after the cell's text, which may
        // itself hold a "%1".
        bill_.Unreadable.append(QStringLiteral("第 %1 行：%2").arg(row_->Line).arg(what));
        bill_.SkippedRows.append(
            {row_->Line, day_, std::nullopt, QStringLiteral("无法读取：") + what});
        day_ = {};
    }

    QString ColumnName(qsizetype column) const {
        // value gives an empty name when the header has fewer cells than the mapping expects; the
        // column is then named by its number, counted from 1.
        const QString name = Trim(header_.value(column));
        return name.isEmpty() ? QStringLiteral("第 %1 列").arg(column + 1) : name;
    }

    const TableMapping& mapping_;
    const QStringList header_;
    const TableDateReader dates_;
    const QString table_;
    Bill& bill_;
    const SheetRow* row_ = nullptr;
    QDate day_;
    qsizetype rows_ = 0;
    QHash<QString, int> occurrences_;
};

} // namespace

Bill ReadTableBill(const QByteArray& bytes, const QString& name, const TableMapping& mapping,
                   const QString& signature) {
    Bill bill;
    bill.Source = BillSource::Table;
    // The cap keeps a file of little but line ends from reserving room for more rows than Read
    // accepts. A workbook gives 0 and reserves nothing.
    bill.Entries.reserve(std::min(MostTableRows(bytes), kSheetRows));
    // Empty until the header test accepts a row. The sink may dereference it because rows are
    // handed on only after that.
    std::optional<MappedRowReader> reader;
    try {
        const auto header = [&](const SheetRow& row) {
            const QStringList cells = row.Texts();
            if (HeaderSignature(cells) != signature) return false;
            reader.emplace(mapping, cells, signature, bill);
            return true;
        };
        switch (ReadTableRows(bytes, mapping.Encoding, header,
                              [&](SheetRow&& row) { return reader->Read(row); })) {
        case TableRowsRead::Read:
            break;
        case TableRowsRead::NoHeader:
            throw EConvertError(QStringLiteral("前 %1 行中没有所设置的表头").arg(kPreambleLines));
        case TableRowsRead::NotText:
            throw EConvertError(BillTextProblem(bytes, mapping.Encoding));
        }
    } catch (const EConvertError& error) {
        // The header and encoding errors thrown above pass through here too, so their messages
        // also name the file.
        throw EConvertError(
            QStringLiteral("无法读取账单文件：%1（%2）").arg(name, error.Message()));
    }
    return bill;
}
