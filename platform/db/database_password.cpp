#include "platform/db/database_password.h"

#include "common/core/errors.h"
#include "platform/db/passwords.h"
#include "platform/db/sqlite_handle.h"

QString DatabasePasswordSchemaSql() {
    return QStringLiteral("CREATE TABLE Purso_Security(Verifier TEXT NOT NULL);");
}

void WriteDatabasePassword(sqlite3* db, const QString& password) {
    const QByteArray hash = HashPassword(password);
    ExecuteStatements(db, DatabasePasswordSchemaSql());
    const QString sql = QStringLiteral("insert into Purso_Security(Verifier) values(?1)");
    SqliteStatement stmt = PrepareStatement(db, sql);
    sqlite3_bind_text(stmt.get(), 1, hash.constData(), static_cast<int>(hash.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) ThrowStatementError(db, sql);
}

void CheckDatabasePassword(sqlite3* db, const QString& path, const QString& password) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "select Verifier from Purso_Security", -1, &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        throw EDatabaseError(
            QStringLiteral("数据库文件“%1”缺少密码校验信息：%2").arg(path, SqliteMessage(db)));
    }
    SqliteStatement stmt(raw);
    const bool found = sqlite3_step(stmt.get()) == SQLITE_ROW;
    const QByteArray hash =
        found ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)))
              : QByteArray();
    if (hash.isEmpty() ||
        !VerifyPassword(hash, password, QStringLiteral("数据库文件“%1”").arg(path)))
        throw EDatabaseError(QStringLiteral("数据库密码不正确（数据库文件“%1”）").arg(path));
}
