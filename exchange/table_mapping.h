#pragma once
// "通用表格": what the user said a table's columns mean, kept in the ledger
// under the signature of the table's header, so that the next file with the
// same header is read by itself.
#include "exchange/bill_text.h"

#include <QString>
#include <QStringList>
#include <optional>

// How a negative amount of a one-column table counts: as an expense (and a
// positive one as income), as income (a positive one an expense), or as a
// refund: income against the expenses the positive amounts are.
enum class NegativeAmount { Expense, Income, Refund };

// "支出", "收入", "退款".
QString NegativeAmountText(NegativeAmount negative);

// The category a refund row comes under, so that its item is chosen apart.
QString RefundCategory();

struct TableMapping {
    QString Name;                         // what the user calls the table; its rows' category
    std::optional<BillEncoding> Encoding; // a CSV's as chosen; none for a workbook
    // Columns by their index in the header row, -1 for none.
    qsizetype DateColumn = -1;
    QString DateFormat = QStringLiteral("yyyy-MM-dd");
    qsizetype TimeColumn = -1;
    qsizetype AmountColumn = -1; // a signed amount; else the two below
    qsizetype IncomeColumn = -1;
    qsizetype ExpenseColumn = -1;
    NegativeAmount Negative = NegativeAmount::Expense;
    qsizetype CounterpartyColumn = -1;
    qsizetype RemarkColumn = -1;

    bool SignedAmount() const { return AmountColumn >= 0; }
    // Why the mapping cannot read a table ("请选择日期列"), or "".
    QString Problem() const;
};

// The mapping as the ledger keeps it (JSON), and back; a text that is no
// mapping fails with EConvertError.
QString MappingText(const TableMapping& mapping);
TableMapping MappingFromText(const QString& text);

// A header row's cells trimmed, letter case and full-width forms folded,
// the empty cells at its end dropped: the same header gives the same
// signature however a spreadsheet pads it. "" for a row with no text.
QString HeaderSignature(const QStringList& cells);
