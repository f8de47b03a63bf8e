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

// An entry found by its number through the index by day (the ledger file
// keeps no index on the number alone), taken for the rest of the transaction
// and read: on the server the row waits for a writer holding it, then reads
// as that writer left it. A select bounds the number on both sides: SQLite
// would put an equal number into the day's term, which then no longer names
// the column, and read the whole table (a write keeps the term as written).
inline const QString kLockEntry = QStringLiteral(
    "select * from Base_SZ where mid(dh,1,8)=mid(:dh,1,8) and dh>=:dh and dh<=:dh for update");
inline const QString kEntryNumbered =
    QStringLiteral("select * from Base_SZ where mid(dh,1,8)=mid(:dh,1,8) and dh>=:dh and dh<=:dh");
inline const QString kChangeEntry = QStringLiteral(
    "update Base_SZ set DH=:DH,ZTName=:ZTName,InDate=:InDate,SZType=:SZType,SZItem=:SZItem,"
    "JE=:JE,Remark=:Remark where mid(DH,1,8)=mid(:OldDH,1,8) and DH=:OldDH");
// A change of the amount alone: the indexes on the other columns stay as they are.
inline const QString kChangeAmount =
    QStringLiteral("update Base_SZ set JE=:JE where mid(DH,1,8)=mid(:OldDH,1,8) and DH=:OldDH");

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
// Income less expense of each day from FirstDay to LastDay (bound as their
// stored text) that has entries, in date order, added up as the totals are.
QString DayNetsSql(const SqlDialect& dialect);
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

// The recurring entries, Base_Recurring and Base_Occurrence.
inline const QString kRecurringTemplates = QStringLiteral(
    "select Id, SZType, SZItem, JE, Remark, Kind, Step, OnDay, OnMonth, FirstDate, LastDate, "
    "Paused from Base_Recurring order by Id");
inline const QString kLastRecurringId = QStringLiteral("select max(Id) from Base_Recurring");
inline const QStringList kAddRecurring{
    QStringLiteral("insert into Base_Recurring(Id,SZType,SZItem,JE,Remark,Kind,Step,OnDay,OnMonth,"
                   "FirstDate,LastDate,Paused) "),
    QStringLiteral("values(:Id,:SZType,:SZItem,:JE,:Remark,:Kind,:Step,:OnDay,:OnMonth,:FirstDate,"
                   ":LastDate,:Paused)")};
inline const QString kUpdateRecurring = QStringLiteral(
    "update Base_Recurring set SZType=:SZType,SZItem=:SZItem,JE=:JE,Remark=:Remark,Kind=:Kind,"
    "Step=:Step,OnDay=:OnDay,OnMonth=:OnMonth,FirstDate=:FirstDate,LastDate=:LastDate,"
    "Paused=:Paused where Id=:Id");
inline const QString kDeleteRecurring = QStringLiteral("delete from Base_Recurring where Id=:Id");
inline const QString kDeleteOccurrencesOf =
    QStringLiteral("delete from Base_Occurrence where RecurringId=:Id");
inline const QString kRecordedOccurrences =
    QStringLiteral("select RecurringId, DueDate from Base_Occurrence");
inline const QString kOccurrenceRecorded = QStringLiteral(
    "select count(*) from Base_Occurrence where RecurringId=:RecurringId and DueDate=:DueDate");
inline const QStringList kRecordOccurrence{
    QStringLiteral("insert into Base_Occurrence(RecurringId,DueDate,State,DH) "),
    QStringLiteral("values(:RecurringId,:DueDate,:State,:DH)")};
inline const QString kRenameRecurringItem = QStringLiteral(
    "update Base_Recurring set SZItem=:Item,SZType=:Type where SZItem=:SrcSZItem and "
    "SZType=:SrcSZType");
inline const QString kRecurringOfItem =
    QStringLiteral("select count(*) from Base_Recurring where SZItem=:SZItem and SZType=:SZType");
inline const QString kDeleteOccurrencesOfItem = QStringLiteral(
    "delete from Base_Occurrence where RecurringId in (select Id from Base_Recurring where "
    "SZItem=:SZItem and SZType=:SZType)");
inline const QString kDeleteRecurringOfItem =
    QStringLiteral("delete from Base_Recurring where SZItem=:SZItem and SZType=:SZType");

// The layouts of tables mapped by hand, Base_TableLayout.
inline const QString kTableLayouts =
    QStringLiteral("select Signature, Name, Mapping from Base_TableLayout order by Signature");
// The layout, replacing the one of the same header signature.
QString KeepTableLayoutSql(const SqlDialect& dialect);
// The budgets, Base_Budget: an amount per item and month ("yyyy-MM", or ""
// for the standing amount); the item "" is the total of all expense.
inline const QString kItemBudgets = QStringLiteral(
    "select Month, JE from Base_Budget where SZItem=:SZItem and (Month=:Month or Month=:Standing)");
inline const QString kMonthBudgets = QStringLiteral(
    "select SZItem, Month, JE from Base_Budget where Month=:Month or Month=:Standing");
inline const QString kAllBudgets =
    QStringLiteral("select SZItem, Month, JE from Base_Budget order by Month, SZItem");
inline const QString kClearBudget =
    QStringLiteral("delete from Base_Budget where SZItem=:SZItem and Month=:Month");
inline const QString kRenameItemBudgets =
    QStringLiteral("update Base_Budget set SZItem=:Item where SZItem=:SrcSZItem");
inline const QString kDeleteItemBudgets =
    QStringLiteral("delete from Base_Budget where SZItem=:SZItem");
inline const QString kCountItemBudgets =
    QStringLiteral("select count(*) as N from Base_Budget where SZItem=:SZItem");
// A budget set, replacing the item's amount for the month.
QString SetBudgetSql(const SqlDialect& dialect);
// The expense of one item, or of all, between two days bound as their stored
// "yyyy-MM-dd" text (the item and date index serves the first, the date index
// the second); only the type bound as SZType is income.
inline const QString kItemSpent =
    QStringLiteral("select JE from Base_SZ where SZItem=:SZItem and InDate>=:FirstDay and "
                   "InDate<=:LastDay and SZType<>:SZType");
inline const QString kMonthSpent =
    QStringLiteral("select SZItem, JE from Base_SZ where InDate>=:FirstDay and InDate<=:LastDay "
                   "and SZType<>:SZType");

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
// how far it reaches (its highest rowid; the entries past it are not indexed
// yet) and how many entries are past it; the rows of one voucher number found
// through its word, or, for a number that is no single word, by reading every
// row; the entries of a number that the index reaches, indexed (the
// declaration's fill, of one number, on the index by day: "+DH" keeps the
// planner from a skip-scan of the day index on the number); the entries past
// it, indexed; emptied.
inline const QString kIndexedUpTo =
    QStringLiteral("select ifnull(max(rowid),0) as W from Base_SZText");
inline const QString kCountPastIndexed =
    QStringLiteral("select count(*) as N from Base_SZ where rowid>:upto");
inline const QString kDropIndexedNumber = QStringLiteral(
    "delete from Base_SZText where rowid in (select rowid from Base_SZText where Base_SZText "
    "match :words) and DH=:dh");
inline const QString kDropIndexedOddNumber = QStringLiteral("delete from Base_SZText where DH=:dh");
inline const QString kOfOneNumberUpTo =
    QStringLiteral(" where mid(DH,1,8)=:day and +DH=:dh and rowid<=:upto");
inline const QString kPastIndexed = QStringLiteral(" where rowid>:upto");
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
