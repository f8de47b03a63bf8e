#pragma once
// The steps of posting, for store routines that post several entries in a
// transaction of their own.
#include "store/szitem.h"

#include <vector>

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

// Inserts the entry and moves the balance by it, inside the caller's
// transaction that holds the balance; a type other than income or expense,
// and an amount or a balance that would not be a finite number, are refused
// first.
void PostEntry(const TSZItem& item, HeldBalance& balance);
