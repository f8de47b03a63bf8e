// Posting recurring entries: 120 due occurrences (a monthly template ten
// years on) posted in one transaction into a copy of the 1M-entry ledger,
// each on its day under that day's next number, with its record and the
// balance moved; beside a raw loop that inserts the same entries and records
// and moves the balance with prepared statements in one transaction.
#include "bench/generator.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "store/dm.h"
#include "store/recurring.h"

#include <string>

namespace {

constexpr int kOccurrences = 120;

// The largest ledger's copy, made once and brought to this schema before
// either side writes into it.
const BenchLedger& RecurringCopy() {
    static const BenchLedger copy = [] {
        BenchLedger made =
            CopyBenchLedger(EnsureBenchLedger(LargestLedgerSize()), QStringLiteral("recurring"));
        ConnectBenchLedger(made);
        DM->ADOConnection1.Close();
        return made;
    }();
    return copy;
}

QDate FirstDue() {
    return LedgerLastDay().addDays(1);
}

purso::RecurringTemplate Rent() {
    purso::RecurringTemplate rent;
    rent.Type = QStringLiteral("支出");
    rent.Item = QStringLiteral("居住");
    rent.Amount = 3200.5;
    rent.Remark = QStringLiteral("房租");
    rent.When.Day = 31;
    rent.When.First = FirstDue();
    return rent;
}

// Every iteration a template of its own, so that its 120 days are due again.
void OursRecurring(benchmark::State& state) {
    ConnectBenchLedger(RecurringCopy());
    for (auto _ : state) {
        state.PauseTiming();
        purso::AddRecurring(Rent());
        // The earlier templates' days are posted: only the new one's are due.
        const QList<purso::DueOccurrence> due =
            purso::DueOccurrences(FirstDue().addMonths(kOccurrences - 1).addDays(31));
        if (due.size() != kOccurrences) throw std::runtime_error("not 120 due");
        state.ResumeTiming();
        purso::PostOccurrences(due);
    }
    DM->ADOConnection1.Close();
}

void RawRecurring(benchmark::State& state) {
    RawDatabase db(RecurringCopy().DatabasePath, SQLITE_OPEN_READWRITE);
    db.Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;");
    RawStatement insert(db.get(), "insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                                  "values(?1,'A',?2,'支出','居住',3200.5,'房租')");
    RawStatement record(db.get(), "insert into Base_Occurrence(RecurringId,DueDate,State,DH) "
                                  "values(?1,?2,'posted',?3)");
    RawStatement lower(db.get(), "update Base_ZT set JE=JE-3200.5");
    static long round = 0; // across repetitions: each round its own records
    for (auto _ : state) {
        ++round;
        db.Exec("BEGIN IMMEDIATE");
        for (int n = 0; n < kOccurrences; ++n) {
            const QDate first = FirstDue().addMonths(n);
            const QDate day(first.year(), first.month(), first.daysInMonth());
            // A letter of its own keeps the raw numbers apart from ours.
            const std::string dh =
                "RZ" + day.toString(QStringLiteral("yyMMdd")).toStdString() + std::to_string(round);
            const std::string date = day.toString(Qt::ISODate).toStdString();
            sqlite3_bind_text(insert.get(), 1, dh.data(), int(dh.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert.get(), 2, date.data(), int(date.size()), SQLITE_STATIC);
            Step(db.get(), insert.get());
            sqlite3_bind_int64(record.get(), 1, -round);
            sqlite3_bind_text(record.get(), 2, date.data(), int(date.size()), SQLITE_STATIC);
            sqlite3_bind_text(record.get(), 3, dh.data(), int(dh.size()), SQLITE_STATIC);
            Step(db.get(), record.get());
            Step(db.get(), lower.get());
        }
        db.Exec("COMMIT");
    }
}

void RegisterAll() {
    RegisterCase("recurring", "due@120 in " + SizeLabel(LargestLedgerSize()),
                 {{"ours", [](benchmark::State& s) { OursRecurring(s); }},
                  {"ref", [](benchmark::State& s) { RawRecurring(s); }}});
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
