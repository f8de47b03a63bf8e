#include "store/schema.h"

#include "common/core/errors.h"
#include "platform/db/ado.h"

#include <algorithm>

namespace purso {

namespace {

using T = ColumnType;

ColumnDefinition Col(const char* name, ColumnType type, bool notNull = false) {
    return {QString::fromLatin1(name), type, notNull};
}

// Version 1: entries, the item catalogue and the balance. Item names and
// types compare without regard to ASCII letter case. The entries' two
// indexes serve the date-range listing and the voucher-number lookup by
// day; on the server a voucher number is also unique, as two machines may
// take the same one at once.
// Version 2: the rows brought in from bill files, so that an overlapping
// statement adds only what is new (a source's row key is unique), and the
// item each source category was last mapped to.
// Version 3: the rules that give an imported row its item: the family's own,
// and the shipped ones the family switched off (the shipped list itself is
// the program's, so that a new release brings its new rules to every ledger).
// Version 4: the layouts of tables mapped by hand ("通用表格"), each under its
// header's signature.
// Version 4: recurring entries: the templates (numbered by the program, so
// that a copy between engines keeps what their occurrences point at), and
// each occurrence posted or skipped, one row per template and due day.
std::vector<TableDeclaration> Declarations() {
    return {
        {.Name = QStringLiteral("Base_SZ"),
         .Columns = {Col("DH", T::VoucherNumber), Col("ZTName", T::Text), Col("InDate", T::Date),
                     Col("SZType", T::Text), Col("SZItem", T::Text), Col("JE", T::Amount),
                     Col("Remark", T::Text)},
         .Indexes = {{.Name = QStringLiteral("Base_SZ_InDate"), .Key = QStringLiteral("InDate")},
                     {.Name = QStringLiteral("Base_SZ_Day"),
                      .Key = QStringLiteral("substr(DH,1,8), DH")},
                     {.Name = QStringLiteral("Base_SZ_DH"),
                      .Key = QStringLiteral("DH"),
                      .Unique = true,
                      .ServerOnly = true}},
         .Order = QStringLiteral("DH")},
        {.Name = QStringLiteral("Base_SZItem"),
         .Columns = {Col("autoid", T::Identity), Col("Item", T::CaseFreeText),
                     Col("Type", T::CaseFreeText)},
         .Indexes = {{.Name = QStringLiteral("Base_SZItem_Type"),
                      .Key = QStringLiteral("Type, autoid")}},
         .Order = QStringLiteral("autoid"),
         .CountText = QStringLiteral("项目 %1 个")},
        {.Name = QStringLiteral("Base_ZT"), .Columns = {Col("JE", T::Amount)}, .SingleRow = true},
        {.Name = QStringLiteral("Base_Import"),
         .Since = 2,
         .Columns = {Col("Source", T::Text, true), Col("RowKey", T::Text, true),
                     Col("DH", T::Text, true)},
         .Indexes = {{.Name = QStringLiteral("Base_Import_Row"),
                      .Key = QStringLiteral("Source, RowKey"),
                      .Unique = true,
                      .Since = 2},
                     {.Name = QStringLiteral("Base_Import_DH"),
                      .Key = QStringLiteral("DH"),
                      .Since = 2}},
         .Order = QStringLiteral("Source, RowKey"),
         .CountText = QStringLiteral("导入记录 %1 条")},
        {.Name = QStringLiteral("Base_ImportMap"),
         .Since = 2,
         .Columns = {Col("Source", T::Text, true), Col("SZType", T::Text, true),
                     Col("Category", T::Text, true), Col("SZItem", T::Text, true)},
         .Indexes = {{.Name = QStringLiteral("Base_ImportMap_Category"),
                      .Key = QStringLiteral("Source, SZType, Category"),
                      .Unique = true,
                      .Since = 2}},
         .Order = QStringLiteral("Source, SZType, Category"),
         .UpsertKey = {QStringLiteral("Source"), QStringLiteral("SZType"),
                       QStringLiteral("Category")},
         .CountText = QStringLiteral("导入分类对应 %1 条")},
        {.Name = QStringLiteral("Base_Rule"),
         .Since = 3,
         .Columns = {Col("autoid", T::Identity), Col("Origin", T::Text, true),
                     Col("Field", T::Text, true), Col("MatchKind", T::Text, true),
                     Col("Pattern", T::Text, true), Col("SZType", T::Text, true),
                     Col("SZItem", T::Text, true), Col("Ord", T::Amount, true),
                     Col("Enabled", T::Text, true)},
         .Indexes = {{.Name = QStringLiteral("Base_Rule_Order"),
                      .Key = QStringLiteral("Origin, Ord"),
                      .Since = 3}},
         .Order = QStringLiteral("autoid"),
         .CountText = QStringLiteral("分类规则 %1 条")},
        {.Name = QStringLiteral("Base_TableLayout"),
         .Since = 4,
         .Columns = {Col("Signature", T::Text, true), Col("Name", T::Text, true),
                     Col("Mapping", T::Text, true)},
         .Indexes = {{.Name = QStringLiteral("Base_TableLayout_Signature"),
                      .Key = QStringLiteral("Signature"),
                      .Unique = true,
                      .Since = 4}},
         .Order = QStringLiteral("Signature"),
         .UpsertKey = {QStringLiteral("Signature")},
         .CountText = QStringLiteral("表格设置 %1 个")},
        {.Name = QStringLiteral("Base_Recurring"),
         .Since = 4,
         .Columns = {Col("Id", T::Amount, true), Col("SZType", T::Text, true),
                     Col("SZItem", T::CaseFreeText, true), Col("JE", T::Amount, true),
                     Col("Remark", T::Text, true), Col("Kind", T::Text, true),
                     Col("Step", T::Amount, true), Col("OnDay", T::Amount, true),
                     Col("OnMonth", T::Amount, true), Col("FirstDate", T::Date, true),
                     Col("LastDate", T::Date), Col("Paused", T::Text, true)},
         .Indexes = {{.Name = QStringLiteral("Base_Recurring_Id"),
                      .Key = QStringLiteral("Id"),
                      .Unique = true,
                      .Since = 4}},
         .Order = QStringLiteral("Id"),
         .CountText = QStringLiteral("定期收支 %1 笔")},
        {.Name = QStringLiteral("Base_Occurrence"),
         .Since = 4,
         .Columns = {Col("RecurringId", T::Amount, true), Col("DueDate", T::Date, true),
                     Col("State", T::Text, true), Col("DH", T::Text, true)},
         .Indexes = {{.Name = QStringLiteral("Base_Occurrence_Due"),
                      .Key = QStringLiteral("RecurringId, DueDate"),
                      .Unique = true,
                      .Since = 4}},
         .Order = QStringLiteral("RecurringId, DueDate"),
         .CountText = QStringLiteral("定期收支的到期记录 %1 条")},
    };
}

QString TableSql(const TableDeclaration& table, const SqlDialect& dialect) {
    QStringList columns;
    for (const ColumnDefinition& column : table.Columns)
        columns << dialect.Column(column);
    return QStringLiteral("CREATE TABLE %1(%2);\n").arg(table.Name, columns.join(u','));
}

QString IndexSql(const TableDeclaration& table, const IndexDeclaration& index) {
    return QStringLiteral("CREATE %1INDEX %2 ON %3(%4);\n")
        .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(), index.Name, table.Name,
             index.Key);
}

// What version adds: its new tables with their indexes, and the new
// indexes of older tables, in the declaration's order.
QString AddedIn(int version, const SqlDialect& dialect, bool server) {
    QString sql;
    for (const TableDeclaration& table : LedgerTables()) {
        if (table.Since > version) continue;
        if (table.Since == version) sql += TableSql(table, dialect);
        for (const IndexDeclaration& index : table.Indexes)
            if (index.Since == version && (server || !index.ServerOnly))
                sql += IndexSql(table, index);
    }
    return sql;
}

} // namespace

