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
// Version 4: the entries found by their text and sorted by amount: an index
// on the amount (then date and number, the order's ties) and the text index,
// on the file the FTS5 table Base_SZText and on the server a GIN index of its
// own. Both hold every character of the remark and the item as a word of its
// own, so that a text of any length, one character too, is a phrase of them
// (entry_search.cpp); the file's also holds the voucher number as one word.
// Version 4: the entries deleted in the last 90 days, each with its deletion's
// time (local "yyyy-MM-dd HH:mm:ss"), so that a deletion can be undone.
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
                      .ServerOnly = true},
                     {.Name = QStringLiteral("Base_SZ_Amount"),
                      .Key = QStringLiteral("JE, InDate, DH"),
                      .Since = 4},
                     {.Name = QStringLiteral("Base_SZ_Text"),
                      .Key = ServerTextIndexKey(),
                      .Since = 4,
                      .ServerOnly = true,
                      .Method = QStringLiteral("gin")}},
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
        {.Name = QStringLiteral("Base_Deleted"),
         .Since = 4,
         .Columns = {Col("autoid", T::Identity), Col("DeletedAt", T::Text, true),
                     Col("DH", T::VoucherNumber, true), Col("ZTName", T::Text),
                     Col("InDate", T::Date), Col("SZType", T::Text), Col("SZItem", T::Text),
                     Col("JE", T::Amount), Col("Remark", T::Text)},
         .Indexes = {{.Name = QStringLiteral("Base_Deleted_At"),
                      .Key = QStringLiteral("DeletedAt"),
                      .Since = 4},
                     {.Name = QStringLiteral("Base_Deleted_DH"),
                      .Key = QStringLiteral("DH"),
                      .Since = 4}},
         .Order = QStringLiteral("autoid"),
         .CountText = QStringLiteral("已删除的记录 %1 条")},
    };
}

std::vector<VirtualTableDeclaration> VirtualDeclarations() {
    return {
        {.Name = QStringLiteral("Base_SZText"),
         .Since = 4,
         .Using = QStringLiteral("fts5(DH, Remark, Item, columnsize=0)"),
         .Fill =
             QStringLiteral("insert into Base_SZText(rowid, DH, Remark, Item) select rowid, DH, "
                            "spaced_characters(Remark), spaced_characters(SZItem) "
                            "from Base_SZ")},
    };
}

QString TableSql(const TableDeclaration& table, const SqlDialect& dialect) {
    QStringList columns;
    for (const ColumnDefinition& column : table.Columns)
        columns << dialect.Column(column);
    return QStringLiteral("CREATE TABLE %1(%2);\n").arg(table.Name, columns.join(u','));
}

QString IndexSql(const TableDeclaration& table, const IndexDeclaration& index) {
    return QStringLiteral("CREATE %1INDEX %2 ON %3%4(%5);\n")
        .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(), index.Name, table.Name,
             index.Method.isEmpty() ? QString() : QStringLiteral(" USING ") + index.Method,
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
    if (!server)
        for (const VirtualTableDeclaration& table : LedgerVirtualTables())
            if (table.Since == version)
                sql += QStringLiteral("CREATE VIRTUAL TABLE %1 USING %2;\n")
                           .arg(table.Name, table.Using);
    return sql;
}

// What the step to version fills of what it adds: the tables derived from others.
QString FilledIn(int version) {
    QString sql;
    for (const VirtualTableDeclaration& table : LedgerVirtualTables())
        if (table.Since == version) sql += table.Fill + QStringLiteral(";\n");
    return sql;
}

} // namespace

// Each character of the remark and the item a word of its own.
QString ServerTextIndexKey() {
    return QStringLiteral("to_tsvector('simple', regexp_replace(coalesce(Remark, '') || ' ' || "
                          "coalesce(SZItem, ''), '(.)', '\\1 ', 'g'))");
}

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

const std::vector<VirtualTableDeclaration>& LedgerVirtualTables() {
    static const std::vector<VirtualTableDeclaration> tables = VirtualDeclarations();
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

QString LedgerMigrationSql(int toVersion) {
    return toVersion < 2 || toVersion > kLedgerUserVersion
               ? QString()
               : purso::AddedIn(toVersion, SqliteDialect(), false) + purso::FilledIn(toVersion);
}

QString LedgerServerMigrationSql(int toVersion) {
    return toVersion < 2 || toVersion > kLedgerUserVersion
               ? QString()
               : purso::AddedIn(toVersion, PostgresDialect(), true);
}

QString LedgerServerSchemaSql() {
    QString sql;
    for (int v = 1; v <= kLedgerUserVersion; ++v)
        sql += purso::AddedIn(v, PostgresDialect(), true);
    return sql;
}
