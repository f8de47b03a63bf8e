// Charts: the figures the chart window draws for a year and for ten years of
// the largest ledger, beside a raw sqlite3 loop over the same GROUP BY
// statements over the whole range at once; and the chart window after a click on "图表" over
// ten years, timed to its first paint.
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "store/chart_buckets.h"
#include "ui/FMain.h"
#include "ui/chart_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using RangeOf = DayRange (*)(const BenchLedger&);

// The range is worked out before the clock runs, while ListSZ is called in every round, so the
// listing is timed together with the figures drawn from it.
void OursData(benchmark::State& state, RangeOf rangeOf) {
    const DayRange range = rangeOf(UseLedger(LargestLedgerSize()));
    int entries = 0;
    for (auto _ : state) {
        const std::optional<ChartFigures> figures =
            ReadChartFigures(*ListSZ({range.From, range.To}));
        const auto periods = TotalsByPeriod(*figures, GrainOf(range.From, range.To));
        const auto expense = LargestItems(figures->ExpenseItems);
        const auto income = LargestItems(figures->IncomeItems);
        const auto balances = DailyBalances(*figures);
        benchmark::DoNotOptimize(periods.data());
        benchmark::DoNotOptimize(balances.data());
        entries = figures->Entries;
    }
    state.counters["rows"] = entries;
}

// Days, Income and Expense run in parallel, one element per day that has entries. Items is indexed
// by the statement's SR column: 1 for income, 0 for every other type.
struct RawSums {
    std::vector<std::string> Days;
    std::vector<double> Income, Expense;
    std::unordered_map<std::string, double> Items[2];
    double Later = 0;
    double Balance = 0;
    int Rows = 0;
};

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// NULL reads as an empty string here.
std::string Text(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(stmt, col))) : std::string();
}

// The same statements on the bare C API, each over the whole range at once:
// sums by day, sums by type and item, the entries after the range, the balance row.
RawSums RawData(sqlite3* db, const std::string& from, const std::string& to) {
    const std::string income = "收入";
    RawSums sums;
    RawStatement days(db, "select InDate, sum(case when SZType=?3 then JE else 0 end), "
                          "sum(case when SZType=?3 then 0 else JE end), count(*) from Base_SZ "
                          "where InDate>=?1 and InDate<=?2 group by InDate order by InDate");
    RawStatement items(db, "select case when SZType=?3 then 1 else 0 end as SR, SZItem, sum(JE) "
                           "from Base_SZ where InDate>=?1 and InDate<=?2 group by SR, SZItem");
    // Both statements number their parameters alike (first day, last day, income type), which lets
    // one loop bind them.
    for (sqlite3_stmt* s : {days.get(), items.get()}) {
        BindText(s, 1, from);
        BindText(s, 2, to);
        BindText(s, 3, income);
    }
    while (sqlite3_step(days.get()) == SQLITE_ROW) {
        sums.Days.push_back(Text(days.get(), 0));
        sums.Income.push_back(sqlite3_column_double(days.get(), 1));
        sums.Expense.push_back(sqlite3_column_double(days.get(), 2));
        sums.Rows += sqlite3_column_int(days.get(), 3);
    }
    // Adding rather than assigning matters where a NULL and an empty item name form two groups:
    // both read as the same key, and neither sum is lost.
    while (sqlite3_step(items.get()) == SQLITE_ROW)
        sums.Items[sqlite3_column_int(items.get(), 0)][Text(items.get(), 1)] +=
            sqlite3_column_double(items.get(), 2);
    // The net of what was entered after the range. Taken from the balance it gives the balance at
    // the range's end: with 500 now and a later net of 120, that is 380. Both figures are only
    // read here.
    RawStatement later(db, "select sum(case when SZType=?2 then JE else -JE end) from Base_SZ "
                           "where InDate>?1");
    BindText(later.get(), 1, to);
    BindText(later.get(), 2, income);
    // With no later entries the sum is NULL and reads as 0.
    if (sqlite3_step(later.get()) == SQLITE_ROW) sums.Later = sqlite3_column_double(later.get(), 0);
    RawStatement balance(db, "select JE from Base_ZT");
    if (sqlite3_step(balance.get()) == SQLITE_ROW)
        sums.Balance = sqlite3_column_double(balance.get(), 0);
    return sums;
}

