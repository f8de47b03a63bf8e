/*
 * Stores a password's hash in a one-column table inside the database and checks a given password
 * against it. Writing and checking share the table but not a call: the first is for a new
 * database, the second for one already opened.
 */
#include "platform/db/database_password.h"

#include "common/core/errors.h"
#include "platform/db/passwords.h"
#include "platform/db/sqlite_handle.h"

QString DatabasePasswordSchemaSql() {
    return QStringLiteral("CREATE TABLE Purso_Security(Verifier TEXT NOT NULL);");
}

void WriteDatabasePassword(sqlite3* db, const QString& password) {
    // Hashed first, so a failure here leaves the database without a half-made table.
    const QByteArray hash = HashPassword(password);
    // The plain CREATE TABLE fails if the table exists, so this cannot run twice on one database.
    ExecuteStatements(db, DatabasePasswordSchemaSql());
    const QString sql = QStringLiteral("insert into Purso_Security(Verifier) values(?1)");
    SqliteStatement stmt = PrepareStatement(db, sql);
    sqlite3_bind_text(stmt.get(), 1, hash.constData(), static_cast<int>(hash.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) ThrowStatementError(db, sql);
}

namespace {

// A file without the verifier table is refused in its own words: no password
// was ever set on it, which is not a failed statement of the program.
SqliteStatement PrepareVerifierLookup(sqlite3* db, const QString& path) {
    try {
        return PrepareStatement(db, QStringLiteral("select Verifier from Purso_Security"));
    } catch (const EDatabaseError&) {
        // SqliteMessage reads the connection's latest error, so no other call on db may come
        // before it.
        throw EDatabaseError(
            QStringLiteral("数据库文件“%1”缺少密码校验信息：%2").arg(path, SqliteMessage(db)));
    }
}

} // namespace

void CheckDatabasePassword(sqlite3* db, const QString& path, const QString& password) {
    const SqliteStatement stmt = PrepareVerifierLookup(db, path);
    const bool found = sqlite3_step(stmt.get()) == SQLITE_ROW;
    const QByteArray hash = found ? ColumnText(stmt.get(), 0).toUtf8() : QByteArray();
    // A missing row or empty hash is refused before VerifyPassword is called, with the same
    // message as a wrong password.
    if (hash.isEmpty() ||
        !VerifyPassword(hash, password, QStringLiteral("数据库文件“%1”").arg(path)))
        throw EDatabaseError(QStringLiteral("数据库密码不正确（数据库文件“%1”）").arg(path));
}
