#pragma once
// The steps of posting, for store routines that post several entries in a
// transaction of their own.
#include "store/szitem.h"

// Inserts the entry and moves the balance by it, inside the caller's transaction;
// an amount or a balance that would not be a finite number is refused first.
void PostEntry(const TSZItem& item);