// The connection is opened once, but RawData prepares its statements in each round, so preparing
// is part of the time. The rows counter adds up count(*) over the days, for comparison with the
// other side's entries.
void RawDataBench(benchmark::State& state, RangeOf rangeOf) {
    const BenchLedger& ledger = UseLedger(LargestLedgerSize());
    const DayRange range = rangeOf(ledger);
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    db.Exec("PRAGMA cache_size=-65536");
    const std::string from = FormatYMD(range.From).toStdString();
    const std::string to = FormatYMD(range.To).toStdString();
    int rows = 0;
    for (auto _ : state) {
        const RawSums sums = RawData(db.get(), from, to);
        benchmark::DoNotOptimize(sums.Days.data());
        rows = sums.Rows;
    }
    state.counters["rows"] = rows;
}

// Notes the first paint of any part of the chart window.
class ChartPaintWatch : public QObject {
public:
    // A filter on the application sees events for every object in the main thread, so the watch
    // needs no pointer to a window that does not exist yet.
    ChartPaintWatch() { qApp->installEventFilter(this); }
    ~ChartPaintWatch() override { qApp->removeEventFilter(this); }
    bool Painted() const { return painted_; }

protected:
    // The cast to QWidget is valid only after isWidgetType, so the order of the tests matters.
    // Asking for window() also catches paints of the chart window's children. The event is passed
    // on, so the paint still takes place.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            qobject_cast<TChartForm*>(static_cast<QWidget*>(watched)->window()))
            painted_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

// The query page lists ten years; each click on "图表" opens a new chart
// window (the last one is closed first, untimed), measured to its first paint.
void OursChartWindow(benchmark::State& state) {
    const DayRange range = LastTenYears(UseLedger(LargestLedgerSize()));
    TMainForm& form = MainWindow();
    form.show();
    // The dates must be set before CXButtonClick, which lists by them; this setup stays outside
    // the timed part.
    form.SpeedButton3Click();
    form.DateTimePicker1->SetDateTime(range.From);
    form.DateTimePicker2->SetDateTime(range.To);
    form.CXButtonClick();
    ProcessEvents();
    for (auto _ : state) {
        // In the first round there may be no chart window, and deleting a null pointer does
        // nothing. Events left over from the closing are handled before the timer starts.
        delete form.findChild<TChartForm*>();
        ProcessEvents();
        // A new watch each round starts unpainted, and it is in place before the click, which
        // might itself cause a paint.
        ChartPaintWatch watch;
        QElapsedTimer timer;
        timer.start();
        form.ChartButton->click();
        // The flag is set just before the paint is delivered but looked at only after
        // processEvents returns, so the measured time includes that paint. The limit of 10 seconds
        // ends the wait if no paint comes.
        while (!watch.Painted() && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Reported in seconds: 25,000,000 ns become 0.025. Only the span from the click is given,
        // so closing the last window does not count.
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
    state.counters["rows"] = form.SZCXStringGrid->RowCount() - 1;
    delete form.findChild<TChartForm*>();
    form.hide();
}

void RegisterAll() {
    const std::string size = SizeLabel(LargestLedgerSize());
    const std::pair<const char*, RangeOf> ranges[] = {{"year", LastYear},
                                                      {"tenyears", LastTenYears}};
    for (const auto& [name, rangeOf] : ranges) {
        // The lambdas capture this plain copy, because before C++20 a structured binding cannot be
        // captured.
        const RangeOf range = rangeOf;
        RegisterCase("charts", std::string(name) + "@" + size,
                     {{"ours", [=](benchmark::State& s) { OursData(s, range); }},
                      {"ref", [=](benchmark::State& s) { RawDataBench(s, range); }}});
    }
    RegisterCase("charts", "window-tenyears@" + size, {{"ours", OursChartWindow, true}}, 5);
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
