// Budgets on the largest ledger, given 40 expense items each with a budget:
// the expense page's budget line once an item is picked (the item's budget
// and its month's sum, on the item and date index) beside the bare sqlite3
// API running the same two statements on the same index; and the window
// 预算's month (every item's budget and spending) beside a raw GROUP BY of
// the month with the same budget and catalogue reads.
#include "bench/generator.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "platform/db/ado.h"
#include "store/budgets.h"
#include "store/dm.h"
#include "store/ledger.h"

#include <string>
#include <unordered_map>

namespace {

constexpr int kBudgetedItems = 40;

// The month before the ledger's last: a whole month of entries.
QString BenchMonth() {
    // addMonths cuts the day to the length of the shorter month, so 31 March less a month is still
    // in February.
    return purso::MonthKey(LedgerLastDay().addMonths(-1));
}

// A copy of the largest ledger whose catalogue has 40 expense items, each
// with a standing budget and, for every other one, an override this month.
const BenchLedger& BudgetLedger() {
    // Built once, by the first case that asks, and shared by the others. The budgets and items are
    // written to the copy, so the generated ledger stays as it was for its other users.
    static const BenchLedger ledger = [] {
        BenchLedger copy =
            CopyBenchLedger(EnsureBenchLedger(LargestLedgerSize()), QStringLiteral("budgets"));
        ConnectBenchLedger(copy);
        QStringList items = SZItemNames(QStringLiteral("支出"));
        // Fills the catalogue up to 40, numbering on from what it holds: with 12 items there, 项目13
        // to 项目40 are added.
        for (int i = int(items.size()); i < kBudgetedItems; ++i) {
            const QString item = QStringLiteral("项目%1").arg(i + 1);
            AddSZItem(item, QStringLiteral("支出"));
            items << item;
        }
        // One transaction for all the budgets, so they are committed together. The first item gets
        // 100 standing and 50 for the month, the second 200 standing and no override.
        RunInTransaction(DM->ADOConnection1, [&] {
            for (int i = 0; i < int(items.size()); ++i) {
                purso::SetBudget(items[i], purso::kStandingMonth, 100.0 * (i + 1));
                if (i % 2 == 0) purso::SetBudget(items[i], BenchMonth(), 50.0 * (i + 1));
            }
            purso::SetBudget(purso::kTotalBudget, purso::kStandingMonth, 30000);
        });
        return copy;
    }();
    return ledger;
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary string can be bound.
void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// A NULL column gives an empty string, as std::string must not be built from a null pointer.
std::string Text(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(stmt, col))) : std::string();
}

