/*
 * Keeps one ledger connection and one main window for the whole process, so that the suites share
 * them between benchmarks. UseLedger comes first, since the window is built over a connected DM,
 * and ReleaseContext ends both. The range functions count back from the ledger's last day, and the
 * two loops time a listing or a search on whatever DM is connected to.
 */
#include "bench/context.h"

#include "store/dm.h"
#include "store/entry_search.h"
#include "store/ledger.h"
#include "ui/FMain.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
int connectedEntries = -1;
BenchLedger connected;
std::unique_ptr<TMainForm> mainWindow;
} // namespace

const BenchLedger& UseLedger(int entries) {
    if (connectedEntries != entries || !DM->ADOConnection1.Connected()) {
        connected = EnsureBenchLedger(entries);
        ConnectBenchLedger(connected);
        // Recorded only once the connection is open: if generating or connecting throws, the new
        // size is not taken for connected.
        connectedEntries = entries;
    }
    return connected;
}

TMainForm& MainWindow() {
    if (!mainWindow) {
        mainWindow = std::make_unique<TMainForm>();
        MainForm = mainWindow.get();
    }
    return *mainWindow;
}

void ReleaseContext() {
    // The global pointer goes first, so that nothing reached while the window is destroyed finds a
    // dangling MainForm; the connection outlives the window.
    MainForm = nullptr;
    mainWindow.reset();
    if (DM) {
        DM->ADOQuery1.Close();
        DM->ADOConnection1.Close();
    }
    connectedEntries = -1;
}

DayRange LastMonth(const BenchLedger& ledger) {
    const QDate last = DateTimeToDate(ledger.LastDay);
    return {"month", DateToDateTime(QDate(last.year(), last.month(), 1)), ledger.LastDay};
}

DayRange LastYear(const BenchLedger& ledger) {
    const QDate last = DateTimeToDate(ledger.LastDay);
    return {"year", DateToDateTime(QDate(last.year(), 1, 1)), ledger.LastDay};
}

DayRange LastTenYears(const BenchLedger& ledger) {
    const QDate last = DateTimeToDate(ledger.LastDay);
    // The last year counts as one of the ten, hence 9: 2024 gives 2015-01-01. A ledger of 10,000
    // entries covers only 250 days, so its own first day wins.
    const TDateTime from = std::max(ledger.FirstDay, DateToDateTime(QDate(last.year() - 9, 1, 1)));
    return {"tenyears", from, ledger.LastDay};
}

DayRange Everything(const BenchLedger& ledger) {
    return {"all", ledger.FirstDay, ledger.LastDay};
}

std::string RangeSelect(const DayRange& range) {
    // InDate is stored as yyyy-mm-dd text, so comparing strings compares dates; both ends are
    // included.
    return "select * from Base_SZ where InDate>='" + FormatYMD(range.From).toStdString() +
           "' and InDate<='" + FormatYMD(range.To).toStdString() + "'";
}

void ListInTheQueryGrid(benchmark::State& state, const DayRange& range) {
    TMainForm& form = MainWindow();
    for (auto _ : state) {
        QuerySZ(form.SZCXStringGrid, range.From, range.To);
        form.SumCX();
    }
    state.counters["rows"] = DM->ADOQuery1.RecordCount();
}

void SearchToFirstScreen(benchmark::State& state, const QString& text) {
    purso::EntryFilter filter;
    filter.Text = text;
    int count = 0;
    for (auto _ : state) {
        const auto selection = purso::SelectEntries(filter, {});
        benchmark::DoNotOptimize(selection->Fetch(0, kSearchScreen));
        benchmark::DoNotOptimize(selection->Totals());
        count = selection->Count();
    }
    state.counters["rows"] = count;
}
