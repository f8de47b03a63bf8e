// The query grid: filling it with a whole ledger and its first paint, and the
// heap each listed row holds (grid and open result together). Beside it the
// bare row vector read by raw sqlite3 (the floor) and a QTableWidget filled
// with the same rows (the upper bound).
#include "bench/bare_rows.h"
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "store/cleargrid.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "ui/FMain.h"

#include <QHeaderView>
#include <QTableWidget>
#include <vector>

namespace {

void PaintNow(QAbstractItemView& view) {
    ProcessEvents(); // the model tells the view in one burst, from the event loop
    view.viewport()->repaint();
}

void SetPerRow(benchmark::State& state, std::size_t bytes, int rows) {
    state.counters["rows"] = rows;
    state.counters["bytes_per_row"] = rows ? double(bytes) / rows : 0;
}

// The query page shown, as the user sees it.
TStringGrid& ShownQueryGrid() {
    TMainForm& form = MainWindow();
    if (!form.isVisible()) {
        form.show();
        form.SpeedButton3Click();
        ProcessEvents();
    }
    return *form.SZCXStringGrid;
}

void OursGrid(benchmark::State& state, int entries) {
    const DayRange range = Everything(UseLedger(entries));
    TStringGrid& grid = ShownQueryGrid();
    for (auto _ : state) {
        QuerySZ(&grid, range.From, range.To);
        PaintNow(grid);
    }
    // The heap a listing holds, measured from an empty grid and a closed query.
    ClearGrid(&grid);
    DM->ADOQuery1.Close();
    PaintNow(grid);
    const std::size_t before = HeapInUse();
    QuerySZ(&grid, range.From, range.To);
    PaintNow(grid);
    SetPerRow(state, HeapInUse() - before, grid.RowCount() - 1);
    ClearGrid(&grid);
    DM->ADOQuery1.Close();
    PaintNow(grid);
}

void BareRowsBench(benchmark::State& state, int entries) {
    const BenchLedger& ledger = UseLedger(entries);
    const std::string sql = RangeSelect(Everything(ledger));
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    for (auto _ : state) {
        std::vector<BareRow> bare = ReadBareRows(db.get(), sql);
        benchmark::DoNotOptimize(bare.data());
    }
    const std::size_t before = HeapInUse();
    const std::vector<BareRow> bare = ReadBareRows(db.get(), sql);
    SetPerRow(state, HeapInUse() - before, int(bare.size()));
}

void FillTableWidget(QTableWidget& table, const std::vector<BareRow>& rows) {
    table.setRowCount(int(rows.size()));
    auto put = [&](int row, int col, const std::string& text) {
        table.setItem(row, col,
                      new QTableWidgetItem(QString::fromUtf8(text.data(), qsizetype(text.size()))));
    };
    for (int row = 0; row < int(rows.size()); ++row) {
        const BareRow& r = rows[std::size_t(row)];
        put(row, 1, r.DH);
        put(row, 2, r.InDate);
        put(row, 3, r.SZType);
        put(row, 4, r.SZItem);
        table.setItem(row, 5, new QTableWidgetItem(QString::number(r.JE, 'g', 15)));
        put(row, 6, r.Remark);
    }
}

void TableWidgetBench(benchmark::State& state, int entries) {
    const BenchLedger& ledger = UseLedger(entries);
    const std::string sql = RangeSelect(Everything(ledger));
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    std::size_t bytes = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming(); // reading the heap walks malloc's arenas
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        QTableWidget table(0, 7);
        table.resize(655, 160);
        table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table.verticalHeader()->setDefaultSectionSize(18);
        table.show();
        const std::vector<BareRow> bare = ReadBareRows(db.get(), sql);
        FillTableWidget(table, bare);
        PaintNow(table);
        state.PauseTiming(); // nor is tearing a million items down part of the bound
        bytes = HeapInUse() - before;
        rows = table.rowCount();
        table.clear();
        state.ResumeTiming();
    }
    SetPerRow(state, bytes, rows);
}

void RegisterAll() {
    for (int entries : LedgerSizes()) {
        const bool large = entries >= 1'000'000;
        auto sides =
            RegisterCase("grid", "rows@" + SizeLabel(entries),
                         {{"ours", [=](benchmark::State& s) { OursGrid(s, entries); }},
                          {"ref", [=](benchmark::State& s) { BareRowsBench(s, entries); }},
                          {"upper", [=](benchmark::State& s) { TableWidgetBench(s, entries); }}},
                         large ? 3 : 0);
        if (large) sides.back()->Iterations(1); // a million QTableWidgetItems take seconds
    }
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
