#pragma once
// Owning wrappers for SQLite handles, private to the data-access layer: the
// handle is closed and every statement finalised when its owner goes away.
#include <QByteArray>
#include <QString>
#include <memory>
#include <sqlite3.h>

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Opens path with the given SQLITE_OPEN_* flags, defensive and with the
// file's schema untrusted; throws EDatabaseError naming the file when SQLite refuses.
SqliteDatabase OpenSqliteFile(const QString& path, int flags);
// Creates a new database file, readable and writable by its owner only (its
// journal takes the same mode), and opens it; an existing file is refused.
SqliteDatabase CreateSqliteFile(const QString& path);

// Compiles one statement; throws EDatabaseError with SQLite's message and the
// statement as shown (the text the caller wrote, when it differs from sql).
// Text after the first statement is refused. flags: SQLITE_PREPARE_* (a
// statement kept for reuse is compiled SQLITE_PREPARE_PERSISTENT).
SqliteStatement PrepareStatement(sqlite3* db, const QString& sql, const QString& shown = {},
                                 unsigned int flags = 0);

// Runs statements that take no parameters (pragmas, schema, BEGIN/COMMIT).
void ExecuteStatements(sqlite3* db, const QString& sql);

// The failure text the user sees: what failed, SQLite's reason and the
// statement, never a parameter value.
[[noreturn]] void ThrowStatementError(sqlite3* db, const QString& sql);

QString SqliteMessage(sqlite3* db);

// Text of a column of the current row, as UTF-8 (empty for null).
QString ColumnText(sqlite3_stmt* stmt, int column);
