#pragma once
// The figures the chart window draws, worked out from a listing's entries,
// so that they are the figures the query page shows for the same rows. The
// balance and the entries after the range come from the ledger, on a query
// of its own: the shared query is left as it is.
#include "common/core/dates.h"
#include "store/budgets.h"
#include "store/listing.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One day of the range that has entries. As the query page totals them, an
// entry whose type is exactly "收入" is income and every other one expense.
struct DayTotals {
    TDateTime Day = 0;
    double Income = 0;
    double Expense = 0;
};

// What every entry of one day moved the balance by: income less expense.
struct DayNet {
    TDateTime Day = 0;
    double Net = 0;
};

struct ItemTotal {
    QString Item;
    double Amount = 0;
};

struct ChartFigures {
    TDateTime From = 0; // whole days, both included
    TDateTime To = 0;
    std::vector<DayTotals> Days;        // in date order
    std::vector<ItemTotal> IncomeItems; // largest first
    std::vector<ItemTotal> ExpenseItems;
    double Balance = 0;  // the balance row as it stands
    double LaterNet = 0; // income less expense of the entries dated after To
    // The days of the range whose entries moved the balance, in date order:
    // the listing's own days, or the ledger's when the listing is partial.
    std::vector<DayNet> BalanceMoves;
    int Entries = 0;
    ListedTotals Totals; // the listing's, unrounded, as the query page adds them
    // The budgets of the range's last month, with what each item spent in
    // the whole of that month (not only the days listed).
    purso::MonthBudgets Budgets;
};

// Told the months read of all after each one; returning false stops the reading.
using ChartProgress = std::function<bool(int done, int total)>;

// Goes through the listing a calendar month of its range at a time, so that
// a long listing can show its progress and be stopped. nullopt when progress
// stopped it; a database error goes up to the caller.
std::optional<ChartFigures> ReadChartFigures(const Listing& listing,
                                             const ChartProgress& progress = {});
