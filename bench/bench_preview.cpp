// The preview: from the call to the first page shown in the preview window,
// and the heap each previewed page holds while the window is open; beside it
// the same pages painted into QPicture, which is what a preview that records
// its pages keeps.
#include "bench/harness.h"
#include "bench/statement_fixture.h"
#include "platform/printing/report_preview.h"
#include "report/BB_CXSZ.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPicture>

namespace {

void SetPreviewCounters(benchmark::State& state, int pages, std::size_t heapGrowth) {
    state.counters["pages"] = pages;
    state.counters["kb_per_page"] = double(heapGrowth) / 1024.0 / pages;
    state.counters["heap_kb"] = double(heapGrowth) / 1024.0;
}

void OursPreview(benchmark::State& state, int pages) {
    const StatementListing listing = ListForPages(pages);
    int laidOut = 0;
    std::size_t heapGrowth = 0;
    for (auto _ : state) {
        std::unique_ptr<TBB_CXSZForm> report = MakeStatementForm(listing);
        if (!laidOut) laidOut = report->QuickRep1->PageCount();
        const std::size_t heapBefore = HeapInUse();
        QElapsedTimer timer;
        double shownAfter = 0;
        // Called once the window has painted its first page.
        TQuickRep::OnPreviewShown = [&](TQRPreview& dialog) {
            shownAfter = double(timer.nsecsElapsed()) * 1e-9;
            heapGrowth = HeapInUse() - heapBefore;
            dialog.reject();
        };
        timer.start();
        report->QuickRep1->Preview();
        state.SetIterationTime(shownAfter);
    }
    TQuickRep::OnPreviewShown = nullptr;
    SetPreviewCounters(state, laidOut, heapGrowth);
}

void PictureReference(benchmark::State& state, int pages) {
    const BareStatement statement = MakeBareStatement(ListForPages(pages));
    const std::vector<BarePage> bare = PaginateBare(int(statement.Rows.size()));
    std::size_t heapGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t heapBefore = HeapInUse();
        state.ResumeTiming();
        std::vector<QPicture> pictures(bare.size());
        for (std::size_t i = 0; i < bare.size(); ++i) {
            QPainter painter(&pictures[i]);
            PaintBarePage(painter, pictures[i].logicalDpiX() / 25.4, statement, bare[i]);
        }
        state.PauseTiming();
        heapGrowth = HeapInUse() - heapBefore;
        pictures.clear();
        state.ResumeTiming();
    }
    SetPreviewCounters(state, int(bare.size()), heapGrowth);
}

void RegisterAll() {
    for (int pages : StatementPageCounts()) {
        auto sides =
            RegisterCase("preview", "first-page@" + std::to_string(pages) + "p",
                         {{"ours", [=](benchmark::State& s) { OursPreview(s, pages); }, true},
                          {"ref", [=](benchmark::State& s) { PictureReference(s, pages); }}},
                         pages >= 1'000 ? 1 : 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
