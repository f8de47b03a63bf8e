/*
 * Builds the statements that depend on a dialect, a date range or a declared table, and gathers
 * statement texts for the tests. The builders return text and run nothing; named parameters such
 * as :FirstDay are left for the caller to bind. Those for the copy and the upserts take columns,
 * order and keys from the schema's declarations, so they follow a change made there.
 */
#include "store/statements.h"

#include "platform/db/sql_dialect.h"
#include "store/schema.h"

namespace purso::statements {

// Without an order the server gives a range's rows in an order of its own
// (a scan of the table, not of the date index); the file gives them by date,
// which its date index gives without a sort. The entries of one day are put
// in voucher-number order as they are read (ListingRows), alike on both.
QString ListingSql(TDateTime from, TDateTime to) {
    // Both dates are written into the text as literals, so there is nothing to bind; the last day
    // is included.
    return QStringLiteral("select * from Base_SZ where InDate>=#") + FormatYMD(from) +
           QStringLiteral("#") + QStringLiteral(" and InDate<=#") + FormatYMD(to) +
           QStringLiteral("# order by InDate");
}

// LastDay itself is left out. A type other than the bound SZType counts as expense: an income of
// 100 and an expense of 30 after that day give 70.
QString LaterNetSql(const SqlDialect& dialect) {
    return QStringLiteral("select %1 as JE from Base_SZ where InDate>:LastDay")
        .arg(dialect.DecimalSum(QStringLiteral("case when SZType=:SZType then JE else -JE end")));
}

// A day without entries gives no row rather than a zero, so a caller that needs an unbroken run of
// days must fill the gaps.
QString DayNetsSql(const SqlDialect& dialect) {
    return QStringLiteral("select InDate, %1 as JE from Base_SZ "
                          "where InDate>=:FirstDay and InDate<=:LastDay group by InDate "
                          "order by InDate")
        .arg(dialect.DecimalSum(QStringLiteral("case when SZType=:SZType then JE else -JE end")));
}

// The groups are named by their place in the select list: the server does not
// take the income test's alias in the group by as SQLite does.
QString YearFiguresSql(const SqlDialect& dialect) {
    // The numbers in "group by 1, 2, 3" stand for Income, SZItem and SZMonth, so reordering the
    // select list changes the grouping. The month carries no year: over a range longer than a
    // year, the same month of two years would be added together.
    return QStringLiteral("select case when SZType=:SZType then 1 else 0 end as Income, SZItem, "
                          "%1 as SZMonth, %2 as JE from Base_SZ "
                          "where InDate>=:FirstDay and InDate<=:LastDay group by 1, 2, 3")
        .arg(dialect.MonthOf(QStringLiteral("InDate")), dialect.DecimalSum(QStringLiteral("JE")));
}

// The table's name goes into the text as it stands, since a name cannot be a bound parameter; the
// number is bound as dh.
QString DeleteByNumberSql(const QString& table) {
    return QStringLiteral("delete from %1 where dh=:dh").arg(table);
}

QString RememberChoiceSql(const SqlDialect& dialect) {
    return UpsertSql(dialect, QStringLiteral("Base_ImportMap"));
}

QString KeepTableLayoutSql(const SqlDialect& dialect) {
    return UpsertSql(dialect, QStringLiteral("Base_TableLayout"));
}

QString SetBudgetSql(const SqlDialect& dialect) {
    return UpsertSql(dialect, QStringLiteral("Base_Budget"));
}

QString SetVersionSql(int version) {
    return QStringLiteral("PRAGMA user_version=%1").arg(version);
}

QString CountRowsSql(const QString& table) {
    return QStringLiteral("select count(*) as N from %1").arg(table);
}

QString DeleteRowsSql(const QString& table) {
    return QStringLiteral("delete from %1").arg(table);
}

// An undeclared name throws in LedgerTable before a text is built. Columns A and B of table T with
// order K give "select A,B from T order by K"; without a declared order the rows come as the
// engine likes.
QString ReadRowsSql(const QString& name) {
    const TableDeclaration& table = LedgerTable(name);
    const QString columns = table.CopiedColumns().join(u',');
    return table.Order.isEmpty() ? QStringLiteral("select %1 from %2").arg(columns, table.Name)
                                 : QStringLiteral("select %1 from %2 order by %3")
                                       .arg(columns, table.Name, table.Order);
}

QString DeliveredItemSql(const QString& item, const QString& type) {
    return QStringLiteral("insert into Base_SZItem(Item,Type) values('%1','%2')").arg(item, type);
}

// There is no where clause, so the update reaches every row of the table; use it just for tables
// declared SingleRow. Each parameter bears its column's name: columns A and B give "set
// A=:A,B=:B".
QString SetSingleRowSql(const QString& name) {
    const TableDeclaration& table = LedgerTable(name);
    QStringList sets;
    for (const QString& column : table.CopiedColumns())
        sets << QStringLiteral("%1=:%1").arg(column);
    return QStringLiteral("update %1 set %2").arg(table.Name, sets.join(u','));
}

} // namespace purso::statements

