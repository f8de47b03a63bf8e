#pragma once
// Deterministic ledgers for the benchmarks: 40 entries a day, each item as
// often as a family records it (meals daily, bills monthly, income a few
// times a month; generator.cpp), the same bytes on every run. A
// ledger is delivered by the program's own delivery code and then filled in
// bulk; it is kept under the build directory so that reruns start at once.
#include "common/core/dates.h"

#include <QString>

struct BenchLedger {
    int Entries = 0;
    QString ProgramDir;   // with its trailing "/"
    QString DatabasePath; // ProgramDir + "Data/db.data"
    TDateTime FirstDay = 0;
    TDateTime LastDay = 0; // LedgerLastDay()
};

constexpr int kEntriesPerDay = 40;

// Every ledger ends on this day, so that "a month" and "a year" mean the same rows at each size.
QDate LedgerLastDay();

// The ledger of that many entries, generated on first use.
BenchLedger EnsureBenchLedger(int entries);

// A fresh copy of the ledger's files in a scratch directory, for benchmarks that write.
BenchLedger CopyBenchLedger(const BenchLedger& ledger, const QString& name);
// The copy "purpose-N" of the ledger of that many entries, made once per
// process: a benchmark that writes grows it, which the read benchmarks must not see.
const BenchLedger& WritableBenchLedger(int entries, const QString& purpose);

// Opens DM->ADOConnection1 on the ledger (closing what it had open); throws
// when the connection fails.
void ConnectBenchLedger(const BenchLedger& ledger);

// The entry the generator would write as the n-th of a day (0-based), for
// benchmarks that post more entries of the same kind.
struct GeneratedEntry {
    bool Income = false;
    QString Item;
    QString Remark;
    double Amount = 0;
};
GeneratedEntry GenerateEntry(quint64 seed, int indexInDay);
