// Voucher numbers: NewDH over 1,000 random days of the ledger, beside a raw
// range query on the voucher index that finds the day's highest number.
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "store/ledger.h"

#include <vector>

namespace {

// Both sides divide by this count for their per-call time, and the case name in RegisterAll spells
// it out as "1000days", so the two must change together.
constexpr int kDays = 1000;

struct VoucherDay {
    QString Prefix;
    TDateTime Day = 0;
};

// The same days for every size and both sides: a fixed linear congruential walk.
std::vector<VoucherDay> RandomDays(const BenchLedger& ledger) {
    std::vector<VoucherDay> days;
    quint64 x = 7;
    // The 1 makes the last day drawable and keeps the modulus above zero when the ledger covers a
    // single day; LastDay must not precede FirstDay.
    const quint64 span = quint64(ledger.LastDay - ledger.FirstDay) + 1;
    for (int i = 0; i < kDays; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        days.push_back({(x >> 62) % 2 ? QStringLiteral("SR") : QStringLiteral("ZC"),
                        ledger.FirstDay + double((x >> 20) % span)});
    }
    return days;
}

void OursVoucher(benchmark::State& state, int entries) {
    const std::vector<VoucherDay> days = RandomDays(UseLedger(entries));
    for (auto _ : state)
        for (const VoucherDay& day : days)
            benchmark::DoNotOptimize(NewDH(day.Prefix, day.Day));
    // The inverted rate is time / (iterations * kDays * 1e-6), which is microseconds per call: a
    // pass of 5 ms over 1,000 days gives 5.
    state.counters["per_call_us"] =
        benchmark::Counter(double(kDays) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// The day's highest number straight off the index on (substr(DH,1,8), DH).
std::string RawNewDH(sqlite3_stmt* stmt, const std::string& dayKey) {
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so dayKey must outlive the
    // step; the caller's vector of keys does.
    sqlite3_bind_text(stmt, 1, dayKey.data(), int(dayKey.size()), SQLITE_STATIC);
    std::string next = dayKey + "001";
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const char* highest = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int last = std::atoi(highest + 8);
        // Adding 1000 and dropping the first digit pads to three places: 41 gives "1042", then
        // "042". From 999 on the result is empty, since the sum would reach 2000 and wrap to
        // "000".
        next = last >= 999 ? std::string() : dayKey + std::to_string(1000 + last + 1).substr(1);
    }
    // The reset must follow the parsing, as it invalidates the column text, and must precede the
    // next bind, which SQLite refuses on a statement still in progress.
    sqlite3_reset(stmt);
    return next;
}

void RawVoucher(benchmark::State& state, int entries) {
    const BenchLedger& ledger = UseLedger(entries);
    // The keys are formatted ahead of the timed loop, which leaves only bind, step, parse and
    // reset in the raw time.
    std::vector<std::string> keys;
    for (const VoucherDay& day : RandomDays(ledger))
        keys.push_back((day.Prefix + FormatYYMMDD(day.Day)).toStdString());
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    RawStatement stmt(db.get(), "select DH from Base_SZ where substr(DH,1,8)=?1 "
                                "order by DH desc limit 1");
    for (auto _ : state)
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(RawNewDH(stmt.get(), key));
    state.counters["per_call_us"] =
        benchmark::Counter(double(kDays) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void RegisterAll() {
    for (int entries : LedgerSizes())
        RegisterCase("voucher", "1000days@" + SizeLabel(entries),
                     {{"ours", [=](benchmark::State& s) { OursVoucher(s, entries); }},
                      {"ref", [=](benchmark::State& s) { RawVoucher(s, entries); }}});
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
