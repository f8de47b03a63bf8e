#pragma once
// A listing: the entries of one query, read once from the ledger and kept as
// they were read, with the totals the query page shows and the query they
// were listed for. The query grid shows it; the statement, the exports, the
// charts and the command line read the same rows, so every figure that comes
// of a listing is one figure, whoever shows it.
//
// Its order is defined and the same on every engine: by date, then by
// voucher number.
#include "common/core/dates.h"
#include "common/core/decimal_total.h"

#include <QString>
#include <memory>
#include <string_view>

class GridCellSource;
class ListingRows;

// What a listing was asked for: a range of days, both included, of which
// only the dates count.
struct ListingQuery {
    TDateTime From = 0;
    TDateTime To = 0;
    // A filter left out some entries of these days (the entries window's):
    // the listing's rows do not add up to what moved the balance.
    bool Partial = false;
};

// One listed entry as the query grid shows it: the voucher number, the date
// as "yyyy-MM-dd", the type, the item, the amount in the general number
// format and the remark, as UTF-8.
struct ListedEntry {
    std::string_view DH, Date, Type, Item, Amount, Remark;
};

// The income and expense totals of entries, unrounded: an entry typed
// exactly "收入" is income, any other expense; each amount is the number the
// grid's text shows, added up by purso::DecimalTotal, so that the total is the same
// whatever the order of the rows and whoever adds them.
struct ListedTotals {
    double Income = 0;
    double Expense = 0;
    void Add(std::string_view type, double amount);

private:
    purso::DecimalTotal income_;
    purso::DecimalTotal expense_;
};

class ListedEntries {
public:
    virtual ~ListedEntries() = default;
    virtual int Count() const = 0;
    virtual ListedEntry At(int index) const = 0; // 0-based
    // A row without an amount counts for nothing, an amount that is no
    // number throws EConvertError.
    virtual ListedTotals Totals() const;
};

class Listing final : public ListedEntries {
public:
    Listing(const ListingQuery& query, std::shared_ptr<const ListingRows> rows);
    const ListingQuery& Query() const { return query_; }
    // The entries as the grid shows them: an entry whose voucher number is
    // empty is shown over by the next one and counts no more.
    int Count() const override;
    ListedEntry At(int index) const override;
    ListedTotals Totals() const override { return totals_; }
    // The same rows for the query grid, which keeps them while it shows them.
    std::shared_ptr<const GridCellSource> GridCells() const;

private:
    ListingQuery query_;
    std::shared_ptr<const ListingRows> rows_;
    ListedTotals totals_;
};

// Lists the query's entries on the shared query DM->ADOQuery1, which stays
// open on the result, past its last row. A database error goes up.
std::shared_ptr<const Listing> ListSZ(const ListingQuery& query);

// The totals to the cent, as the query page shows them, and their difference.
struct CentTotals {
    double Income = 0;
    double Expense = 0;
    double Balance = 0;
};
CentTotals RoundedTotals(const ListedTotals& totals);
// A total as the query page shows it, to the cent: "1500.75 元".
QString TotalText(double total);
// A figure to the cent in the general number format, as the totals show it: "1500.75".
QString CentText(double total);

// The amount of an entry; a text that is no number throws EConvertError naming it.
double ListedAmount(std::string_view amount);
