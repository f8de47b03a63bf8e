// The charts' periods, shares and daily balances, from a range's figures.
#include "store/chart_buckets.h"

#include "common/core/decimal_total.h"
#include "common/roundfloat.h"

#include <algorithm>

namespace {

constexpr int kMonthlyUpTo = 36;        // months
constexpr int kQuarterlyUpTo = 12 * 12; // months

double Cents(double amount) {
    return RoundFloat(2, amount);
}

// Months counted from year 0, with January as 0 so that dividing by 12 gives back the year:
// 2024-05 is 2024 * 12 + 4 = 24292.
int MonthIndex(const QDate& date) {
    return date.year() * 12 + date.month() - 1;
}

// The period a day falls in, numbered so that consecutive periods differ by one.
int PeriodOf(TDateTime day, ChartGrain grain) {
    const int month = MonthIndex(DateTimeToDate(day));
    switch (grain) {
    case ChartGrain::Month:
        return month;
    case ChartGrain::Quarter:
        return month / 3;
    case ChartGrain::Year:
        break;
    }
    return month / 12;
}

// Undoes PeriodOf, so both have to number periods alike. For May 2024, month 24292 reads 2024-05,
// quarter 24292 / 3 = 8097 reads 2024-Q2, and the year is 2024.
QString PeriodLabel(int period, ChartGrain grain) {
    switch (grain) {
    case ChartGrain::Month:
        return QString::asprintf("%04d-%02d", period / 12, period % 12 + 1);
    case ChartGrain::Quarter:
        return QString::asprintf("%04d-Q%d", period / 4, period % 4 + 1);
    case ChartGrain::Year:
        break;
    }
    return QString::asprintf("%04d", period);
}

} // namespace

double PeriodTotals::Net() const {
    // Rounded after the subtraction, which can leave a binary tail: 0.3 - 0.1 is slightly below
    // 0.2.
    return Cents(Income - Expense);
}

ChartGrain GrainOf(TDateTime from, TDateTime to) {
    // Counts the months touched, not the time passed: 2024-01-31 to 2024-02-01 makes 2. So 36
    // months still go by month, 37 by quarter, 144 still by quarter and 145 by year.
    const int months = MonthIndex(DateTimeToDate(to)) - MonthIndex(DateTimeToDate(from)) + 1;
    if (months > kQuarterlyUpTo) return ChartGrain::Year;
    if (months > kMonthlyUpTo) return ChartGrain::Quarter;
    return ChartGrain::Month;
}

std::vector<PeriodTotals> TotalsByPeriod(const ChartFigures& figures, ChartGrain grain) {
    // For a reversed range the count below could turn negative and become a huge size once cast.
    if (figures.From > figures.To) return {};
    const int first = PeriodOf(figures.From, grain);
    const int last = PeriodOf(figures.To, grain);
    std::vector<PeriodTotals> periods(static_cast<std::size_t>(last - first + 1));
    for (std::size_t i = 0; i < periods.size(); ++i)
        periods[i].Label = PeriodLabel(first + static_cast<int>(i), grain);
    std::vector<purso::DecimalTotal> incomes(periods.size()), expenses(periods.size());
    for (const DayTotals& day : figures.Days) {
        // The days have to lie within From and To, as this index is used unchecked.
        const auto period = static_cast<std::size_t>(PeriodOf(day.Day, grain) - first);
        incomes[period].Add(day.Income);
        expenses[period].Add(day.Expense);
    }
    for (std::size_t i = 0; i < periods.size(); ++i) {
        periods[i].Income = Cents(incomes[i].Value());
        periods[i].Expense = Cents(expenses[i].Value());
    }
    return periods;
}

double TotalIncome(const ChartFigures& figures) {
    return Cents(figures.Totals.Income);
}

double TotalExpense(const ChartFigures& figures) {
    return Cents(figures.Totals.Expense);
}

// Expects the items largest first and does not sort them. With kept at 10, ten items are shown as
// they are; eleven give ten and a last line holding the one left over.
std::vector<ItemTotal> LargestItems(const std::vector<ItemTotal>& items, int kept) {
    std::vector<ItemTotal> shown;
    purso::DecimalTotal rest;
    const bool folds = static_cast<int>(items.size()) > kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (folds && static_cast<int>(i) >= kept)
            rest.Add(items[i].Amount);
        else
            shown.push_back({items[i].Item, Cents(items[i].Amount)});
    }
    if (folds) shown.push_back({QStringLiteral("其他"), Cents(rest.Value())});
    return shown;
}

std::vector<BalancePoint> DailyBalances(const ChartFigures& figures) {
    if (figures.From > figures.To) return {};
    std::vector<BalancePoint> points(static_cast<std::size_t>(figures.To - figures.From) + 1);
    // The balance at the end of the range: a balance of 100 with a later net of 20 gives 80. If
    // the last day's net is 30, the day before ends at 50.
    double balance = figures.Balance - figures.LaterNet;
    auto day = figures.BalanceMoves.rbegin();
    // Backwards from the last day: each day's end is the next day's end less that day's entries.
    for (std::size_t i = points.size(); i-- > 0;) {
        const TDateTime date = figures.From + static_cast<double>(i);
        points[i] = {date, Cents(balance)};
        // The point is stored before its day's net comes off, since it shows the end of that day.
        // The moves have to be in ascending date order, as they are walked from the back once. The
        // running balance stays unrounded; only the stored point is rounded.
        for (; day != figures.BalanceMoves.rend() && day->Day >= date; ++day)
            balance -= day->Net;
    }
    return points;
}

QList<purso::BudgetLine> BudgetedItems(const purso::MonthBudgets& budgets) {
    QList<purso::BudgetLine> shown;
    for (const purso::BudgetLine& line : budgets.Items)
        if (line.Amount || line.Spent != 0) shown.append(line);
    return shown;
}
