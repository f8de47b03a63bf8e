#pragma once
// The steps of posting, for store routines that post several entries in a
// transaction of their own.
#include "store/szitem.h"

// Only the exact type "支出" lowers the balance (and numbers as ZC).
bool IsExpense(const QString& type);

// Inserts the entry and moves the balance by it, inside the caller's transaction;
// an amount or a balance that would not be a finite number is refused first.
void PostEntry(const TSZItem& item);

// Inside a transaction: takes the balance row for the rest of it, so that on
// the shared ledger the saves, the setting of the balance and the clearing of
// the history run one after another, none of them half-way through another.
void HoldBalance();
