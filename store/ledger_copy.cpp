#include "store/ledger_copy.h"

#include "common/core/numbers.h"
#include "platform/db/bulk_append.h"
#include "store/entry_rules.h"

#include <QStringList>
#include <vector>

namespace {

struct CopiedTable {
    QString Name;
    QStringList Columns;
    QString Order;
    QStringList Numbers; // the columns that hold amounts; the others are text
};

// Items are added in their order of addition, so the target numbers them anew
// in that same order, which is all their autoid means.
const std::vector<CopiedTable>& CopiedTables() {
    static const std::vector<CopiedTable> tables{
        {QStringLiteral("Base_SZ"),
         {QStringLiteral("DH"), QStringLiteral("ZTName"), QStringLiteral("InDate"),
          QStringLiteral("SZType"), QStringLiteral("SZItem"), QStringLiteral("JE"),
          QStringLiteral("Remark")},
         QStringLiteral("DH"),
         {QStringLiteral("JE")}},
        {QStringLiteral("Base_SZItem"),
         {QStringLiteral("Item"), QStringLiteral("Type")},
         QStringLiteral("autoid"),
         {}},
        {QStringLiteral("Base_Import"),
         {QStringLiteral("Source"), QStringLiteral("RowKey"), QStringLiteral("DH")},
         QStringLiteral("Source, RowKey"),
         {}},
        {QStringLiteral("Base_ImportMap"),
         {QStringLiteral("Source"), QStringLiteral("SZType"), QStringLiteral("Category"),
          QStringLiteral("SZItem")},
         QStringLiteral("Source, SZType, Category"),
         {}}};
    return tables;
}

qlonglong Count(TADOQuery& query, TADOConnection& ledger, const QString& table) {
    query.Connection = &ledger;
    query.SQL.Clear();
    query.SQL.Add(QStringLiteral("select count(*) as N from %1").arg(table));
    query.Open();
    return static_cast<qlonglong>(query.FieldByName(QStringLiteral("N")).AsFloat());
}

// The cell's text as stored, as UTF-8; a number that SQLite keeps in a text
// column in its general format.
std::string_view TextOf(const TField& field, QByteArray& spare) {
    const std::string_view stored = field.Utf8();
    if (!stored.empty()) return stored;
    spare = field.AsString().toUtf8();
    return {spare.constData(), std::size_t(spare.size())};
}

// The rows go in bulk (a COPY stream to a server): a statement per row, or
// a round trip per statement, would take most of the copy's time.
void CopyTable(TADOConnection& source, TADOConnection& target, const CopiedTable& table) {
    TADOQuery reader;
    reader.Connection = &source;
    reader.SQL.Add(QStringLiteral("select %1 from %2 order by %3")
                       .arg(table.Columns.join(u','), table.Name, table.Order));
    reader.Open();
    std::vector<TField> fields;
    std::vector<bool> numbers;
    for (const QString& column : table.Columns) {
        fields.push_back(reader.FieldByName(column));
        numbers.push_back(table.Numbers.contains(column));
    }
    TBulkAppend writer(target, table.Name, table.Columns);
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

void CopyBalance(TADOConnection& source, TADOConnection& target) {
    TADOQuery query;
    query.Connection = &target;
    query.SQL.Add(QStringLiteral("update Base_ZT set JE=:JE"));
    query.Parameters.ParamByName(QStringLiteral("JE")).Value = ReadTotals(source).Balance;
    query.ExecSQL();
}

void RefuseFilledTarget(TADOConnection& target) {
    TADOQuery query;
    for (const CopiedTable& table : CopiedTables())
        if (Count(query, target, table.Name) != 0)
            throw EDatabaseError(
                QStringLiteral("目标账本的“%1”表已有数据，迁移只能写入新建的账本").arg(table.Name));
}

void EmptyTarget(TADOConnection& target) {
    TADOQuery query;
    query.Connection = &target;
    for (const CopiedTable& table : CopiedTables()) {
        query.SQL.Clear();
        query.SQL.Add(QStringLiteral("delete from %1").arg(table.Name));
        query.ExecSQL();
    }
}

} // namespace

LedgerTotals ReadTotals(TADOConnection& ledger) {
    LedgerTotals totals;
    TADOQuery query;
    query.Connection = &ledger;
    query.SQL.Add(QStringLiteral("select SZType, JE from Base_SZ order by DH"));
    query.Open();
    const TField type = query.FieldByName(QStringLiteral("SZType"));
    const TField amount = query.FieldByName(QStringLiteral("JE"));
    for (; !query.Eof(); query.Next()) {
        ++totals.Entries;
        (purso::IsIncome(type.AsString()) ? totals.Income : totals.Expense) += amount.AsFloat();
    }
    query.SQL.Clear();
    query.SQL.Add(QStringLiteral("select JE from Base_ZT"));
    query.Open();
    totals.Balance = query.IsEmpty() ? 0 : query.FieldByName(QStringLiteral("JE")).AsFloat();
    totals.Items = Count(query, ledger, QStringLiteral("Base_SZItem"));
    totals.ImportRows = Count(query, ledger, QStringLiteral("Base_Import"));
    return totals;
}

QString TotalsText(const LedgerTotals& totals) {
    return QStringLiteral(
               "记录 %1 条，收入合计 %2，支出合计 %3，余额 %4，项目 %5 个，导入记录 %6 条")
        .arg(totals.Entries)
        .arg(FloatToStr(totals.Income), FloatToStr(totals.Expense), FloatToStr(totals.Balance))
        .arg(totals.Items)
        .arg(totals.ImportRows);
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
            for (const CopiedTable& table : CopiedTables())
                CopyTable(source, target, table);
            CopyBalance(source, target);
            copied = ReadTotals(target);
            if (!(copied == expected))
                throw EDatabaseError(QStringLiteral("迁移后核对不一致：原账本%1；新账本%2")
                                         .arg(TotalsText(expected), TotalsText(copied)));
        });
    });
    return copied;
}
