// The range's sums for the charts, from the listing's entries.
#include "store/chart_figures.h"

#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

int MonthIndex(const QDate& date) {
    return date.year() * 12 + date.month() - 1;
}

// Item sums by type, keyed by the item's stored text.
using ItemSums = std::unordered_map<std::string, purso::DecimalTotal>;

// The map yields its items in no set order, so equal amounts are ordered by name to keep the chart
// the same at each reading. LargestItems depends on this order.
std::vector<ItemTotal> LargestFirst(const ItemSums& sums) {
    std::vector<ItemTotal> items;
    items.reserve(sums.size());
    for (const auto& [item, amount] : sums)
        items.push_back({QString::fromStdString(item), amount.Value()});
    std::sort(items.begin(), items.end(), [](const ItemTotal& a, const ItemTotal& b) {
        return a.Amount != b.Amount ? a.Amount > b.Amount : a.Item < b.Item;
    });
    return items;
}

// Tells the months of the range done up to the month of `day`; false when
// the progress asked to stop.
class MonthProgress {
public:
    MonthProgress(const ChartFigures& figures, const ChartProgress& progress)
        : progress_(progress), first_(MonthIndex(DateTimeToDate(figures.From))),
          total_(figures.From > figures.To ? 0
                                           : MonthIndex(DateTimeToDate(figures.To)) - first_ + 1) {}
    // Tells the months before that of the day, as its own month is still being read: in a range
    // from January, a day in March tells months 1 and 2.
    bool Reached(TDateTime day) { return TellUpTo(MonthIndex(DateTimeToDate(day)) - first_); }
    bool Finished() { return TellUpTo(total_); }

private:
    // Months without entries are told one by one as well, and no month twice, since told_ carries
    // over between calls. Without a progress function it just counts on.
    bool TellUpTo(int done) {
        for (; told_ < std::min(done, total_); ++told_)
            if (progress_ && !progress_(told_ + 1, total_)) return false;
        return true;
    }
    const ChartProgress& progress_;
    // Has to stay declared before total_, whose initialiser reads it.
    int first_;
    int total_;
    int told_ = 0;
};

// Every entry's, from the ledger, on the date index.
std::vector<DayNet> DayNets(TADOQuery& query, TDateTime from, TDateTime to) {
    Prepare(query, {purso::statements::DayNetsSql(query.Connection->Dialect())});
    BindText(query, QStringLiteral("FirstDay"), FormatYMD(from));
    BindText(query, QStringLiteral("LastDay"), FormatYMD(to));
    BindText(query, QStringLiteral("SZType"), purso::kIncomeType);
    query.Open();
    std::vector<DayNet> nets;
    const TField day = query.FieldByName(QStringLiteral("InDate"));
    const TField net = query.FieldByName(QStringLiteral("JE"));
    for (; !query.Eof(); query.Next())
        nets.push_back({DateToDateTime(DateTimeToDate(day.AsDateTime())), net.AsFloat()});
    query.Close();
    return nets;
}

std::vector<DayNet> ListedDayNets(const std::vector<DayTotals>& days) {
    std::vector<DayNet> nets;
    nets.reserve(days.size());
    for (const DayTotals& day : days)
        nets.push_back({day.Day, day.Income - day.Expense});
    return nets;
}

} // namespace

// The listing comes by date, so a day's sums close when the next day begins;
// each amount is the number the page's totals read from the same text.
std::optional<ChartFigures> ReadChartFigures(const Listing& listing,
                                             const ChartProgress& progress) {
    ChartFigures figures;
    // Both ends are cut to whole days, because the charts subtract them to count days.
    figures.From = DateToDateTime(DateTimeToDate(listing.Query().From));
    figures.To = DateToDateTime(DateTimeToDate(listing.Query().To));
    figures.Totals = listing.Totals();
    figures.Entries = listing.Count();
    MonthProgress months(figures, progress);
    ItemSums income;
    ItemSums expense;
    // A view into the listing's text, not a copy, so that text has to stay in place while the loop
    // moves on.
    std::string_view lastDate;
    ListedTotals day;
    for (int i = 0; i < figures.Entries; ++i) {
        const ListedEntry entry = listing.At(i);
        // Comparing the text spares parsing a date for each entry. The test for no days yet lets
        // the first entry open a day even if its date text is empty, which would equal the initial
        // lastDate.
        if (figures.Days.empty() || entry.Date != lastDate) {
            const TDateTime date =
                ParseYMD(QString::fromUtf8(entry.Date.data(), qsizetype(entry.Date.size())));
            if (!months.Reached(date)) return std::nullopt;
            figures.Days.push_back({date, 0, 0});
            lastDate = entry.Date;
            day = {};
        }
        // An entry without an amount still opens its day and counts in Entries, but adds to no
        // sum.
        if (entry.Amount.empty()) continue;
        const double amount = ListedAmount(entry.Amount);
        day.Add(entry.Type, amount);
        // The day's running sums are copied after each entry, so the last day needs no closing
        // step after the loop.
        figures.Days.back().Income = day.Income;
        figures.Days.back().Expense = day.Expense;
        (purso::IsIncome(entry.Type) ? income : expense)[std::string(entry.Item)].Add(amount);
    }
    // Tells the months still left, such as those after the last entry, or all of them when the
    // listing is empty.
    if (!months.Finished()) return std::nullopt;
    figures.IncomeItems = LargestFirst(income);
    figures.ExpenseItems = LargestFirst(expense);
    // One query serves the reads that follow; each prepares it anew, after the one before has
    // returned its figures.
    LedgerQuery query;
    figures.LaterNet = LaterNet(query, figures.To);
    figures.Balance = GetYE(query);
    // A partial listing lacks entries that moved the balance, so the day nets then come from the
    // ledger. Otherwise the sums just made are used and a second read is spared.
    figures.BalanceMoves = listing.Query().Partial ? DayNets(query, figures.From, figures.To)
                                                   : ListedDayNets(figures.Days);
    // Budgets are read for the last month of the range only: January to March 2024 reads 2024-03.
    figures.Budgets = purso::ReadMonthBudgets(purso::MonthKey(DateTimeToDate(figures.To)));
    return figures;
}
