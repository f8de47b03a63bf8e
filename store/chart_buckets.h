#pragma once
// What the charts show, worked out from the range's figures: income and
// expense by period, each item's share, and the balance at the end of every
// day. Every amount is rounded to the cent as the query page rounds its totals.
#include "store/chart_figures.h"

#include <QString>
#include <vector>

// A range of up to 36 months is shown by month, up to 12 years by quarter,
// a longer one by year.
enum class ChartGrain { Month, Quarter, Year };
ChartGrain GrainOf(TDateTime from, TDateTime to);

struct PeriodTotals {
    QString Label; // "yyyy-MM", "yyyy-Qn" or "yyyy"
    double Income = 0;
    double Expense = 0;
    double Net() const; // to the cent, as the totals
};
// Every period the range touches, in order, the empty ones included.
std::vector<PeriodTotals> TotalsByPeriod(const ChartFigures& figures, ChartGrain grain);

// The listing's totals, rounded as the query page's "合计收入" and "合计支出".
double TotalIncome(const ChartFigures& figures);
double TotalExpense(const ChartFigures& figures);

// The largest `kept` items, then one "其他" for the rest when there are more.
std::vector<ItemTotal> LargestItems(const std::vector<ItemTotal>& items, int kept = 10);

struct BalancePoint {
    TDateTime Day = 0;
    double Balance = 0;
};
// The balance at the end of every day of the range: the balance as it stands
// less the entries dated after that day, so the last point is the balance
// less only the entries dated after the range.
std::vector<BalancePoint> DailyBalances(const ChartFigures& figures);

// The items the budget chart shows: those with a budget for the month or
// spending in it, in the month's order.
QList<purso::BudgetLine> BudgetedItems(const purso::MonthBudgets& budgets);
