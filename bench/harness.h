#pragma once
// What every benchmark binary shares: the Qt application and the data module
// around Google Benchmark's runner, the ledger sizes, names that the results
// writer can pair, and the memory readings.
#include <benchmark/benchmark.h>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Runs the registered benchmarks inside a QApplication (offscreen unless a
// platform is chosen) with DM set up; message boxes go to stderr.
int RunBenchmarks(int argc, char** argv, void (*registerAll)());

// The ledger sizes: 10k, 100k, 1M entries, or PURSO_BENCH_SIZES
// ("10000,100000") for a quicker run.
std::vector<int> LedgerSizes();
int LargestLedgerSize();
std::string SizeLabel(int count); // 10000 -> "10k"

// "<row>/<case>/<side>": the results writer pairs side "ours" with "ref".
std::string BenchName(const std::string& row, const std::string& kase, const std::string& side);

// Registers one case of a row: each side's benchmark, in milliseconds of
// real time, and `iterations` fixed iterations when not 0.
using BenchBody = std::function<void(benchmark::State&)>;
struct BenchSide {
    std::string Side;
    BenchBody Body;
    bool ManualTime = false; // the body times itself with SetIterationTime
};
std::vector<benchmark::internal::Benchmark*> RegisterCase(const std::string& row,
                                                          const std::string& kase,
                                                          const std::vector<BenchSide>& sides,
                                                          int iterations = 0);

// Bytes of heap in use (malloc's own count, mmapped blocks included).
std::size_t HeapInUse();
// Resident set now, and its peak since the last ResetPeakRss.
std::size_t RssBytes();
std::size_t PeakRssBytes();
void ResetPeakRss();

// Runs the Qt events that are due (layout, deferred deletes).
void ProcessEvents();
