#pragma once
// The ledger store: every statement the program runs, each on DM->ADOQuery1
// by the shared-query convention (close, clear, add lines, bind, open/execute).
// A select leaves its result open; none of these catches an error.
#include "common/core/dates.h"
#include "store/szitem.h"

#include <QString>
#include <QStringList>
#include <memory>

class Listing;
class QComboBox;
class TADOQuery;
class TStringGrid;

// Balance and the whole entry table. SetYE and SaveSZ refuse an amount or a
// resulting balance that is not a finite number (ERangeError "金额超出范围!").
double GetYE();
// The balance read on another query, for a reading that leaves the shared one open.
double GetYE(TADOQuery& query);
// Income less expense of the entries dated after the day, added up as the
// totals are: the balance at the day's end is the balance less this.
double LaterNet(TADOQuery& query, TDateTime day);
void SetYE(double value);
void ClearSZ(); // the entries and the deletions kept of them

// Voucher numbers: the next of Prefix ("SR"/"ZC") on the day, "" when used up
// (many entries at once: purso::NumberEntries, store/voucher.h).
QString NewDH(const QString& prefix, TDateTime date);

// Posting and deletion. SaveSZ refuses an entry whose type is neither "收入"
// nor "支出" (purso::EEntryRefused); the pages, purso-cli add and the import
// check the rest of an entry's rules first (purso::ValidateEntry).
// Returns the voucher number it stored: item's own, or on a shared ledger,
// when another machine stored that number a moment before, the day's next.
QString SaveSZ(const TSZItem& item);
// Deletes the number's entry, kept 90 days to be restored (store/deleted_entries.h).
void DeleteSZ(const QString& dh);

// Item catalogue. AddSZItem and UpdateSZItem refuse a name holding stray
// control characters (purso::CheckItemName).
void LoadSZItemList(QComboBox* comboBox, const QString& type);
bool SZItemExists(const QString& item, const QString& type);
void LoadSZItemGrid(TStringGrid* grid);
void AddSZItem(const QString& item, const QString& type);
void UpdateSZItem(const QString& srcItem, const QString& srcType, const QString& item,
                  const QString& type);
void DeleteSZItem(const QString& item, const QString& type);

// Date-range listing into the grid; the result stays open on ADOQuery1. The
// listing returned is what the grid shows (store/listing.h).
std::shared_ptr<const Listing> QuerySZ(TStringGrid* grid, TDateTime from, TDateTime to);

// The catalogue's item names of one type, in the order they were added.
QStringList SZItemNames(const QString& type);
