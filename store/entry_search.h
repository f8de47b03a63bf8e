#pragma once
// Finding and sorting any of the ledger's entries: a filter (dates, type,
// items, a text, an amount range) and an order make a selection, which keeps
// the keys of its entries in a temporary table of the connection
// (store/selection_keys.h) and reads their rows a page at a time, so that a
// selection of a million entries takes no more of the program's memory than
// one of a thousand. Counts and totals come from the engine's own aggregates, added
// up exactly as the query page adds up its listing.
//
// The text is found through the ledger's text index (Base_SZText on a ledger
// file, an index of the server's own on the shared server), never by reading
// every remark; the file's index is kept by the store in the same transaction
// as every write of an entry (UpdateEntryTextIndex, IndexAddedEntries).
#include "common/core/dates.h"
#include "store/listing.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TADOConnection;

namespace purso {

// Which entries a selection keeps. Every part is optional; the parts that
// are given all hold for every entry kept.
struct EntryFilter {
    // When AllDates is false, the days from From to To, both included; only
    // the dates count.
    bool AllDates = true;
    TDateTime From = 0, To = 0;
    // "" for both types, else exactly "收入" or "支出".
    QString Type;
    // Any of these items; empty for every item.
    QStringList Items;
    // Found in the remark or the item (letters A–Z regardless of case, every
    // other character as it is), or the voucher number begins with it
    // ("zc2601" finds January 2026's expenses). Empty for every entry; a text
    // of spaces only counts as empty.
    QString Text;
    // Inclusive bounds; each is taken to the cent.
    std::optional<double> MinAmount, MaxAmount;

    // One Chinese line naming the filter, for a statement's second title
    // line: "类型：支出；项目：餐饮、交通；包含“电费”；金额 10 至 200 元";
    // "全部记录" when the filter keeps every entry. The dates are named only
    // when AllDates is false.
    QString Describe() const;
    // Whether the filter keeps every entry.
    bool KeepsEverything() const;
    // Whether it keeps every entry of the days it keeps (it filters by the
    // dates alone, if at all).
    bool KeepsEveryEntryOfItsDays() const;
};

enum class EntrySortKey { Date, Voucher, Type, Item, Amount, Remark };

// The order of a selection: by its key, ascending or descending; entries of
// equal key by date and then voucher number, both ascending, the same on
// both engines (texts are compared by their bytes, as both engines compare
// them).
struct EntrySort {
    EntrySortKey Key = EntrySortKey::Date;
    bool Descending = false;
};

// One entry of a selection as the window shows it.
struct EntryRow {
    QString DH;
    QDate Date;
    QString Type, Item;
    double Amount = 0;
    QString Remark;
};

// The counts and totals of a selection, added up as the query page adds up
// its listing (ListedTotals, purso::DecimalTotal): an entry typed exactly
// "收入" is income, any other expense; an entry without an amount is counted
// but adds nothing. The totals are unrounded, as ListedTotals' are:
// RoundedTotals and TotalText show them to the cent.
struct SelectionTotals {
    int IncomeCount = 0, ExpenseCount = 0;
    double Income = 0, Expense = 0;
};

// The entries a filter keeps, in the sort's order. A selection reads the
// ledger when it is first asked for a part (its count and totals, a page of
// rows, the position of an entry) and then keeps what it read: its figures
// do not move when the ledger is written afterwards; a window that writes
// makes a new selection. An entry deleted after its key was read is left
// out of the rows a page returns. Use a selection from the thread that owns
// the data module only.
class EntrySelection {
public:
    EntrySelection(EntryFilter filter, EntrySort sort);
    ~EntrySelection();
    EntrySelection(const EntrySelection&) = delete;
    EntrySelection& operator=(const EntrySelection&) = delete;

    int Count() const;
    SelectionTotals Totals() const;
    // Rows [first, first + count) in the selection's order; fewer past its end.
    std::vector<EntryRow> Fetch(int first, int count) const;
    // The position of the entry of this voucher number in the selection; -1
    // when the selection does not hold it. (Of a ledger file holding one
    // number twice, the first in the selection's order.)
    int IndexOf(const QString& dh) const;
    const EntryFilter& Filter() const { return filter_; }
    EntrySort Sort() const { return sort_; }

private:
    // Every key of the selection, once: past the first rows.
    void ReadKeys() const;

    struct State;
    EntryFilter filter_;
    EntrySort sort_;
    std::unique_ptr<State> state_;
};

// The filter's entries in the sort's order, on the open ledger (DM). A
// database error goes up, when the selection first reads.
std::shared_ptr<const EntrySelection> SelectEntries(const EntryFilter& filter,
                                                    const EntrySort& sort);

// All the filter's entries as a Listing (store/listing.h), in the sort's
// order, so that the export, the statement and the charts act on exactly the
// rows the filter keeps. The listing's query is the filter's range of days,
// or, for every date, the first and last date of the rows (0 and 0 when there
// are none). Read on the shared query DM->ADOQuery1, as ListSZ does.
std::shared_ptr<const Listing> ListFiltered(const EntryFilter& filter, const EntrySort& sort);

// Keeps the text index of a ledger file: call inside the same transaction as
// any write that changed or deleted entries with these voucher numbers (the
// entries of those numbers are indexed as they are now; those no longer there
// are dropped). Nothing to do on the server, whose index is its own.
void UpdateEntryTextIndex(const QStringList& changedVoucherNumbers);

// Keeps the text index of a ledger file after entries were added, inside the
// same transaction: a new entry is past the index, where the search reads it
// directly, until enough have come to be indexed together. Nothing to do on
// the server.
void IndexAddedEntries();

// Builds the text index of a ledger file anew from its entries, inside the
// caller's transaction on that ledger (a copy between engines does, after it
// brought the entries in; the migration to version 4 fills it by its own
// statement). Nothing to do on the server.
void RebuildEntryTextIndex(TADOConnection& ledger);

} // namespace purso
