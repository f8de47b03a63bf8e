#pragma once
// The year at a glance: income and expense of a calendar year by item and
// month, the months' totals, each item's share of its type, and the balance
// at each month's end. The sums are added up in the ledger by one grouped
// statement, each amount as the decimal its text shows (as the query page's
// totals are); the balance at a month's end is the balance row less the
// entries dated after it, as the charts' balance is.
#include <QString>
#include <array>
#include <vector>

namespace purso {

inline constexpr int kMonthsInYear = 12;
using MonthFigures = std::array<double, kMonthsInYear>; // January first

struct YearItem {
    QString Item;
    MonthFigures Months{};
    double Total = 0;
    // Of the type's year total, 1 for all of it; 0 when that total is 0.
    double Share = 0;
};

// The items of one type: an entry whose type is exactly "收入" is income,
// every other one expense, as the query page totals them.
struct YearItems {
    std::vector<YearItem> Items; // the largest year total first, then by name
    MonthFigures Months{};       // each month's total
    double Total = 0;
};

struct YearFigures {
    int Year = 0;
    YearItems Income;
    YearItems Expense;
    MonthFigures Net{};        // each month's income less its expense
    double YearNet = 0;        // the year's income less its expense
    MonthFigures MonthEnd{};   // the balance at each month's last day
    double OpeningBalance = 0; // at the end of the year before
    double Balance = 0;        // the balance row as it stands
    double LaterNet = 0;       // income less expense of the entries after the year
};

// Reads on a query of its own: the shared query is left as it is. A database
// error goes up to the caller.
YearFigures ReadYearFigures(int year);

} // namespace purso
