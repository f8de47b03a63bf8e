#pragma once
// The entries an export writes: the rows the query page lists, as the grid
// shows them (voucher number, "yyyy-MM-dd" date, type, item, amount in the
// general number format, remark), read in place as UTF-8.
#include <string_view>

class TStringGrid;

struct ListedEntry {
    std::string_view DH, Date, Type, Item, Amount, Remark;
};

class ListedEntries {
public:
    virtual ~ListedEntries() = default;
    virtual int Count() const = 0;
    virtual ListedEntry At(int index) const = 0; // 0-based
};

// The query grid's data rows; the one empty row of an empty listing counts as none.
class GridEntries final : public ListedEntries {
public:
    explicit GridEntries(const TStringGrid& grid) : grid_(grid) {}
    int Count() const override;
    ListedEntry At(int index) const override;

private:
    const TStringGrid& grid_;
};

// The income and expense totals of the entries, unrounded; a row without an
// amount counts for nothing, an amount that is no number throws EConvertError.
struct ListedTotals {
    double Income = 0;
    double Expense = 0;
    void Add(std::string_view type, double amount);
};
ListedTotals SumListed(const ListedEntries& entries);

// The totals to the cent, as the query page shows them, and their difference.
struct CentTotals {
    double Income = 0;
    double Expense = 0;
    double Balance = 0;
};
CentTotals RoundedTotals(const ListedTotals& totals);

// The amount of an entry; a text that is no number throws EConvertError naming it.
double ListedAmount(std::string_view amount);
