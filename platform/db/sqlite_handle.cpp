/*
 * Opens SQLite files, compiles and runs statements on them, and turns SQLite's failures into
 * EDatabaseError with a Chinese reason in front where one is known. A new file is first made
 * private and then goes through the same opening as an existing one, so both get the same settings
 * and functions. SqliteMessage reads the last error kept in the handle, so it has to be called
 * before anything else is run on that handle.
 */
#include "platform/db/sqlite_handle.h"

#include "common/core/errors.h"
#include "platform/db/logging.h"
#include "platform/db/private_files.h"
#include "platform/db/sqlite_functions.h"

SqliteDatabase OpenSqliteFile(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // Owned before rc is looked at: SQLite usually hands back a handle even when opening fails,
    // and it must be closed when the throw below leaves.
    SqliteDatabase db(raw);
    if (rc != SQLITE_OK) {
        // A null handle means SQLite could not allocate one, so only the general text of rc is
        // left to show.
        const QString reason = db ? SqliteMessage(db.get()) : QString::fromUtf8(sqlite3_errstr(rc));
        qCWarning(purso::lcDb).noquote() << "cannot open" << path << "-" << reason;
        throw EDatabaseError(QStringLiteral("无法打开文件“%1”：%2").arg(path, reason));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Before anything reads the schema: a file's own definitions may call only
    // the engine's harmless functions, and no statement may write the schema
    // or the pages behind the engine's back.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    AddDecimalTotal(db.get());
    AddSpacedCharacters(db.get());
    return db;
}

SqliteDatabase CreateSqliteFile(const QString& path) {
    CreatePrivateFile(path);
    // Without SQLITE_OPEN_CREATE SQLite can only open the file just made, never make one itself
    // with wider permissions.
    return OpenSqliteFile(path, SQLITE_OPEN_READWRITE);
}

namespace {

// What the user is told first, in the interface's language; SQLite's own text
// follows for whoever has to find the cause.
QString ReasonInChinese(int primaryCode) {
    switch (primaryCode) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满");
    case SQLITE_IOERR:
        return QStringLiteral("读写磁盘出错");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被占用");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件只读，不能写入");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据不符合表的约束");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问权限");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    default:
        return {};
    }
}

} // namespace

QString SqliteMessage(sqlite3* db) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // Extended codes are on, and their low byte is the primary code: SQLITE_IOERR_READ is 266, and
    // 266 & 0xff is 10, SQLITE_IOERR.
    const QString reason = ReasonInChinese(sqlite3_errcode(db) & 0xff);
    return reason.isEmpty() ? message
                            : reason + QStringLiteral("（") + message + QStringLiteral("）");
}

void ThrowStatementError(sqlite3* db, const QString& sql) {
    // The statement as written holds markers, never the values bound to them.
    qCWarning(purso::lcDb).noquote() << "statement failed:" << SqliteMessage(db) << "-" << sql;
    throw EDatabaseError(
        QStringLiteral("SQL 语句执行失败：%1\n语句：%2").arg(SqliteMessage(db), sql));
}

SqliteStatement PrepareStatement(sqlite3* db, const QString& sql, const QString& shown,
                                 unsigned int flags) {
    const QString& text = shown.isEmpty() ? sql : shown;
    // Kept in a variable because tail points into these bytes and is read after the compilation.
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), flags, &raw,
                           &tail) != SQLITE_OK)
        ThrowStatementError(db, text);
    SqliteStatement stmt(raw);
    // White space after the semicolon passes, but a comment there counts as further text and is
    // refused.
    if (tail && !QByteArray(tail).trimmed().isEmpty())
        throw EDatabaseError(
            QStringLiteral("SQL 语句执行失败：一次只能执行一条语句\n语句：%1").arg(text));
    // SQLite reports success without a statement when the text is empty or only a comment.
    if (!stmt)
        throw EDatabaseError(QStringLiteral("SQL 语句执行失败：语句为空\n语句：%1").arg(text));
    return stmt;
}

void ExecuteStatements(sqlite3* db, const QString& sql) {
    // Stops at the first statement that fails; those before it keep their effect unless a
    // surrounding transaction is rolled back.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ThrowStatementError(db, sql);
}

QString ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The length is asked for after the text, since fetching the text may convert the value and so
    // change its byte count.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}
