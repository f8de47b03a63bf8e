#include "store/ledger_copy.h"

#include "common/core/numbers.h"
#include "platform/db/bulk_append.h"
#include "store/entry_rules.h"
#include "store/entry_search.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QStringList>
#include <vector>

namespace {

using purso::LedgerTables;
using purso::TableDeclaration;
namespace sql = purso::statements;

const QString kEntries = QStringLiteral("Base_SZ");

qlonglong Count(TADOQuery& query, TADOConnection& ledger, const QString& table) {
    query.Connection = &ledger;
    query.SQL.Clear();
    query.SQL.Add(sql::CountRowsSql(table));
    query.Open();
    return static_cast<qlonglong>(query.FieldByName(QStringLiteral("N")).AsFloat());
}

// The schema version the ledger holds: a server ledger not yet migrated (its
// backup before the migration is such a copy) has none of the later tables.
int StoredVersion(TADOConnection& ledger) {
    TADOQuery query;
    query.Connection = &ledger;
    query.SQL.Add(sql::kReadVersion);
    query.Open();
    return static_cast<int>(query.Fields(0).AsFloat());
}

// The cell's text as stored, as UTF-8; a number that SQLite keeps in a text
// column in its general format.
std::string_view TextOf(const TField& field, QByteArray& spare) {
    const std::string_view stored = field.Utf8();
    if (!stored.empty()) return stored;
    spare = field.AsString().toUtf8();
    return {spare.constData(), std::size_t(spare.size())};
}

// The table's rows read from the source, open on the first.
struct TableReader : TADOQuery {
    TableReader(TADOConnection& source, const TableDeclaration& table) {
        Connection = &source;
        SQL.Add(sql::ReadRowsSql(table.Name));
        Open();
    }
};

// The rows go in bulk (a COPY stream to a server): a statement per row, or
// a round trip per statement, would take most of the copy's time. An
// identity is numbered anew by the target in the copy's order, which is all
// it means.
void CopyRows(TADOConnection& source, TADOConnection& target, const TableDeclaration& table) {
    const QStringList columns = table.CopiedColumns();
    TableReader reader(source, table);
    std::vector<TField> fields;
    std::vector<bool> numbers;
    for (const QString& column : columns) {
        fields.push_back(reader.FieldByName(column));
        numbers.push_back(table.IsAmount(column));
    }
    TBulkAppend writer(target, table.Name, columns);
    QByteArray spare;
    for (; !reader.Eof(); reader.Next()) {
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const TField& field = fields[c];
            if (field.IsNull())
                writer.AddNull();
            else if (numbers[c])
                writer.AddNumber(field.AsFloat());
            else
                writer.AddText(TextOf(field, spare));
        }
        writer.EndRow();
    }
    writer.Finish();
}

// The one row delivered with the ledger takes the source's values.
void CopySingleRow(TADOConnection& source, TADOConnection& target, const TableDeclaration& table) {
    const QStringList columns = table.CopiedColumns();
    TableReader reader(source, table);
    if (reader.IsEmpty()) return;
    TADOQuery writer;
    writer.Connection = &target;
    writer.SQL.Add(sql::SetSingleRowSql(table.Name));
    for (const QString& column : columns) {
        const TField field = reader.FieldByName(column);
        // As GetYE reads it, a null amount is 0.
        writer.Parameters.ParamByName(column).Value =
            table.IsAmount(column) ? QVariant(field.AsFloat()) : QVariant(field.AsString());
    }
    writer.ExecSQL();
}

void RefuseFilledTarget(TADOConnection& target) {
    TADOQuery query;
    for (const TableDeclaration& table : LedgerTables())
        if (!table.SingleRow && Count(query, target, table.Name) != 0)
            throw EDatabaseError(
                QStringLiteral("目标账本的“%1”表已有数据，迁移只能写入新建的账本").arg(table.Name));
}

void EmptyTarget(TADOConnection& target) {
    TADOQuery query;
    query.Connection = &target;
    for (const TableDeclaration& table : LedgerTables()) {
        if (table.SingleRow) continue;
        query.SQL.Clear();
        query.SQL.Add(sql::DeleteRowsSql(table.Name));
        query.ExecSQL();
    }
}

} // namespace

LedgerTotals ReadTotals(TADOConnection& ledger) {
    LedgerTotals totals;
    TADOQuery query;
    query.Connection = &ledger;
    query.SQL.Add(sql::kEntryAmounts);
    query.Open();
    const TField type = query.FieldByName(QStringLiteral("SZType"));
    const TField amount = query.FieldByName(QStringLiteral("JE"));
    for (; !query.Eof(); query.Next()) {
        ++totals.Entries;
        (purso::IsIncome(type.AsString()) ? totals.Income : totals.Expense) += amount.AsFloat();
    }
    query.SQL.Clear();
    query.SQL.Add(sql::kBalanceAmount);
    query.Open();
    totals.Balance = query.IsEmpty() ? 0 : query.FieldByName(QStringLiteral("JE")).AsFloat();
    const int version = StoredVersion(ledger);
    for (const TableDeclaration& table : LedgerTables())
        if (table.Name != kEntries)
            totals.Rows.push_back(table.Since <= version ? Count(query, ledger, table.Name) : 0);
    return totals;
}

QString TotalsText(const LedgerTotals& totals) {
    QStringList parts{QStringLiteral("记录 %1 条").arg(totals.Entries),
                      QStringLiteral("收入合计 %1").arg(FloatToStr(totals.Income)),
                      QStringLiteral("支出合计 %1").arg(FloatToStr(totals.Expense)),
                      QStringLiteral("余额 %1").arg(FloatToStr(totals.Balance))};
    std::size_t row = 0;
    for (const TableDeclaration& table : LedgerTables()) {
        if (table.Name == kEntries) continue;
        if (!table.CountText.isEmpty() && row < totals.Rows.size())
            parts << table.CountText.arg(totals.Rows[row]);
        ++row;
    }
    return parts.join(QStringLiteral("，"));
}

LedgerTotals CopyLedger(TADOConnection& source, TADOConnection& target, CopyInto into) {
    LedgerTotals copied;
    RunInSnapshot(source, [&] {
        const LedgerTotals expected = ReadTotals(source);
        RunInTransaction(target, [&] {
            if (into == CopyInto::Replace)
                EmptyTarget(target);
            else
                RefuseFilledTarget(target);
            const int version = StoredVersion(source);
            for (const TableDeclaration& table : LedgerTables()) {
                if (table.Since > version) continue; // none of its rows yet
                if (table.SingleRow)
                    CopySingleRow(source, target, table);
                else
                    CopyRows(source, target, table);
            }
            // The file's text index is derived from the entries just copied.
            purso::RebuildEntryTextIndex(target);
            copied = ReadTotals(target);
            if (!(copied == expected))
                throw EDatabaseError(QStringLiteral("迁移后核对不一致：原账本%1；新账本%2")
                                         .arg(TotalsText(expected), TotalsText(copied)));
        });
    });
    return copied;
}
