#pragma once
// Every statement the store runs, in one place: the texts each routine gives
// the shared query (or a query of its own), and the builders of those that
// name a table or a range. StoreStatementTexts() lists them all, so that a
// test runs each through both engines' translators; a statement written
// anywhere else in the store escapes that test.
#include "common/core/dates.h"

#include <QString>
#include <QStringList>

class SqlDialect;

namespace purso::statements {

// The balance, Base_ZT.
inline const QString kSelectBalance = QStringLiteral("select * from Base_ZT");
inline const QString kSetBalance = QStringLiteral("update Base_ZT set JE=:JE");
inline const QString kRaiseBalance = QStringLiteral("update Base_ZT set JE=JE+:JE");
// The one row a new ledger file is delivered with.
inline const QString kDeliveredBalance = QStringLiteral("insert into Base_ZT(JE) values(0)");
// Takes the balance row for the transaction and reads it at once.
inline const QString kHoldBalance = QStringLiteral("select JE from Base_ZT for update");

// The entries, Base_SZ.
inline const QString kClearEntries = QStringLiteral("delete from Base_SZ");
// Two lines, the first ending in one blank.
inline const QStringList kInsertEntry{
    QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "),
    QStringLiteral("values(:DH,:ZTName,:InDate,:SZType,:SZItem,:JE,:Remark)")};
inline const QString kDayNumbers =
    QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc");
// The entries of the days from and to, both inclusive, as Jet date literals.
QString ListingSql(TDateTime from, TDateTime to);
// A voucher number's rows of table (the entry, or the import record that brought it).
QString DeleteByNumberSql(const QString& table);

// The charts' sums, over days bound as their stored "yyyy-MM-dd" text. As the
// query page totals its rows, only the type bound as SZType is income.
inline const QString kDaySums = QStringLiteral(
    "select InDate, sum(case when SZType=:SZType then JE else 0 end) as SR, "
    "sum(case when SZType=:SZType then 0 else JE end) as ZC, count(*) as N from Base_SZ "
    "where InDate>=:FirstDay and InDate<=:LastDay group by InDate order by InDate");
inline const QString kItemSums = QStringLiteral(
    "select case when SZType=:SZType then 1 else 0 end as SR, SZItem, sum(JE) as JE from Base_SZ "
    "where InDate>=:FirstDay and InDate<=:LastDay group by SR, SZItem");
inline const QString kLaterNet =
    QStringLiteral("select sum(case when SZType=:SZType then JE else -JE end) as JE from Base_SZ "
                   "where InDate>:LastDay");

// The item catalogue, Base_SZItem.
inline const QString kItemsOfType =
    QStringLiteral("select Item from Base_SZItem where Type=:Type order by autoid");
inline const QString kFindItem =
    QStringLiteral("select * from Base_SZItem where Item=:Item and Type=:Type");
inline const QString kAllItems = QStringLiteral("select * from Base_SZItem");
inline const QString kAddItem =
    QStringLiteral("insert into Base_SZItem(Item,type) values(:Item,:type)");
inline const QString kRenameItem = QStringLiteral(
    "update Base_SZItem set Item=:Item,Type=:Type where Item=:SrcSZItem and Type=:SrcSZType");
inline const QString kDeleteItem =
    QStringLiteral("delete from Base_SZItem where Item=:SZItem and Type=:SZType");

// The import records, Base_Import and Base_ImportMap.
inline const QString kRecordImportedRow =
    QStringLiteral("insert into Base_Import(Source,RowKey,DH) values(:Source,:RowKey,:DH)");
inline const QString kImportedKeys =
    QStringLiteral("select RowKey from Base_Import where Source=:Source");
inline const QStringList kMappedItem{
    QStringLiteral("select SZItem from Base_ImportMap "),
    QStringLiteral("where Source=:Source and SZType=:SZType and Category=:Category")};
// The category's item, replacing the one the source's category had.
QString RememberChoiceSql(const SqlDialect& dialect);

// The schema's version.
inline const QString kReadVersion = QStringLiteral("PRAGMA user_version");
QString SetVersionSql(int version);

// The copy between engines, for each declared table.
QString CountRowsSql(const QString& table);
QString DeleteRowsSql(const QString& table);
QString ReadRowsSql(const QString& table); // its copied columns in its order
QString SetSingleRowSql(const QString& table);
inline const QString kEntryAmounts = QStringLiteral("select SZType, JE from Base_SZ order by DH");
inline const QString kBalanceAmount = QStringLiteral("select JE from Base_ZT");

} // namespace purso::statements

namespace purso {
// Every statement text above, each built one way for the builders (a range,
// each declared table, the upsert in the dialect given), and the server's
// schema; multi-line texts joined by "\n" as the query joins them.
QStringList StoreStatementTexts(const SqlDialect& dialect);
} // namespace purso
