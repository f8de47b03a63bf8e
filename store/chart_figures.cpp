// The range's sums for the charts, a calendar month at a time.
#include "store/chart_figures.h"

#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Days come in the date index's order, so neither grouping nor order needs a
// sort; only the items are sorted, a month's entries at a time. The type is
// read as purso::IsIncome reads it: only "收入" is income.
using purso::statements::kDaySums;
using purso::statements::kItemSums;
using purso::statements::kLaterNet;

struct DaySpan {
    TDateTime First = 0;
    TDateTime Last = 0;
};

// The range cut at month ends; none when From is after To.
std::vector<DaySpan> MonthsOf(TDateTime from, TDateTime to) {
    std::vector<DaySpan> months;
    const QDate first = DateTimeToDate(from);
    const QDate last = DateTimeToDate(to);
    for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1)) {
        const QDate end = std::min(month.addMonths(1).addDays(-1), last);
        months.push_back({DateToDateTime(std::max(month, first)), DateToDateTime(end)});
    }
    return months;
}

// Dates are bound as their stored "yyyy-MM-dd" text, so that the date index serves the range.
void BindDay(TADOQuery& query, const QString& name, TDateTime day) {
    BindText(query, name, FormatYMD(day));
}

TADOQuery& OpenOnDays(TADOQuery& query, const QString& sql, const DaySpan& days) {
    Prepare(query, {sql});
    BindDay(query, QStringLiteral("FirstDay"), days.First);
    BindDay(query, QStringLiteral("LastDay"), days.Last);
    BindText(query, QStringLiteral("SZType"), purso::kIncomeType);
    query.Open();
    return query;
}

void AddDays(TADOQuery& query, const DaySpan& month, ChartFigures& figures) {
    OpenOnDays(query, kDaySums, month);
    const TField day = query.FieldByName(QStringLiteral("InDate"));
    const TField income = query.FieldByName(QStringLiteral("SR"));
    const TField expense = query.FieldByName(QStringLiteral("ZC"));
    const TField count = query.FieldByName(QStringLiteral("N"));
    for (; !query.Eof(); query.Next()) {
        figures.Days.push_back({day.AsDateTime(), income.AsFloat(), expense.AsFloat()});
        figures.Entries += static_cast<int>(count.AsFloat());
    }
}

// Item sums by type, keyed by the item's stored text.
using ItemSums = std::unordered_map<std::string, double>;

void AddItems(TADOQuery& query, const DaySpan& month, ItemSums& income, ItemSums& expense) {
    OpenOnDays(query, kItemSums, month);
    const TField isIncome = query.FieldByName(QStringLiteral("SR"));
    const TField item = query.FieldByName(QStringLiteral("SZItem"));
    const TField amount = query.FieldByName(QStringLiteral("JE"));
    for (; !query.Eof(); query.Next())
        (isIncome.AsFloat() != 0 ? income : expense)[std::string(item.Utf8())] += amount.AsFloat();
}

std::vector<ItemTotal> LargestFirst(const ItemSums& sums) {
    std::vector<ItemTotal> items;
    items.reserve(sums.size());
    for (const auto& [item, amount] : sums)
        items.push_back({QString::fromStdString(item), amount});
    std::sort(items.begin(), items.end(), [](const ItemTotal& a, const ItemTotal& b) {
        return a.Amount != b.Amount ? a.Amount > b.Amount : a.Item < b.Item;
    });
    return items;
}

double LaterNet(TADOQuery& query, TDateTime to) {
    Prepare(query, {kLaterNet});
    BindDay(query, QStringLiteral("LastDay"), to);
    BindText(query, QStringLiteral("SZType"), purso::kIncomeType);
    query.Open();
    return query.FieldByName(QStringLiteral("JE")).AsFloat();
}

} // namespace

std::optional<ChartFigures> ReadChartFigures(TDateTime from, TDateTime to,
                                             const ChartProgress& progress) {
    TADOQuery query;
    query.Connection = &DM->ADOConnection1;
    ChartFigures figures;
    figures.From = DateToDateTime(DateTimeToDate(from));
    figures.To = DateToDateTime(DateTimeToDate(to));
    ItemSums income;
    ItemSums expense;
    const std::vector<DaySpan> months = MonthsOf(figures.From, figures.To);
    for (std::size_t i = 0; i < months.size(); ++i) {
        AddDays(query, months[i], figures);
        AddItems(query, months[i], income, expense);
        if (progress && !progress(static_cast<int>(i + 1), static_cast<int>(months.size())))
            return std::nullopt;
    }
    figures.IncomeItems = LargestFirst(income);
    figures.ExpenseItems = LargestFirst(expense);
    figures.LaterNet = LaterNet(query, figures.To);
    figures.Balance = GetYE(query);
    return figures;
}
