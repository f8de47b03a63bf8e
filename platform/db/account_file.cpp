/*
 * Creates the SQLite file that holds user names with password hashes, and checks a login against
 * it. CreateAccountFile stamps the file with an application id and user version, the same pair
 * CheckAccount expects before it opens the file and looks up the hash. Passwords are hashed before
 * they are stored, and a login is verified against that hash.
 */
#include "platform/db/account_file.h"

#include "common/core/errors.h"
#include "platform/db/file_checks.h"
#include "platform/db/file_identity.h"
#include "platform/db/passwords.h"
#include "platform/db/sqlite_handle.h"

#include <QFileInfo>

namespace {

const ExpectedFile kAccountFile{QStringLiteral("账户文件"), kAccountApplicationId,
                                kAccountUserVersion};

// User names match without regard to case, as the workgroup's do.
const char* const kAccountSchema = "CREATE TABLE Purso_Account("
                                   "UserID TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                                   "PasswordHash TEXT NOT NULL);";

// Returns an empty array for an unknown user and throws on a database error, so the two stay
// distinct. UserID is the primary key, so one step is enough; its NOCASE collation makes "Anna"
// find "ANNA", but SQLite folds ASCII letters only.
QByteArray StoredHash(sqlite3* db, const QString& userId) {
    const QString sql = QStringLiteral("select PasswordHash from Purso_Account where UserID=?1");
    SqliteStatement stmt = PrepareStatement(db, sql);
    const QByteArray user = userId.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, user.constData(), static_cast<int>(user.size()),
                      SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt.get());
    // Copies the text, because SQLite's pointer dies with the statement when this function
    // returns.
    if (rc == SQLITE_ROW)
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    if (rc != SQLITE_DONE) ThrowStatementError(db, sql);
    return {};
}

} // namespace

void CreateAccountFile(const QString& path, const QString& userId, const QString& password) {
    if (QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("账户文件“%1”已存在").arg(path));
    // Hashed before the file is created, so an error thrown here leaves no file behind that would
    // block the next attempt.
    const QByteArray hash = HashPassword(password);
    SqliteDatabase db = CreateSqliteFile(path);
    ExecuteStatements(db.get(), QStringLiteral("PRAGMA journal_mode=DELETE;"
                                               "PRAGMA application_id=%1;PRAGMA user_version=%2;")
                                        .arg(kAccountApplicationId)
                                        .arg(kAccountUserVersion) +
                                    QString::fromUtf8(kAccountSchema));
    const QString sql =
        QStringLiteral("insert into Purso_Account(UserID,PasswordHash) values(?1,?2)");
    // Declared after db, so it is finalized before the connection closes.
    SqliteStatement stmt = PrepareStatement(db.get(), sql);
    const QByteArray user = userId.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, user.constData(), static_cast<int>(user.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, hash.constData(), static_cast<int>(hash.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) ThrowStatementError(db.get(), sql);
}

void CheckAccount(const QString& path, const QString& userId, const QString& password) {
    // The identity check comes first, so a file that fails it is not queried for accounts.
    CheckDatabaseFile(path, kAccountFile);
    SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
    const QByteArray hash = StoredHash(db.get(), userId);
    // One text for an unknown user and a wrong password, so that neither is told apart.
    if (hash.isEmpty() || !VerifyPassword(hash, password, QStringLiteral("账户文件“%1”").arg(path)))
        throw EDatabaseError(QStringLiteral("用户名或密码不正确（账户文件“%1”）").arg(path));
}
