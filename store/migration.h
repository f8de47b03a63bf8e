#pragma once
// Ledgers delivered by an older version of the program are brought up to
// this version's schema in place when they are opened.

// When the open ledger (DM->ADOConnection1) is older than this version: a
// verified backup first, then every step up to the newest schema in one
// transaction. Returns the version the ledger had (equal to
// kLedgerUserVersion when nothing was to do). A failed step leaves the
// ledger as it was and throws.
int MigrateLedger();

#include <QStringList>

// Every statement from version fromVersion up to the newest schema, the
// version set to the newest last: of a ledger file, or of a server ledger.
QStringList MigrationStatements(int fromVersion, bool onServer = false);
