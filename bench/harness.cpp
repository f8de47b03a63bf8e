/*
 * Sets up the process a benchmark binary runs in and gives the suites their sizes, names,
 * registration and memory readings. RunBenchmarks puts its own objects behind the global pointers,
 * lets the caller's function register the cases, runs them and takes the globals down again. Sizes
 * come from the environment or a default list, and the memory figures from malloc and from Linux's
 * /proc.
 */
#include "bench/harness.h"

#include "bench/context.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "store/dm.h"

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>

namespace {

// A benchmark must never wait on a message box no one answers.
class StderrDialogs : public DialogHost {
public:
    void Notice(const QString& text, const QString&) override { Print("notice", text); }
    // Answers yes where Question answers no, and both return at once; the file dialogs return an
    // empty answer, as if no file had been chosen.
    bool Confirm(const QString& text, const QString&) override {
        Print("confirm", text);
        return true;
    }
    bool Question(const QString& text, const QString&) override {
        Print("question", text);
        return false;
    }
    void Error(const QString& text, const QString&) override { Print("error", text); }
    SaveFileAnswer SaveFile(const SaveFileRequest& request) override {
        Print("save", request.FileName);
        return {};
    }
    QString OpenFile(const OpenFileRequest& request) override {
        Print("open", request.Caption);
        return {};
    }

private:
    static void Print(const char* kind, const QString& text) {
        std::fprintf(stderr, "[%s] %s\n", kind, text.toUtf8().constData());
    }
};

// Reads the file word by word, so key must carry its colon. The figure is in kB: "VmRSS: 2000 kB"
// gives 2,048,000 bytes. A missing key or an unreadable file gives 0.
std::size_t StatusField(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == key) {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        // Drops the rest of the line, so that only the first word of a line is compared with key.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

} // namespace

int RunBenchmarks(int argc, char** argv, void (*registerAll)()) {
    // Has to precede the QApplication, which picks its platform plugin while it is constructed; a
    // value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    TApplication application;
    Application = &application;
    StderrDialogs dialogs;
    SetDialogHost(&dialogs);
    TDM dataModule;
    DM = &dataModule;

    // Takes the library's own flags out of argv; the cases must be registered between this and the
    // run.
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window is held in a static and would otherwise be destroyed after this function's
    // QApplication and data module, both of which it needs until its end.
    ReleaseContext();

    DM = nullptr;
    SetDialogHost(nullptr);
    return 0;
}

std::vector<int> LedgerSizes() {
    const char* chosen = std::getenv("PURSO_BENCH_SIZES");
    // A variable that is set but empty counts as not set.
    if (!chosen || !*chosen) return {10'000, 100'000, 1'000'000};
    std::vector<int> sizes;
    for (const QString& part : QString::fromUtf8(chosen).split(u',', Qt::SkipEmptyParts))
        sizes.push_back(part.trimmed().toInt());
    return sizes;
}

int LargestLedgerSize() {
    const std::vector<int> sizes = LedgerSizes();
    return *std::max_element(sizes.begin(), sizes.end());
}

// Shortens exact multiples only, so no two counts share a label: 1,000,000 is "1M", 1,500,000 is
// "1500k" and 1,234 stays "1234".
std::string SizeLabel(int count) {
    if (count >= 1'000'000 && count % 1'000'000 == 0)
        return std::to_string(count / 1'000'000) + "M";
    if (count >= 1'000 && count % 1'000 == 0) return std::to_string(count / 1'000) + "k";
    return std::to_string(count);
}

std::string BenchName(const std::string& row, const std::string& kase, const std::string& side) {
    return row + "/" + kase + "/" + side;
}

// The library owns the returned benchmarks; the pointers let a caller configure them further
// before the run.
std::vector<benchmark::internal::Benchmark*> RegisterCase(const std::string& row,
                                                          const std::string& kase,
                                                          const std::vector<BenchSide>& sides,
                                                          int iterations) {
    std::vector<benchmark::internal::Benchmark*> registered;
    for (const BenchSide& side : sides) {
        auto* b = benchmark::RegisterBenchmark(BenchName(row, kase, side.Side).c_str(), side.Body);
        b->Unit(benchmark::kMillisecond);
        if (side.ManualTime)
            b->UseManualTime();
        else
            b->UseRealTime();
        // Without a fixed count the library picks the iterations itself, from how long the body
        // takes.
        if (iterations) b->Iterations(iterations);
        registered.push_back(b);
    }
    return registered;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Blocks that malloc took straight from mmap are missing from uordblks and counted in hblkhd,
    // so the sum covers both.
    return info.uordblks + info.hblkhd;
}

std::size_t RssBytes() {
    return StatusField("VmRSS:");
}
std::size_t PeakRssBytes() {
    return StatusField("VmHWM:");
}

void ResetPeakRss() {
    // "5" resets the peak resident set size to the current one (Linux 4.0+).
    std::ofstream("/proc/self/clear_refs") << "5";
}

void ProcessEvents() {
    QCoreApplication::processEvents();
}
