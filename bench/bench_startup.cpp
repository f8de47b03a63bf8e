// Start-up: from exec to the first painted main window on a ledger of 10k,
// 100k and 1M entries, beside a bare Qt window from the same tree on the same
// platform plugin; and the two password checks that opening the ledger makes
// (the account's and the database's), whose cost the goal leaves out.
#include "bench/context.h"
#include "bench/harness.h"
#include "platform/db/passwords.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString Probe(const char* name) {
    return QStringLiteral(PURSO_BENCH_BIN_DIR "/") + QString::fromUtf8(name);
}

// One start: exec until the probe says its window is painted.
double TimeToFirstPaint(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (!process.canReadLine())
        if (!process.waitForReadyRead(30'000)) throw std::runtime_error("probe did not paint");
    const double seconds = double(timer.nsecsElapsed()) * 1e-9;
    process.waitForFinished();
    return seconds;
}

void StartupBench(benchmark::State& state, const QString& program, const QStringList& arguments) {
    for (auto _ : state)
        state.SetIterationTime(TimeToFirstPaint(program, arguments));
}

void PurseStartup(benchmark::State& state, int entries) {
    const BenchLedger ledger = EnsureBenchLedger(entries);
    StartupBench(state, Probe("startup_purso_window"), {ledger.ProgramDir});
}

void BareStartup(benchmark::State& state) {
    StartupBench(state, Probe("startup_bare_window"), {});
}

// The two Argon2id verifications of a connection, with the cost the program hashes with.
void PasswordChecks(benchmark::State& state) {
    const QByteArray hash = HashPassword(QStringLiteral("bench-password"));
    const QString owner = QStringLiteral("bench");
    for (auto _ : state) {
        benchmark::DoNotOptimize(VerifyPassword(hash, QStringLiteral("bench-password"), owner));
        benchmark::DoNotOptimize(VerifyPassword(hash, QStringLiteral("bench-password"), owner));
    }
    const QRegularExpressionMatch cost =
        QRegularExpression(QStringLiteral("m=(\\d+),t=(\\d+)")).match(QString::fromLatin1(hash));
    state.counters["argon2_mib"] = cost.captured(1).toDouble() / 1024.0;
    state.counters["argon2_passes"] = cost.captured(2).toDouble();
}

void RegisterAll() {
    RegisterCase("startup", "checks", {{"part", PasswordChecks}}, 10);
    RegisterCase("startup", "bare", {{"ref", BareStartup, true}}, 15);
    for (int entries : LedgerSizes())
        RegisterCase("startup", "window@" + SizeLabel(entries),
                     {{"ours", [=](benchmark::State& s) { PurseStartup(s, entries); }, true}}, 15);
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
