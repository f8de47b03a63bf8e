// The year's sums, grouped by the ledger, put in the report's order.
#include "store/year_report.h"

#include "common/core/dates.h"
#include "common/core/decimal_total.h"
#include "common/core/errors.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace purso {

namespace {

// Figures that are each the nearest double to a decimal, added up as those
// decimals; subtracted ones given negated.
template <class Figures> double SumOf(const Figures& figures) {
    DecimalTotal total;
    for (const double figure : figures)
        total.Add(figure);
    return total.Value();
}

// The items of one type as the grouped rows came, keyed by the stored text.
using ItemRows = QHash<QString, YearItem>;

void ReadGroups(TADOQuery& query, int year, ItemRows& income, ItemRows& expense) {
    Prepare(query, {statements::YearFiguresSql(query.Connection->Dialect())});
    // Bound as the stored "yyyy-MM-dd" text, so that the date index serves the range.
    BindText(query, QStringLiteral("FirstDay"), FormatYMD(DateToDateTime(QDate(year, 1, 1))));
    BindText(query, QStringLiteral("LastDay"), FormatYMD(DateToDateTime(QDate(year, 12, 31))));
    BindText(query, QStringLiteral("SZType"), kIncomeType);
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const bool isIncome = query.FieldByName(QStringLiteral("Income")).AsFloat() != 0;
        const QString item = query.FieldByName(QStringLiteral("SZItem")).AsString();
        const int month = int(query.FieldByName(QStringLiteral("SZMonth")).AsFloat());
        if (month < 1 || month > kMonthsInYear)
            throw EDatabaseError(
                QStringLiteral("%1 年的记录中有不成日期的月份“%2”").arg(year).arg(month));
        YearItem& row = (isIncome ? income : expense)[item];
        row.Item = item;
        row.Months[month - 1] = query.FieldByName(QStringLiteral("JE")).AsFloat();
    }
}

YearItems Arrange(const ItemRows& rows) {
    YearItems items;
    std::array<DecimalTotal, kMonthsInYear> months;
    DecimalTotal total;
    for (YearItem item : rows) {
        item.Total = SumOf(item.Months);
        for (int m = 0; m < kMonthsInYear; ++m)
            months[m].Add(item.Months[m]);
        total.Add(item.Total);
        items.Items.push_back(std::move(item));
    }
    for (int m = 0; m < kMonthsInYear; ++m)
        items.Months[m] = months[m].Value();
    items.Total = total.Value();
    for (YearItem& item : items.Items)
        item.Share = items.Total == 0 ? 0 : item.Total / items.Total;
    std::sort(items.Items.begin(), items.Items.end(), [](const YearItem& a, const YearItem& b) {
        return a.Total != b.Total ? a.Total > b.Total : a.Item < b.Item;
    });
    return items;
}

// From the year's end back: a month ends at the next month's end less what
// that month brought.
void WorkOutBalances(YearFigures& figures) {
    for (int m = 0; m < kMonthsInYear; ++m)
        figures.Net[m] = SumOf(std::array{figures.Income.Months[m], -figures.Expense.Months[m]});
    figures.YearNet = SumOf(std::array{figures.Income.Total, -figures.Expense.Total});
    double end = SumOf(std::array{figures.Balance, -figures.LaterNet});
    for (int m = kMonthsInYear - 1; m >= 0; --m) {
        figures.MonthEnd[m] = end;
        end = SumOf(std::array{end, -figures.Net[m]});
    }
    figures.OpeningBalance = end;
}

} // namespace

YearFigures ReadYearFigures(int year) {
    YearFigures figures;
    figures.Year = year;
    LedgerQuery query;
    ItemRows income;
    ItemRows expense;
    ReadGroups(query, year, income, expense);
    figures.Income = Arrange(income);
    figures.Expense = Arrange(expense);
    figures.LaterNet = LaterNet(query, DateToDateTime(QDate(year, 12, 31)));
    figures.Balance = GetYE(query);
    WorkOutBalances(figures);
    return figures;
}

} // namespace purso
