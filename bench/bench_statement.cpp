// The statement to PDF: layout and painting, time per page and the growth of
// the peak resident set, beside a bare QPainter loop drawing the same texts
// and rules into QPdfWriter.
#include "bench/harness.h"
#include "bench/statement_fixture.h"
#include "report/BB_CXSZ.h"

#include <QTemporaryDir>
#include <algorithm>

namespace {

void SetPageCounters(benchmark::State& state, int pages, std::size_t rssBefore) {
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = benchmark::Counter(
        pages * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Freed memory can take the resident set below where it stood before.
    const std::size_t peak = PeakRssBytes();
    state.counters["peak_growth_mb"] = double(peak > rssBefore ? peak - rssBefore : 0) / (1 << 20);
}

void OursStatement(benchmark::State& state, int pages) {
    const StatementListing listing = ListForPages(pages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.pdf"));
    // Painting holds one laid-out page at a time: the fullest one (page 2)
    // is the most that the layout ever keeps, whatever the page count.
    const int laidOut = [&] {
        const std::unique_ptr<TBB_CXSZForm> form = MakeStatementForm(listing);
        const int count = form->QuickRep1->PageCount();
        const std::size_t heapBefore = HeapInUse();
        const ReportPage fullest = form->QuickRep1->LayoutPage(std::min(1, count - 1));
        state.counters["layout_heap_mb"] = double(HeapInUse() - heapBefore) / (1 << 20);
        return count;
    }();
    ResetPeakRss();
    const std::size_t rssBefore = RssBytes();
    for (auto _ : state)
        MakeStatementForm(listing)->QuickRep1->ExportPdf(path);
    SetPageCounters(state, laidOut, rssBefore);
}

void BareStatementBench(benchmark::State& state, int pages) {
    const BareStatement statement = MakeBareStatement(ListForPages(pages));
    const std::vector<BarePage> bare = PaginateBare(int(statement.Rows.size()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.pdf"));
    ResetPeakRss();
    const std::size_t rssBefore = RssBytes();
    for (auto _ : state)
        WriteBarePdf(path, statement, bare);
    SetPageCounters(state, int(bare.size()), rssBefore);
}

void RegisterAll() {
    for (int pages : StatementPageCounts())
        RegisterCase("statement", "pdf@" + std::to_string(pages) + "p",
                     {{"ours", [=](benchmark::State& s) { OursStatement(s, pages); }},
                      {"ref", [=](benchmark::State& s) { BareStatementBench(s, pages); }}},
                     pages >= 1'000 ? 1 : 0);
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
