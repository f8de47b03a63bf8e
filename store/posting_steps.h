#pragma once
// The steps of posting, for store routines that post several entries in a
// transaction of their own.
#include "store/szitem.h"

#include <QList>
#include <vector>

class TADOQuery;

// Inside a transaction: takes the balance row for the rest of it, so that on
// the shared ledger the saves, the setting of the balance and the clearing of
// the history run one after another, none of them half-way through another.
// Returns the balance rows' values as held.
struct HeldBalance {
    std::vector<double> Rows;
    // Throws ERangeError "金额超出范围!" when a row moved by delta would not
    // be a finite number (the sum is the one the balance is written as).
    void CheckMove(double delta) const;
    // The held values after the balance statement moved them by delta.
    void Move(double delta);
};
HeldBalance HoldBalance();

// The entry of the query's current row (of Base_SZ, or a table of its columns).
TSZItem ReadEntryRow(const TADOQuery& query);
// Inside a transaction: the entries of the number (one, or none when it was
// deleted), taken for the rest of it; on the server a writer holding one is
// waited for, and what it left is read.
QList<TSZItem> LockedEntries(const QString& dh);
// The entry's row as it is, without a check and without the balance.
void InsertEntry(const TSZItem& item);
// What the entry does to the balance: its amount, up for income, down for expense.
double SignedAmount(const TSZItem& item);
// Moves the held balance by delta, in the ledger and in balance; a balance
// that would not be a finite number is refused first (ERangeError).
void MoveBalance(HeldBalance& balance, double delta);

// Inserts the entry and moves the balance by it, inside the caller's
// transaction that holds the balance; a type other than income or expense,
// and an amount or a balance that would not be a finite number, are refused
// first.
void PostEntry(const TSZItem& item, HeldBalance& balance);
