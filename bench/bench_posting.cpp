// Posting: SaveSZ (the insert and the balance move in one durable unit) into
// a copy of a ledger of 10k, 100k and 1M entries, beside a raw C loop with the
// same pragmas and one transaction per entry. And the cost of keeping the
// text index: the raw loop with the index's two statements beside it without.
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "platform/db/sqlite_functions.h"
#include "store/dm.h"
#include "store/entry_text_index.h"
#include "store/ledger.h"
#include "store/schema.h"
#include "store/statements.h"

#include <optional>

namespace {

// The n-th posted entry: the generator's kind of entry on the days after the ledger's last.
struct PostedEntry {
    std::string DH;
    std::string InDate;
    GeneratedEntry Entry;
};

PostedEntry NthEntry(const BenchLedger& ledger, const char* prefix, long n) {
    const TDateTime day = ledger.LastDay + 1 + double(n / kEntriesPerDay);
    PostedEntry posted;
    posted.Entry = GenerateEntry(quint64(n), int(n % kEntriesPerDay));
    // A letter of its own keeps the two sides' numbers apart from each other and the ledger's.
    posted.DH = std::string(prefix) + FormatYYMMDD(day).toStdString() + std::to_string(n);
    posted.InDate = FormatYMD(day).toStdString();
    return posted;
}

void OursPosting(benchmark::State& state, int entries) {
    const BenchLedger& ledger = WritableBenchLedger(entries, QStringLiteral("posting"));
    ConnectBenchLedger(ledger);
    long n = 0;
    for (auto _ : state) {
        const PostedEntry posted = NthEntry(ledger, "P", n++);
        TSZItem item;
        item.DH = QString::fromStdString(posted.DH);
        item.ZTName = QStringLiteral("A");
        item.InDate = ParseYMD(QString::fromStdString(posted.InDate));
        item.SZType = posted.Entry.Income ? QStringLiteral("收入") : QStringLiteral("支出");
        item.SZItem = posted.Entry.Item;
        item.JE = posted.Entry.Amount;
        item.Remark = posted.Entry.Remark;
        SaveSZ(item);
    }
    DM->ADOConnection1.Close();
}

// The text index's upkeep after an entry is added, as IndexAddedEntries runs
// it, by the store's own statements: how far the index reaches, how many
// entries are past it, and once there are enough of them, those indexed.
class RawIndexUpkeep {
public:
    explicit RawIndexUpkeep(sqlite3* db)
        : db_(db), upTo_(db, purso::statements::kIndexedUpTo.toStdString()),
          past_(db, purso::statements::kCountPastIndexed.toStdString()),
          index_(db, (purso::LedgerVirtualTables().front().Fill + purso::statements::kPastIndexed)
                         .toStdString()) {}
    void Keep() {
        sqlite3_step(upTo_.get());
        const sqlite3_int64 upTo = sqlite3_column_int64(upTo_.get(), 0);
        sqlite3_reset(upTo_.get());
        sqlite3_bind_int64(past_.get(), 1, upTo);
        sqlite3_step(past_.get());
        const int past = sqlite3_column_int(past_.get(), 0);
        sqlite3_reset(past_.get());
        if (past < purso::kIndexedTogether) return;
        sqlite3_bind_int64(index_.get(), 1, upTo);
        Step(db_, index_.get());
    }

private:
    sqlite3* db_;
    RawStatement upTo_;
    RawStatement past_;
    RawStatement index_;
};

void RawPosting(benchmark::State& state, int entries, bool keepIndex) {
    const BenchLedger& ledger = WritableBenchLedger(entries, QStringLiteral("posting"));
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READWRITE);
    AddSpacedCharacters(db.get());
    std::optional<RawIndexUpkeep> upkeep;
    if (keepIndex) upkeep.emplace(db.get());
    sqlite3_busy_timeout(db.get(), 5000);
    db.Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; "
            "PRAGMA cache_size=-65536;");
    RawStatement insert(db.get(), "insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                                  "values(?1,'A',?2,?3,?4,?5,?6)");
    RawStatement raise(db.get(), "update Base_ZT set JE=JE+?1");
    RawStatement lower(db.get(), "update Base_ZT set JE=JE-?1");
    RawStatement begin(db.get(), "BEGIN IMMEDIATE");
    RawStatement commit(db.get(), "COMMIT");
    long n = 0;
    for (auto _ : state) {
        const PostedEntry posted = NthEntry(ledger, keepIndex ? "K" : "R", n++);
        const QByteArray type =
            posted.Entry.Income ? QByteArrayLiteral("收入") : QByteArrayLiteral("支出");
        const QByteArray item = posted.Entry.Item.toUtf8();
        const QByteArray remark = posted.Entry.Remark.toUtf8();
        Step(db.get(), begin.get());
        sqlite3_stmt* s = insert.get();
        sqlite3_bind_text(s, 1, posted.DH.data(), int(posted.DH.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, posted.InDate.data(), int(posted.InDate.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 3, type.constData(), int(type.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 4, item.constData(), int(item.size()), SQLITE_STATIC);
        sqlite3_bind_double(s, 5, posted.Entry.Amount);
        sqlite3_bind_text(s, 6, remark.constData(), int(remark.size()), SQLITE_STATIC);
        Step(db.get(), s);
        if (upkeep) upkeep->Keep();
        sqlite3_stmt* move = posted.Entry.Income ? raise.get() : lower.get();
        sqlite3_bind_double(move, 1, posted.Entry.Amount);
        Step(db.get(), move);
        Step(db.get(), commit.get());
    }
}

void RegisterAll() {
    for (int entries : LedgerSizes())
        RegisterCase("posting", "entry@" + SizeLabel(entries),
                     {{"ours", [=](benchmark::State& s) { OursPosting(s, entries); }},
                      {"ref", [=](benchmark::State& s) { RawPosting(s, entries, false); }}});
    for (int entries : LedgerSizes())
        RegisterCase("posting with the text index", "entry@" + SizeLabel(entries),
                     {{"ours", [=](benchmark::State& s) { RawPosting(s, entries, true); }},
                      {"ref", [=](benchmark::State& s) { RawPosting(s, entries, false); }}});
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
