#pragma once
// The chart window's charts, each built new from its figures with its texts
// in the given font. Hovering a bar, a slice or a point of a line shows its
// exact value in a tooltip.
#include "store/chart_buckets.h"

#include <QFont>
#include <QString>
#include <vector>

class QChart;

// Income and expense as grouped bars, the period's net as a line.
QChart* PeriodChart(const std::vector<PeriodTotals>& periods, const QString& title,
                    const QFont& font);
// A donut of the items' shares, each slice labelled with item, amount and percent.
QChart* ShareChart(const std::vector<ItemTotal>& items, const QString& title, const QFont& font);
// The balance at the end of each day as a line.
QChart* BalanceChart(const std::vector<BalancePoint>& points, const QString& title,
                     const QFont& font);

// Each item's budget and spending for the month as pairs of horizontal bars,
// a spending past its budget in red.
QChart* BudgetChart(const purso::MonthBudgets& budgets, const QString& title, const QFont& font);

QString AmountText(double amount); // "1234.5 元"
