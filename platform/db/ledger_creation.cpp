/*
 * Builds a new ledger file on one handle: journal mode and identity numbers first, then the
 * caller's schema and the password record between BEGIN and COMMIT.
 */
#include "platform/db/ledger_creation.h"

#include "platform/db/database_password.h"
#include "platform/db/file_identity.h"
#include "platform/db/logging.h"
#include "platform/db/sqlite_handle.h"

void CreateLedgerFile(const QString& path, const QString& schemaSql, int version,
                      const QString& databasePassword) {
    SqliteDatabase db = CreateSqliteFile(path);
    ExecuteStatements(db.get(), QStringLiteral("PRAGMA journal_mode=DELETE;"
                                               "PRAGMA application_id=%1;"
                                               "PRAGMA user_version=%2;"
                                               "BEGIN;")
                                    .arg(kLedgerApplicationId)
                                    .arg(version));
    // Runs inside the open transaction, so schemaSql must hold no BEGIN or COMMIT.
    ExecuteStatements(db.get(), schemaSql);
    WriteDatabasePassword(db.get(), databasePassword);
    ExecuteStatements(db.get(), QStringLiteral("COMMIT;"));
    qCDebug(purso::lcDb).noquote() << "created ledger file" << path;
}