struct MonthDays {
    std::string Month, First, Last;
};
// The last day is the first of the next month less one day, which suits months of any length: 1
// February 2023 gives 28 February. Dates written yyyy-MM-dd sort as text in date order, so the
// statements can compare them as they are.
MonthDays Days() {
    const QDate first = purso::MonthOfKey(BenchMonth());
    return {BenchMonth().toStdString(), first.toString(QStringLiteral("yyyy-MM-dd")).toStdString(),
            first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")).toStdString()};
}

const QString kItem = QStringLiteral("餐饮");

// BudgetLedger is called ahead of the loop so that building the copy is not timed.
void OursLine(benchmark::State& state) {
    BudgetLedger();
    const QString month = BenchMonth();
    for (auto _ : state) {
        const purso::ItemMonth line = purso::ReadItemMonth(kItem, month);
        benchmark::DoNotOptimize(line);
    }
}

// Statements are prepared and bound once, outside the timed loop; sqlite3_reset keeps the
// bindings. The negative cache_size counts KiB, so the cache is 64 MiB.
void RawLine(benchmark::State& state) {
    RawDatabase db(BudgetLedger().DatabasePath, SQLITE_OPEN_READONLY);
    db.Exec("PRAGMA cache_size=-65536");
    const MonthDays days = Days();
    const std::string item = kItem.toStdString();
    RawStatement budget(db.get(), "select Month, JE from Base_Budget where SZItem=?1 and "
                                  "(Month=?2 or Month='')");
    RawStatement sum(db.get(), "select sum(JE) from Base_SZ where SZItem=?1 and InDate>=?2 and "
                               "InDate<=?3 and SZType<>?4");
    BindText(budget.get(), 1, item);
    BindText(budget.get(), 2, days.Month);
    BindText(sum.get(), 1, item);
    BindText(sum.get(), 2, days.First);
    BindText(sum.get(), 3, days.Last);
    BindText(sum.get(), 4, "收入");
    for (auto _ : state) {
        double amount = 0;
        bool own = false;
        // The rows may come in either order. A row with a month named wins and ends the choice;
        // one with an empty month counts only until then. 100 with an empty month and 50 with a
        // named one give 50 either way.
        while (sqlite3_step(budget.get()) == SQLITE_ROW)
            if (!own) {
                own = sqlite3_column_bytes(budget.get(), 0) > 0;
                amount = sqlite3_column_double(budget.get(), 1);
            }
        sqlite3_reset(budget.get());
        double spent = 0;
        // A sum over no entries still returns one row, holding NULL, which is read as 0.
        if (sqlite3_step(sum.get()) == SQLITE_ROW) spent = sqlite3_column_double(sum.get(), 0);
        sqlite3_reset(sum.get());
        benchmark::DoNotOptimize(amount);
        benchmark::DoNotOptimize(spent);
    }
}

void OursMonth(benchmark::State& state) {
    BudgetLedger();
    const QString month = BenchMonth();
    qsizetype lines = 0;
    for (auto _ : state) {
        const purso::MonthBudgets budgets = purso::ReadMonthBudgets(month);
        lines = budgets.Items.size();
        benchmark::DoNotOptimize(budgets.Total.Spent);
    }
    state.counters["items"] = double(lines);
}

// A Budget of -1 marks an item for which no budget row was found.
struct RawBudgetLine {
    double Budget = -1;
    bool Own = false;
    double Spent = 0;
};

// Three result sets are merged in one map keyed by item name, in place of a join. The map is built
// anew each round, so its cost is part of the time.
void RawMonth(benchmark::State& state) {
    RawDatabase db(BudgetLedger().DatabasePath, SQLITE_OPEN_READONLY);
    db.Exec("PRAGMA cache_size=-65536");
    const MonthDays days = Days();
    RawStatement items(db.get(), "select Item from Base_SZItem where Type=?1 order by autoid");
    RawStatement budgets(db.get(),
                         "select SZItem, Month, JE from Base_Budget where Month=?1 or Month=''");
    RawStatement spending(db.get(), "select SZItem, sum(JE) from Base_SZ where InDate>=?1 and "
                                    "InDate<=?2 and SZType<>?3 group by SZItem");
    BindText(items.get(), 1, "支出");
    BindText(budgets.get(), 1, days.Month);
    BindText(spending.get(), 1, days.First);
    BindText(spending.get(), 2, days.Last);
    BindText(spending.get(), 3, "收入");
    std::size_t count = 0;
    for (auto _ : state) {
        std::unordered_map<std::string, RawBudgetLine> lines;
        // Looking the name up is enough to create its line, so items with neither budget nor
        // spending are counted too.
        while (sqlite3_step(items.get()) == SQLITE_ROW)
            lines[Text(items.get(), 0)];
        sqlite3_reset(items.get());
        while (sqlite3_step(budgets.get()) == SQLITE_ROW) {
            // A name that is not in the catalogue gets a line of its own here, so the items
            // counter can exceed the catalogue's size.
            RawBudgetLine& line = lines[Text(budgets.get(), 0)];
            const bool own = sqlite3_column_bytes(budgets.get(), 1) > 0;
            // The month's own budget replaces a standing one, and a standing one never replaces
            // it, whichever row comes first.
            if (own || !line.Own) line.Budget = sqlite3_column_double(budgets.get(), 2);
            line.Own = line.Own || own;
        }
        sqlite3_reset(budgets.get());
        while (sqlite3_step(spending.get()) == SQLITE_ROW)
            lines[Text(spending.get(), 0)].Spent = sqlite3_column_double(spending.get(), 1);
        sqlite3_reset(spending.get());
        count = lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["items"] = double(count);
}

void RegisterAll() {
    const std::string size = SizeLabel(LargestLedgerSize());
    // Both sides are registered under one case name, so that their times stand side by side.
    RegisterCase("budgets", "line@" + size, {{"ours", OursLine}, {"ref", RawLine}});
    RegisterCase("budgets", "month-40-items@" + size, {{"ours", OursMonth}, {"ref", RawMonth}});
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
