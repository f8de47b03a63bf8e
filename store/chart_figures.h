#pragma once
// The figures the chart window draws: aggregate statements over a range of
// days (sums by day, type and item on the date index), never the grid's
// texts. The shared query keeps the listing that the statement prints, so
// these statements run on a query of their own on the same connection.
#include "common/core/dates.h"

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
    int Entries = 0;
};

// Told the months read of all after each one; returning false stops the reading.
using ChartProgress = std::function<bool(int done, int total)>;

// Reads the range a calendar month at a time, so that a long range can show
// its progress and be stopped. nullopt when progress stopped it; a database
// error goes up to the caller.
std::optional<ChartFigures> ReadChartFigures(TDateTime from, TDateTime to,
                                             const ChartProgress& progress = {});
