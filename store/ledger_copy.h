#pragma once
// Moving a whole ledger between engines (the file beside the program and the
// shared ledger server), and the checked copy a backup of a server ledger is.
#include "platform/db/ado.h"

#include <QString>
#include <vector>

// What the copy is checked by, read the same way on both sides: the entries
// in voucher-number order, their amounts added up in that order, and the rows
// of every other declared table.
struct LedgerTotals {
    qlonglong Entries = 0;
    double Income = 0;  // the entries of type "收入"
    double Expense = 0; // those of any other type
    double Balance = 0;
    std::vector<qlonglong> Rows; // of each table after the entries, as purso::LedgerTables()
    bool operator==(const LedgerTotals&) const = default;
};

LedgerTotals ReadTotals(TADOConnection& ledger);

// Copies the rows of every declared table of source into target, a new
// ledger whose tables are empty but for the balance row, in one
// transaction on target, reading source in one consistent snapshot; then
// compares the totals of both and, when they differ, throws EDatabaseError
// "迁移后核对不一致：..." and rolls everything back. source is only read;
// of an older schema version, its tables of later versions are left empty.
// Returns the totals.
// With CopyInto::Replace, target's rows are deleted first (the balance row
// stays, to be set), in the same transaction (a backup put back).
enum class CopyInto { NewLedger, Replace };
LedgerTotals CopyLedger(TADOConnection& source, TADOConnection& target,
                        CopyInto into = CopyInto::NewLedger);

// The totals as a line for a report.
QString TotalsText(const LedgerTotals& totals);
