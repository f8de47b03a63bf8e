// The range's sums for the charts, a calendar month at a time.
#include "store/chart_figures.h"

#include "store/dm.h"
#include "store/ledger.h"
#include "store/shared_query.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The grouping sorts by day already, so the order asked for costs nothing.
const QString kMonthSums = QStringLiteral(
    "select InDate, SZType, SZItem, sum(JE) as JE, count(*) as N from Base_SZ "
    "where InDate>=:FirstDay and InDate<=:LastDay group by InDate, SZType, SZItem order by InDate");
const QString kLaterSums = QStringLiteral(
    "select SZType, sum(JE) as JE from Base_SZ where InDate>:LastDay group by SZType");

bool IsIncome(std::string_view type) {
    return type == std::string_view("收入");
}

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

// Item sums by type, keyed by the item's stored text.
using ItemSums = std::unordered_map<std::string, double>;

void AddMonth(TADOQuery& query, const DaySpan& month, ChartFigures& figures, ItemSums& income,
              ItemSums& expense) {
    Prepare(query, {kMonthSums});
    BindDay(query, QStringLiteral("FirstDay"), month.First);
    BindDay(query, QStringLiteral("LastDay"), month.Last);
    query.Open();
    const TField day = query.FieldByName(QStringLiteral("InDate"));
    const TField type = query.FieldByName(QStringLiteral("SZType"));
    const TField item = query.FieldByName(QStringLiteral("SZItem"));
    const TField amount = query.FieldByName(QStringLiteral("JE"));
    const TField count = query.FieldByName(QStringLiteral("N"));
    std::string lastDay;
    for (; !query.Eof(); query.Next()) {
        if (day.Utf8() != lastDay) {
            lastDay = day.Utf8();
            figures.Days.push_back({day.AsDateTime(), 0, 0});
        }
        const bool isIncome = IsIncome(type.Utf8());
        const double sum = amount.AsFloat();
        (isIncome ? figures.Days.back().Income : figures.Days.back().Expense) += sum;
        (isIncome ? income : expense)[std::string(item.Utf8())] += sum;
        figures.Entries += static_cast<int>(count.AsFloat());
    }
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
    Prepare(query, {kLaterSums});
    BindDay(query, QStringLiteral("LastDay"), to);
    query.Open();
    const TField type = query.FieldByName(QStringLiteral("SZType"));
    const TField amount = query.FieldByName(QStringLiteral("JE"));
    double net = 0;
    for (; !query.Eof(); query.Next())
        net += IsIncome(type.Utf8()) ? amount.AsFloat() : -amount.AsFloat();
    return net;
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
        AddMonth(query, months[i], figures, income, expense);
        if (progress && !progress(static_cast<int>(i + 1), static_cast<int>(months.size())))
            return std::nullopt;
    }
    figures.IncomeItems = LargestFirst(income);
    figures.ExpenseItems = LargestFirst(expense);
    figures.LaterNet = LaterNet(query, figures.To);
    figures.Balance = GetYE(query);
    return figures;
}
