// Finding and sorting entries: a text filter to the first screen of rows and
// the totals, beside raw SQLite asking the same text index the same question
// and beside a raw LIKE scan of every remark; the first screen sorted by
// amount beside a raw ORDER BY ... LIMIT on the same index; the heap a
// selection of every entry takes, its first screen shown and then every key read.
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "store/dm.h"
#include "store/entry_search.h"

#include <cstring>
#include <string>

namespace {

constexpr int kScreen = kSearchScreen;

const QString kText = QStringLiteral("电费");

// The rows of a select read as the window shows them, and what they add up to.
double ReadRows(sqlite3* db, const std::string& sql) {
    RawStatement stmt(db, sql);
    double seen = 0;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        sqlite3_stmt* s = stmt.get();
        for (int column : {0, 1, 2, 3, 5})
            seen +=
                double(std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(s, column))));
        seen += sqlite3_column_double(s, 4);
    }
    return seen;
}

const char kColumns[] = "select DH,InDate,SZType,SZItem,JE,Remark from Base_SZ ";

// The first screen in date order and the counts and sums of every entry the
// condition keeps, as two statements.
double ScreenAndTotals(sqlite3* db, const std::string& where) {
    double seen =
        ReadRows(db, kColumns + where + " order by InDate, DH limit " + std::to_string(kScreen));
    RawStatement sums(db, "select count(*), sum(case when SZType='收入' then 1 else 0 end), "
                          "sum(case when SZType='收入' then JE end), "
                          "sum(case when SZType='收入' then 0 else JE end) from Base_SZ " +
                              where);
    while (sqlite3_step(sums.get()) == SQLITE_ROW)
        seen += sqlite3_column_double(sums.get(), 0) + sqlite3_column_double(sums.get(), 2) +
                sqlite3_column_double(sums.get(), 3);
    return seen;
}

// The text index's own question: the pairs of characters of the text as a
// phrase in the remark or the item.
const std::string kIndexed = "where rowid in (select rowid from Base_SZText where Base_SZText "
                             "match 'Pairs : \"电费 \"')";
const std::string kScanned = "where Remark like '%电费%' or SZItem like '%电费%'";

void OursText(benchmark::State& state, int entries) {
    UseLedger(entries);
    SearchToFirstScreen(state, kText);
}

// The references through an index have the page cache the program's
// connections have; the scan is faster with SQLite's own small cache, which
// a read of every page sweeps through anyway.
const char kPageCache[] = "PRAGMA cache_size=-65536";

void RawText(benchmark::State& state, int entries, const std::string& where, bool cache) {
    const RawDatabase db(UseLedger(entries).DatabasePath, SQLITE_OPEN_READONLY);
    if (cache) db.Exec(kPageCache);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenAndTotals(db.get(), where));
}

void OursByAmount(benchmark::State& state, int entries) {
    UseLedger(entries);
    for (auto _ : state) {
        const auto selection = purso::SelectEntries({}, {purso::EntrySortKey::Amount, false});
        benchmark::DoNotOptimize(selection->Fetch(0, kScreen));
    }
}

void RawByAmount(benchmark::State& state, int entries) {
    const RawDatabase db(UseLedger(entries).DatabasePath, SQLITE_OPEN_READONLY);
    db.Exec(kPageCache);
    const std::string sql =
        std::string(kColumns) + "order by JE, InDate, DH, rowid limit " + std::to_string(kScreen);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadRows(db.get(), sql));
}

void OursHeap(benchmark::State& state, int entries) {
    UseLedger(entries);
    // The connection's page cache (bounded by its cache_size) is filled by
    // any reading of every entry, the totals' too; it is the connection's,
    // not the selection's, so it is filled before the heap is measured.
    benchmark::DoNotOptimize(purso::SelectEntries({}, {})->Totals());
    std::size_t screen = 0, keys = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        const auto selection = purso::SelectEntries({}, {purso::EntrySortKey::Amount, true});
        benchmark::DoNotOptimize(selection->Fetch(0, kScreen));
        benchmark::DoNotOptimize(selection->Totals());
        screen = HeapInUse() - before;
        benchmark::DoNotOptimize(selection->IndexOf(QStringLiteral("ZC000000000")));
        keys = HeapInUse() - before;
    }
    state.counters["screen_kb"] = double(screen) / 1024;
    state.counters["keys_kb"] = double(keys) / 1024;
}

void RegisterAll() {
    for (int entries : LedgerSizes()) {
        const std::string size = SizeLabel(entries);
        RegisterCase(
            "search text", "电费@" + size,
            {{"ours", [=](benchmark::State& s) { OursText(s, entries); }},
             {"ref", [=](benchmark::State& s) { RawText(s, entries, kIndexed, true); }},
             {"scan", [=](benchmark::State& s) { RawText(s, entries, kScanned, false); }}});
        RegisterCase("search by amount", "first-screen@" + size,
                     {{"ours", [=](benchmark::State& s) { OursByAmount(s, entries); }},
                      {"ref", [=](benchmark::State& s) { RawByAmount(s, entries); }}});
        RegisterCase("search heap", "all@" + size,
                     {{"ours", [=](benchmark::State& s) { OursHeap(s, entries); }}}, 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
