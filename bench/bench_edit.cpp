// Correcting an entry: EditSZ (the row taken and read, the balance held, the
// row and the balance written, in one durable unit) in a copy of a ledger of
// 10k, 100k and 1M entries, beside a raw C loop that updates the amount and
// moves the balance by the difference in one transaction per edit.
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "store/dm.h"
#include "store/entry_edit.h"

#include <vector>

namespace {

struct EditedEntry {
    std::string DH;
    std::string InDate;
    QString Type;
    QString Item;
    QString Remark;
    double Amount = 0;
};

// Entries spread over the whole ledger, read before the clock runs; each side
// edits every other one, so that neither meets the other's changes.
std::vector<EditedEntry> EntriesToEdit(const BenchLedger& ledger, int side) {
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    const int step = std::max(1, ledger.Entries / 4000);
    RawStatement select(db.get(), "select DH, InDate, SZType, SZItem, Remark, JE from Base_SZ "
                                  "where rowid % " +
                                      std::to_string(step * 2) + " = " +
                                      std::to_string(side * step));
    std::vector<EditedEntry> entries;
    const auto text = [&select](int column) {
        return std::string(
            reinterpret_cast<const char*>(sqlite3_column_text(select.get(), column)));
    };
    while (sqlite3_step(select.get()) == SQLITE_ROW)
        entries.push_back({text(0), text(1), QString::fromStdString(text(2)),
                           QString::fromStdString(text(3)), QString::fromStdString(text(4)),
                           sqlite3_column_double(select.get(), 5)});
    return entries;
}

// The n-th edit's new amount: a quarter more each time round.
double EditedAmount(const EditedEntry& entry, long n, std::size_t count) {
    return entry.Amount + 0.25 * double(n / long(count) + 1);
}

void OursEditing(benchmark::State& state, int entries) {
    const BenchLedger& ledger = WritableBenchLedger(entries, QStringLiteral("editing"));
    const std::vector<EditedEntry> edited = EntriesToEdit(ledger, 0);
    ConnectBenchLedger(ledger);
    long n = 0;
    for (auto _ : state) {
        const EditedEntry& entry = edited[std::size_t(n) % edited.size()];
        purso::EditSZ(QString::fromStdString(entry.DH),
                      {entry.Type, ParseYMD(QString::fromStdString(entry.InDate)), entry.Item,
                       EditedAmount(entry, n, edited.size()), entry.Remark});
        ++n;
    }
    DM->ADOConnection1.Close();
}

void RawEditing(benchmark::State& state, int entries) {
    const BenchLedger& ledger = WritableBenchLedger(entries, QStringLiteral("editing"));
    const std::vector<EditedEntry> edited = EntriesToEdit(ledger, 1);
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(db.get(), 5000);
    db.Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; "
            "PRAGMA cache_size=-65536;");
    RawStatement update(db.get(),
                        "update Base_SZ set JE=?1 where substr(DH,1,8)=substr(?2,1,8) and DH=?2");
    RawStatement move(db.get(), "update Base_ZT set JE=JE+?1");
    RawStatement begin(db.get(), "BEGIN IMMEDIATE");
    RawStatement commit(db.get(), "COMMIT");
    long n = 0;
    for (auto _ : state) {
        const std::size_t k = std::size_t(n) % edited.size();
        const EditedEntry& entry = edited[k];
        const double before = entry.Amount + 0.25 * double(n / long(edited.size()));
        const double after = EditedAmount(entry, n, edited.size());
        Step(db.get(), begin.get());
        sqlite3_bind_double(update.get(), 1, after);
        sqlite3_bind_text(update.get(), 2, entry.DH.data(), int(entry.DH.size()), SQLITE_STATIC);
        Step(db.get(), update.get());
        const double sign = entry.Type == QStringLiteral("收入") ? 1 : -1;
        sqlite3_bind_double(move.get(), 1, sign * (after - before));
        Step(db.get(), move.get());
        Step(db.get(), commit.get());
        ++n;
    }
}

void RegisterAll() {
    for (int entries : LedgerSizes())
        RegisterCase("edit", "entry@" + SizeLabel(entries),
                     {{"ours", [=](benchmark::State& s) { OursEditing(s, entries); }},
                      {"ref", [=](benchmark::State& s) { RawEditing(s, entries); }}});
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