namespace purso {

// The constants are listed by hand, so a statement added to the header must be added here too
// before the tests can run it.
QStringList StoreStatementTexts(const SqlDialect& dialect) {
    using namespace statements;
    // A fixed day keeps the listing's text the same on each run: 2008-03-01 to 2008-03-31.
    const TDateTime day = DateToDateTime(QDate(2008, 3, 1));
    QStringList texts{kDeliveredBalance,
                      kSelectBalance,
                      kSetBalance,
                      kRaiseBalance,
                      kHoldBalance,
                      kClearEntries,
                      kInsertEntry.join(u'\n'),
                      kDayNumbers,
                      kLockEntry,
                      kEntryNumbered,
                      kChangeEntry,
                      kChangeAmount,
                      kKeepDeleted.join(u'\n'),
                      kLastKeptOf,
                      kKeptSince,
                      kLockKept,
                      kForgetKept,
                      kPurgeKept,
                      kClearKept,
                      ListingSql(day, day + 30),
                      LaterNetSql(dialect),
                      YearFiguresSql(dialect),
                      kItemsOfType,
                      kFindItem,
                      kAllItems,
                      kAddItem,
                      DeliveredItemSql(QStringLiteral("工资"), QStringLiteral("收入")),
                      kRenameItem,
                      kDeleteItem,
                      kRecordImportedRow,
                      kImportedKeys,
                      kMappedItem.join(u'\n'),
                      kAllRules,
                      kAddRule.join(u'\n'),
                      kUpdateRule,
                      kSetRuleOrder,
                      kDeleteRule,
                      kLastRuleOrder,
                      kSwitchOnShippedRule,
                      kItemBudgets,
                      kMonthBudgets,
                      kAllBudgets,
                      kClearBudget,
                      kRenameItemBudgets,
                      kDeleteItemBudgets,
                      kCountItemBudgets,
                      SetBudgetSql(dialect),
                      kItemSpent,
                      kMonthSpent,
                      RememberChoiceSql(dialect),
                      kRecurringTemplates,
                      kLastRecurringId,
                      kAddRecurring.join(u'\n'),
                      kUpdateRecurring,
                      kDeleteRecurring,
                      kDeleteOccurrencesOf,
                      kRecordedOccurrences,
                      kOccurrenceRecorded,
                      kRecordOccurrence.join(u'\n'),
                      kRenameRecurringItem,
                      kRecurringOfItem,
                      kDeleteOccurrencesOfItem,
                      kDeleteRecurringOfItem,
                      kTableLayouts,
                      KeepTableLayoutSql(dialect),
                      kReadVersion,
                      SetVersionSql(kLedgerUserVersion),
                      kEntryAmounts,
                      kBalanceAmount,
                      DeleteByNumberSql(QStringLiteral("Base_SZ")),
                      DeleteByNumberSql(QStringLiteral("Base_Import"))};
    // Newly declared tables are covered here by themselves. A single-row table gets its update in
    // place of the delete, as its row is set and not removed.
    for (const TableDeclaration& table : LedgerTables()) {
        texts << CountRowsSql(table.Name) << ReadRowsSql(table.Name);
        texts << (table.SingleRow ? SetSingleRowSql(table.Name) : DeleteRowsSql(table.Name));
    }
    // Splits at a semicolon followed by a line break, so that pair must not occur inside a
    // statement. A text ending in the separator leaves an empty last piece, which is skipped:
    // "a;\nb;\n" gives a and b.
    for (const QString& statement : LedgerServerSchemaSql().split(QStringLiteral(";\n")))
        if (!statement.trimmed().isEmpty()) texts << statement;
    return texts;
}

QStringList FileStatementTexts() {
    using namespace statements;
    // Takes the first declared virtual table to be the text index; declaring another ahead of it
    // would put the wrong fill here.
    const QString fill = LedgerVirtualTables().front().Fill;
    // The fill is listed alone and with two endings that start with " where", so the declared fill
    // must not have a where clause of its own or end in a semicolon.
    return {kIndexedUpTo,   kCountPastIndexed,       kDropIndexedNumber,  kDropIndexedOddNumber,
            fill,           fill + kOfOneNumberUpTo, fill + kPastIndexed, kClearTextIndex,
            kRowIdsOfNumber};
}

} // namespace purso
