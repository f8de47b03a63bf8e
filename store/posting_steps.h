#pragma once
// The steps of posting, for store routines that post several entries in a
// transaction of their own.
#include "store/szitem.h"

// Inserts the entry and moves the balance by it, inside the caller's transaction.
void PostEntry(const TSZItem& item);
