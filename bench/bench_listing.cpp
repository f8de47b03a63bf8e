// Listing: QuerySZ and SumCX into the query grid for a month, a year and the
// whole ledger, beside a raw sqlite3 loop over the same statement that reads
// the same six columns and sums them.
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "ui/FMain.h"

#include <cstring>
#include <functional>

namespace {

using RangeOf = DayRange (*)(const BenchLedger&);

// The range is worked out from the ledger that UseLedger returns, so the ledger is in use before
// its days are asked for. There is no loop over the state here: it is handed on to
// ListInTheQueryGrid.
void OursListing(benchmark::State& state, int entries, RangeOf rangeOf) {
    ListInTheQueryGrid(state, rangeOf(UseLedger(entries)));
}

// What one pass of the raw loop adds up. TextBytes is there so that every text column is really
// read to its end.
struct RawTotals {
    double Income = 0;
    double Expense = 0;
    std::size_t TextBytes = 0;
    int Rows = 0;
};

// Prepares the statement anew on each call, so an iteration pays for the prepare as well as for
// the rows. Result column 1 is left out, which is why the indexes go 0, 2, 3, 4, 5, 6.
RawTotals RawListing(sqlite3* db, const std::string& sql) {
    static const char income[] = "收入";
    RawTotals totals;
    RawStatement stmt(db, sql);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        sqlite3_stmt* s = stmt.get();
        // dh, InDate, SZType, SZItem, JE, Remark: the six columns the grid shows.
        totals.TextBytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        totals.TextBytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        // Only compared, not counted in TextBytes. The pointer stays valid while the other columns
        // of the row are read, and ends with the next step.
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        totals.TextBytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)));
        const double amount = sqlite3_column_double(s, 5);
        totals.TextBytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(s, 6)));
        (std::strcmp(type, income) == 0 ? totals.Income : totals.Expense) += amount;
        ++totals.Rows;
    }
    return totals;
}

void RawListingBench(benchmark::State& state, int entries, RangeOf rangeOf) {
    const BenchLedger& ledger = UseLedger(entries);
    const std::string sql = RangeSelect(rangeOf(ledger));
    // Opened once, outside the loop, so neither the opening nor the building of the SQL is timed,
    // and later iterations find the connection's page cache filled.
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    RawTotals totals;
    for (auto _ : state) {
        totals = RawListing(db.get(), sql);
        benchmark::DoNotOptimize(totals);
    }
    state.counters["rows"] = totals.Rows;
}

void RegisterAll() {
    const std::pair<const char*, RangeOf> ranges[] = {
        {"month", LastMonth}, {"year", LastYear}, {"all", Everything}};
    for (int entries : LedgerSizes()) {
        for (const auto& [name, rangeOf] : ranges) {
            // Picks the last argument of RegisterCase: "all" at 1,000,000 entries passes 3, while
            // "month" at that size and "all" at 10,000 pass 0.
            const bool large = entries >= 1'000'000 && std::strcmp(name, "all") == 0;
            // A plain copy for the lambdas to capture, since a structured binding can't be
            // captured portably.
            const RangeOf range = rangeOf;
            RegisterCase(
                "listing", std::string(name) + "@" + SizeLabel(entries),
                {{"ours", [=](benchmark::State& s) { OursListing(s, entries, range); }},
                 {"ref", [=](benchmark::State& s) { RawListingBench(s, entries, range); }}},
                large ? 3 : 0);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
