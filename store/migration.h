#pragma once
// Ledgers delivered by an older version of the program are brought up to
// this version's schema in place when they are opened.

// When the open ledger (DM->ADOConnection1) is older than this version: a
// verified backup first, then every step up to the newest schema in one
// transaction. Returns the version the ledger had (equal to
// kLedgerUserVersion when nothing was to do). A failed step leaves the
// ledger as it was and throws. On the server the steps are the server's
// (LedgerServerMigrationSql), one program at a time, and a login that may
// only read (or may not make tables) is refused with a text that says who
// can upgrade the ledger.
int MigrateLedger();

#include <QStringList>

// Every statement from version fromVersion up to the newest schema, the
// version set to the newest last, of a ledger file.
QStringList MigrationStatements(int fromVersion);