QStringList TableDeclaration::CopiedColumns() const {
    QStringList names;
    for (const ColumnDefinition& column : Columns)
        if (column.Type != ColumnType::Identity) names << column.Name;
    return names;
}

bool TableDeclaration::IsAmount(const QString& column) const {
    return std::any_of(Columns.begin(), Columns.end(), [&](const ColumnDefinition& c) {
        return c.Type == ColumnType::Amount && c.Name.compare(column, Qt::CaseInsensitive) == 0;
    });
}

const std::vector<TableDeclaration>& LedgerTables() {
    static const std::vector<TableDeclaration> tables = Declarations();
    return tables;
}

const TableDeclaration& LedgerTable(const QString& name) {
    for (const TableDeclaration& table : LedgerTables())
        if (table.Name.compare(name, Qt::CaseInsensitive) == 0) return table;
    throw EDatabaseError(QStringLiteral("账本没有“%1”表").arg(name));
}

QString UpsertSql(const SqlDialect& dialect, const QString& name) {
    const TableDeclaration& table = LedgerTable(name);
    return dialect.Upsert(table.Name, table.CopiedColumns(), table.UpsertKey);
}

void DeclareLedger(TADOConnection& connection) {
    connection.LedgerSchema = LedgerSchemaSql();
    connection.ServerLedgerSchema = LedgerServerSchemaSql();
    connection.LedgerVersion = kLedgerUserVersion;
}

} // namespace purso

QString LedgerSchemaSql(int version) {
    QString sql;
    for (int v = 1; v <= version; ++v)
        sql += purso::AddedIn(v, SqliteDialect(), false);
    return sql;
}

namespace {

QString Step(int toVersion, const SqlDialect& dialect, bool server) {
    return toVersion < 2 || toVersion > kLedgerUserVersion
               ? QString()
               : purso::AddedIn(toVersion, dialect, server);
}

} // namespace

QString LedgerMigrationSql(int toVersion) {
    return Step(toVersion, SqliteDialect(), false);
}

QString LedgerServerMigrationSql(int toVersion) {
    return Step(toVersion, PostgresDialect(), true);
}

QString LedgerServerSchemaSql() {
    QString sql;
    for (int v = 1; v <= kLedgerUserVersion; ++v)
        sql += purso::AddedIn(v, PostgresDialect(), true);
    return sql;
}
