// The date-range listing of entries, and the query page's grid over it.
#include "store/listing.h"

#include "common/core/numbers.h"
#include "common/roundfloat.h"
#include "platform/widgets/stringgrid.h"
#include "store/cleargrid.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/listing_rows.h"
#include "store/shared_query.h"
#include "store/statements.h"

ListedTotals ListedEntries::Totals() const {
    ListedTotals totals;
    for (int i = 0, count = Count(); i < count; ++i) {
        const ListedEntry entry = At(i);
        if (!entry.Amount.empty()) totals.Add(entry.Type, ListedAmount(entry.Amount));
    }
    return totals;
}

void ListedTotals::Add(std::string_view type, double amount) {
    if (purso::IsIncome(type)) {
        income_.Add(amount);
        Income = income_.Value();
    } else {
        expense_.Add(amount);
        Expense = expense_.Value();
    }
}

namespace {
// Only the two cells a total reads, of each row the grid shows.
ListedTotals TotalsOf(const ListingRows& rows) {
    constexpr int kType = 3;
    constexpr int kAmount = 5;
    ListedTotals totals;
    for (int row = 1, last = rows.GridRowCount(); row <= last; ++row) {
        const std::string_view amount = rows.CellUtf8(kAmount, row);
        if (!amount.empty()) totals.Add(rows.CellUtf8(kType, row), ListedAmount(amount));
    }
    return totals;
}
} // namespace

Listing::Listing(const ListingQuery& query, std::shared_ptr<const ListingRows> rows)
    : query_(query), rows_(std::move(rows)), totals_(TotalsOf(*rows_)) {}

int Listing::Count() const {
    return rows_->GridRowCount();
}

ListedEntry Listing::At(int index) const {
    const int row = index + 1; // the grid's row 0 is its header
    const auto cell = [&](int col) { return rows_->CellUtf8(col, row); };
    return {cell(1), cell(2), cell(3), cell(4), cell(5), cell(6)};
}

std::shared_ptr<const GridCellSource> Listing::GridCells() const {
    return rows_;
}

std::shared_ptr<const Listing> ListSZ(const ListingQuery& query) {
    TADOQuery& shared = PrepareShared({purso::statements::ListingSql(query.From, query.To)});
    shared.Open();
    return std::make_shared<const Listing>(query, std::make_shared<const ListingRows>(shared));
}

std::shared_ptr<const Listing> QuerySZ(TStringGrid* grid, TDateTime from, TDateTime to) {
    ClearGrid(grid);
    std::shared_ptr<const Listing> listing = ListSZ({from, to});
    // The grid shows the listing's own texts: no copy per cell.
    if (listing->Count() > 0) grid->ShowRows(listing->GridCells(), 1, listing->Count());
    grid->SetRow(1);
    return listing;
}

CentTotals RoundedTotals(const ListedTotals& totals) {
    const double income = RoundFloat(2, totals.Income);
    const double expense = RoundFloat(2, totals.Expense);
    return {income, expense, RoundFloat(2, income - expense)};
}

QString CentText(double total) {
    return FloatToStr(RoundFloat(2, total));
}

QString TotalText(double total) {
    return CentText(total) + QStringLiteral(" 元");
}

double ListedAmount(std::string_view amount) {
    double value = 0;
    // A text that is no number goes the long way, so that its error names it.
    if (!TryStrToFloat(amount, value))
        value = StrToFloat(QString::fromUtf8(amount.data(), qsizetype(amount.size())));
    return value;
}
