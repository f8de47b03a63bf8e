// The window "收支明细" on a whole ledger: a jump to any row (the model's page
// fetched from the selection, the rows on view painted) beside a bare
// QTableView over the same rows held in a std::vector (the floor), and the
// heap the window holds open on all of a million entries against all of ten
// thousand.
#include "bench/bare_rows.h"
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "ui/FMain.h"
#include "ui/entries_model.h"
#include "ui/entries_window.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <vector>

namespace {

// Every row in memory, each cell made a QString when it is painted.
class BareModel : public QAbstractTableModel {
public:
    explicit BareModel(std::vector<BareRow> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 6; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        const BareRow& row = rows_[std::size_t(index.row())];
        const auto text = [](const std::string& s) {
            return QString::fromUtf8(s.data(), qsizetype(s.size()));
        };
        switch (index.column()) {
        case 0:
            return text(row.DH);
        case 1:
            return text(row.InDate);
        case 2:
            return text(row.SZType);
        case 3:
            return text(row.SZItem);
        case 4:
            return QString::number(row.JE, 'g', 15);
        default:
            return text(row.Remark);
        }
    }

private:
    std::vector<BareRow> rows_;
};

constexpr QSize kTableSize(860, 420);

// The n-th row jumped to: spread over the whole table, never two alike in a row.
int JumpTarget(std::int64_t n, int rows) {
    return int((n * 7919 * 104729 + 12345) % rows);
}

void JumpAndPaint(QTableView& table, int row) {
    table.scrollTo(table.model()->index(row, 0), QAbstractItemView::PositionAtTop);
    table.viewport()->repaint();
}

// The window's table holds a window of the selection: a jump is the bar over
// the whole selection set to the row, as a drag of it leaves it.
void JumpAndPaint(TEntriesWindow& window, int row) {
    window.EntriesScrollBar->setValue(row);
    window.EntriesTable->viewport()->repaint();
}

int SelectionRows(const TEntriesWindow& window) {
    return static_cast<const EntriesModel*>(window.EntriesTable->model())->SelectionCount();
}

// The window open on every entry of the ledger, as the user sees it.
TEntriesWindow* OpenOnEverything(int entries) {
    const DayRange range = Everything(UseLedger(entries));
    TMainForm& form = MainWindow();
    TEntriesWindow* window = form.OpenEntriesWindow();
    window->ShowEntryOfRange(DateTimeToDate(range.From), DateTimeToDate(range.To), QString());
    ProcessEvents();
    return window;
}

void CloseEntriesWindow(TEntriesWindow* window) {
    window->close();
    ProcessEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void OursJump(benchmark::State& state, int entries) {
    TEntriesWindow* window = OpenOnEverything(entries);
    window->EntriesTable->resize(kTableSize);
    const int rows = SelectionRows(*window);
    std::int64_t n = 0;
    for (auto _ : state)
        JumpAndPaint(*window, JumpTarget(n++, rows));
    state.counters["rows"] = rows;
    CloseEntriesWindow(window);
}

void BareJump(benchmark::State& state, int entries) {
    const BenchLedger& ledger = UseLedger(entries);
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    BareModel model(ReadBareRows(db.get(), RangeSelect(Everything(ledger))));
    QTableView table;
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->hide();
    table.setModel(&model);
    table.resize(kTableSize);
    table.show();
    ProcessEvents();
    const int rows = model.rowCount();
    std::int64_t n = 0;
    for (auto _ : state)
        JumpAndPaint(table, JumpTarget(n++, rows));
    state.counters["rows"] = rows;
}

// The heap of the store's selection of every entry alone, its keys read, for
// telling the window's part from the selection's.
std::size_t SelectionHeap() {
    const std::size_t before = HeapInUse();
    const auto selection = purso::SelectEntries({}, {});
    benchmark::DoNotOptimize(selection->Fetch(selection->Count() / 2, EntriesModel::kPageRows));
    return HeapInUse() - before;
}

// The heap the open window holds after a few jumps, from before it opened.
void WindowHeap(benchmark::State& state, int entries) {
    UseLedger(entries);
    MainWindow();
    ProcessEvents();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        TEntriesWindow* window = OpenOnEverything(entries);
        for (int n = 0; n < 20; ++n)
            JumpAndPaint(*window, JumpTarget(n, SelectionRows(*window)));
        bytes = HeapInUse() - before;
        CloseEntriesWindow(window);
    }
    state.counters["heap_bytes"] = double(bytes);
    state.counters["selection_bytes"] = double(SelectionHeap());
}

void RegisterAll() {
    // The window remembers its place; a run leaves the user's own settings alone.
    QStandardPaths::setTestModeEnabled(true);
    const int largest = LargestLedgerSize();
    const int smallest = LedgerSizes().front();
    RegisterCase("entries window jump", "row@" + SizeLabel(largest),
                 {{"ours", [=](benchmark::State& s) { OursJump(s, largest); }},
                  {"ref", [=](benchmark::State& s) { BareJump(s, largest); }}},
                 200);
    RegisterCase("entries window heap", SizeLabel(largest) + "vs" + SizeLabel(smallest),
                 {{"ours", [=](benchmark::State& s) { WindowHeap(s, largest); }},
                  {"ref", [=](benchmark::State& s) { WindowHeap(s, smallest); }}},
                 1);
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
