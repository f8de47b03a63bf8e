// Transactions, savepoints and read snapshots, on either engine: the work a
// caller hands over runs whole or not at all.
#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/logging.h"
#include "platform/db/pg_query.h"
#include "platform/db/pg_session.h"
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

void RunInServerTransaction(TADOConnection& connection, const std::function<void()>& fn) {
    DeferOnServer(connection, QStringLiteral("BEGIN"));
    try {
        fn();
        ExecuteOnServer(connection, QStringLiteral("COMMIT"));
    } catch (...) {
        if (PgSession* session = connection.Server(); session && !session->Lost()) {
            try {
                session->Execute(QStringLiteral("ROLLBACK"));
            } catch (const EDatabaseError&) {
                // The error that ended the work is the one to tell.
            }
        }
        throw;
    }
}

namespace {

void Execute(TADOConnection& connection, const QString& sql) {
    if (connection.Server())
        ExecuteOnServer(connection, sql);
    else
        ExecuteStatements(connection.Handle(), sql);
}

// On the server the command waits for the next statement's round trip.
void ExecuteWithNext(TADOConnection& connection, const QString& sql) {
    if (connection.Server())
        DeferOnServer(connection, sql);
    else
        Execute(connection, sql);
}

} // namespace

// The same statements on both engines.
void RunInSavepoint(TADOConnection& connection, const std::function<void()>& fn) {
    ExecuteWithNext(connection, QStringLiteral("SAVEPOINT purso_attempt"));
    try {
        fn();
        ExecuteWithNext(connection, QStringLiteral("RELEASE SAVEPOINT purso_attempt"));
    } catch (const EDatabaseError&) {
        // A failure may have ended the whole transaction (SQLite rolls back on
        // a full disk): then there is no savepoint left, and the failure that
        // ended the work is the one to tell.
        try {
            if (connection.Connected())
                Execute(connection, QStringLiteral("ROLLBACK TO SAVEPOINT purso_attempt; "
                                                   "RELEASE SAVEPOINT purso_attempt"));
        } catch (const EDatabaseError&) {
        }
        throw;
    }
}

void RunInSnapshot(TADOConnection& connection, const std::function<void()>& fn) {
    if (!connection.Connected()) connection.Open();
    // SQLite's read transaction sees one state of the file until it ends.
    const QString begin = connection.Server()
                              ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                              : QStringLiteral("BEGIN DEFERRED");
    Execute(connection, begin);
    try {
        fn();
        Execute(connection, QStringLiteral("COMMIT"));
    } catch (...) {
        if (connection.Connected()) {
            try {
                Execute(connection, QStringLiteral("ROLLBACK"));
            } catch (const EDatabaseError&) {
                // The error that ended the reading is the one to tell.
            }
        }
        throw;
    }
}
