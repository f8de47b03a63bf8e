#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/logging.h"
#include "platform/db/pg_query.h"
#include "platform/db/sqlite_handle.h"
#include "platform/db/statement_cache.h"

void RunInTransaction(TADOConnection& connection, const std::function<void()>& fn) {
    if (!connection.Connected()) connection.Open();
    if (connection.Server()) {
        RunInServerTransaction(connection, fn);
        return;
    }
    sqlite3* db = connection.Handle();
    connection.Statements().FinishReading();
    // IMMEDIATE takes the write lock up front, so the work cannot fail half-way on a lock.
    ExecuteStatements(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        fn();
        ExecuteStatements(db, QStringLiteral("COMMIT"));
    } catch (...) {
        if (connection.Handle() == db && db && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        qCWarning(purso::lcDb).noquote()
            << "transaction rolled back:" << FailureText(std::current_exception());
        throw;
    }
}
