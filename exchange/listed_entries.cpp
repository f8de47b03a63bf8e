#include "exchange/listed_entries.h"

#include "common/core/numbers.h"
#include "common/roundfloat.h"
#include "platform/widgets/stringgrid.h"
#include "store/entry_rules.h"

namespace {
constexpr int kFirstColumn = 1; // column 0 is the grid's fixed one

bool RowEmpty(const TStringGrid& grid, int row) {
    for (int col = kFirstColumn; col < kFirstColumn + 6; ++col)
        if (!grid.CellEmpty(col, row)) return false;
    return true;
}
} // namespace

// Only ClearGrid's one row can be empty: a listing fills it first.
int GridEntries::Count() const {
    const int rows = grid_.RowCount() - 1;
    return rows == 1 && RowEmpty(grid_, 1) ? 0 : rows;
}

ListedEntry GridEntries::At(int index) const {
    const int row = index + 1;
    const auto cell = [&](int field) { return grid_.CellUtf8(kFirstColumn + field, row); };
    return {cell(0), cell(1), cell(2), cell(3), cell(4), cell(5)};
}

double ListedAmount(std::string_view amount) {
    double value = 0;
    // A text that is no number goes the long way, so that its error names it.
    if (!TryStrToFloat(amount, value))
        value = StrToFloat(QString::fromUtf8(amount.data(), qsizetype(amount.size())));
    return value;
}

void ListedTotals::Add(std::string_view type, double amount) {
    (purso::IsIncome(type) ? Income : Expense) += amount;
}

ListedTotals SumListed(const ListedEntries& entries) {
    ListedTotals totals;
    for (int i = 0, count = entries.Count(); i < count; ++i) {
        const ListedEntry entry = entries.At(i);
        if (!entry.Amount.empty()) totals.Add(entry.Type, ListedAmount(entry.Amount));
    }
    return totals;
}

CentTotals RoundedTotals(const ListedTotals& totals) {
    const double income = RoundFloat(2, totals.Income);
    const double expense = RoundFloat(2, totals.Expense);
    return {income, expense, RoundFloat(2, income - expense)};
}

QString TotalText(double total) {
    return FloatToStr(RoundFloat(2, total)) + QStringLiteral(" 元");
}
