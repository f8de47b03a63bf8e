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
// The entries of the days from and to, both inclusive, as Jet date literals,
// in date order.
QString ListingSql(TDateTime from, TDateTime to);
// A voucher number's rows of table (the entry, or the import record that brought it).
QString DeleteByNumberSql(const QString& table);

// An entry taken for the rest of the transaction and read (on the server
// the row waits for a writer holding it, then reads as that writer left it).
inline const QString kLockEntry = QStringLiteral("select * from Base_SZ where dh=:dh for update");
inline const QString kEntryNumbered = QStringLiteral("select * from Base_SZ where dh=:dh");
inline const QString kChangeEntry = QStringLiteral(
    "update Base_SZ set DH=:NewDH,InDate=:InDate,SZType=:SZType,SZItem=:SZItem,JE=:JE,"
    "Remark=:Remark where dh=:dh");

// The entries kept after their deletion, Base_Deleted; a deletion's time is
// its local "yyyy-MM-dd HH:mm:ss", compared as text.
inline const QStringList kKeepDeleted{
    QStringLiteral("insert into Base_Deleted(DeletedAt,DH,ZTName,InDate,SZType,SZItem,JE,Remark) "),
    QStringLiteral("values(:DeletedAt,:DH,:ZTName,:InDate,:SZType,:SZItem,:JE,:Remark)")};
inline const QString kLastKeptOf =
    QStringLiteral("select autoid from Base_Deleted where DH=:DH order by autoid desc");
inline const QString kKeptSince = QStringLiteral(
    "select * from Base_Deleted where DeletedAt>=:Since order by DeletedAt desc, autoid desc");
inline const QString kLockKept =
    QStringLiteral("select * from Base_Deleted where autoid=:autoid for update");
inline const QString kForgetKept = QStringLiteral("delete from Base_Deleted where autoid=:autoid");
inline const QString kPurgeKept =
    QStringLiteral("delete from Base_Deleted where DeletedAt<:Before");
inline const QString kClearKept = QStringLiteral("delete from Base_Deleted");

// Income less expense of the entries after a day bound as its stored
// "yyyy-MM-dd" text, added up as the totals are (the charts' and the year
// report's balance before those entries); only the type bound as SZType is income.
QString LaterNetSql(const SqlDialect& dialect);
// The year report's sums: per type (Income 1 for the type bound as SZType,
// else 0), item (SZItem) and month (SZMonth, 1 to 12) of the days from
// FirstDay to LastDay, bound as their stored text, the amounts added up as
// the totals are (JE).
QString YearFiguresSql(const SqlDialect& dialect);

// The item catalogue, Base_SZItem.
inline const QString kItemsOfType =
    QStringLiteral("select Item from Base_SZItem where Type=:Type order by autoid");
inline const QString kFindItem =
    QStringLiteral("select * from Base_SZItem where Item=:Item and Type=:Type");
inline const QString kAllItems = QStringLiteral("select * from Base_SZItem");
// One item of the catalogue a new ledger is delivered with, its texts our own
// (no quote in them), run with the schema where no parameter is bound.
QString DeliveredItemSql(const QString& item, const QString& type);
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

// The rules that give an imported row its item, Base_Rule: the family's own,
// and the shipped ones switched off.
inline const QString kAllRules =
    QStringLiteral("select autoid, Origin, Field, MatchKind, Pattern, SZType, SZItem, Ord, Enabled "
                   "from Base_Rule order by Origin, Ord, autoid");
inline const QStringList kAddRule{
    QStringLiteral(
        "insert into Base_Rule(Origin,Field,MatchKind,Pattern,SZType,SZItem,Ord,Enabled) "),
    QStringLiteral("values(:Origin,:Field,:MatchKind,:Pattern,:SZType,:SZItem,:Ord,:Enabled)")};
inline const QString kUpdateRule = QStringLiteral(
    "update Base_Rule set Field=:Field,MatchKind=:MatchKind,Pattern=:Pattern,SZType=:SZType,"
    "SZItem=:SZItem where autoid=:autoid");
inline const QString kSetRuleOrder =
    QStringLiteral("update Base_Rule set Ord=:Ord where autoid=:autoid");
inline const QString kDeleteRule = QStringLiteral("delete from Base_Rule where autoid=:autoid");
inline const QString kLastRuleOrder =
    QStringLiteral("select max(Ord) as Ord from Base_Rule where Origin=:Origin");
inline const QString kSwitchOnShippedRule = QStringLiteral(
    "delete from Base_Rule where Origin=:Origin and Field=:Field and MatchKind=:MatchKind and "
    "Pattern=:Pattern and SZType=:SZType");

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

// The file's text index of the entries, Base_SZText (store/entry_text_index.h):
// the rows of one voucher number found through its word, or, for a number that
// is no single word, by reading every row; the entries of a number indexed
// (the declaration's fill, of one number, on the index by day: "+DH" keeps the
// planner from a skip-scan of the day index on the number); emptied.
inline const QString kDropIndexedNumber = QStringLiteral(
    "delete from Base_SZText where rowid in (select rowid from Base_SZText where Base_SZText "
    "match :words) and DH=:dh");
inline const QString kDropIndexedOddNumber = QStringLiteral("delete from Base_SZText where DH=:dh");
inline const QString kOfOneNumber = QStringLiteral(" where mid(DH,1,8)=:day and +DH=:dh");
inline const QString kClearTextIndex = QStringLiteral("delete from Base_SZText");
// A file's entries of one number by rowid, as a selection keys them.
inline const QString kRowIdsOfNumber =
    QStringLiteral("select rowid as K from Base_SZ where mid(DH,1,8)=:day and +DH=:dh");

} // namespace purso::statements

namespace purso {
// Every statement text above, each built one way for the builders (a range,
// each declared table, the upsert in the dialect given), and the server's
// schema; multi-line texts joined by "\n" as the query joins them.
QStringList StoreStatementTexts(const SqlDialect& dialect);
// The statements of a ledger file alone (its rowid, its text index), which
// the server never runs.
QStringList FileStatementTexts();
} // namespace purso
