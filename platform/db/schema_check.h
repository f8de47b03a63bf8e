#pragma once
// A ledger holds the objects this program creates and nothing else: a
// trigger or a view in the file would run its own SQL inside the program's
// statements (a balance raised on every save, a balance pinned by a view), so
// a file with any object of its own is refused before anything reads from it.
#include <QString>

struct sqlite3;

// Compares the file's schema (sqlite_master) with the one built by
// ledgerSchemaSql (the statements that create a new ledger's tables and
// indexes) together with the database password's table. The statistics
// tables that ANALYZE adds are the engine's own and may be present. Throws
// EDatabaseError "账本文件包含本程序以外的对象，已拒绝打开：" with the names of
// every other object.
void CheckLedgerSchema(sqlite3* db, const QString& ledgerSchemaSql);
