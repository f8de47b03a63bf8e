/*
 * Checks the file's identity and version, opens it on a read-only handle of its own and runs two
 * one-row queries for the entry count and the balance. A failure at any step throws, so no
 * half-filled summary is returned.
 */
#include "platform/db/ledger_summary.h"

#include "platform/db/file_checks.h"
#include "platform/db/file_identity.h"
#include "platform/db/sqlite_handle.h"

namespace {

// A query without a row throws just as a failed one does; the statement comes back so its column
// can be read in the same expression.
sqlite3_stmt* Step(const SqliteStatement& statement, sqlite3* db, const QString& sql) {
    if (sqlite3_step(statement.get()) != SQLITE_ROW) ThrowStatementError(db, sql);
    return statement.get();
}

} // namespace

LedgerSummary ReadLedgerSummary(const QString& path, int newestVersion) {
    CheckDatabaseFile(path, {QStringLiteral("备份文件"), kLedgerApplicationId, newestVersion});
    SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
    // A file copied in from elsewhere runs none of its own code here.
    ExecuteStatements(db.get(), QStringLiteral("PRAGMA trusted_schema=OFF"));
    const QString count = QStringLiteral("select count(*) from Base_SZ");
    const QString balance = QStringLiteral("select JE from Base_ZT");
    LedgerSummary summary;
    const SqliteStatement countStatement = PrepareStatement(db.get(), count);
    summary.Entries = sqlite3_column_int64(Step(countStatement, db.get(), count), 0);
    const SqliteStatement balanceStatement = PrepareStatement(db.get(), balance);
    // Only the first row counts, and a NULL there reads as 0.
    summary.Balance = sqlite3_column_double(Step(balanceStatement, db.get(), balance), 0);
    return summary;
}
