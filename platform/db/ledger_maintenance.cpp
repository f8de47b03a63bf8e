#include "platform/db/ledger_maintenance.h"

#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "platform/db/database_password.h"
#include "platform/db/file_checks.h"
#include "platform/db/file_identity.h"
#include "platform/db/schema_check.h"
#include "platform/db/sqlite_handle.h"
#include "platform/db/statement_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

sqlite3* OpenLedgerHandle(TADOConnection& connection) {
    if (!connection.Connected()) connection.Open();
    return connection.Handle();
}

// One run of the backup API over the whole of from's main database. The
// destination keeps its own locking and journal, so for the open ledger the
// copy is one write transaction like a save.
void CopyPages(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) throw EDatabaseError(SqliteMessage(to));
    const int step = sqlite3_backup_step(backup, -1);
    // finish leaves the step's failure on the destination's handle.
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) throw EDatabaseError(SqliteMessage(to));
}

// The first problems integrity_check names, without its heading line; empty when it passes.
QString IntegrityProblemOf(sqlite3* db) {
    constexpr int kProblemsTold = 3;
    SqliteStatement check = PrepareStatement(db, QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (lines.size() <= kProblemsTold && sqlite3_step(check.get()) == SQLITE_ROW)
        lines += ColumnText(check.get(), 0).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return SqliteMessage(db);
    if (lines == QStringList{QStringLiteral("ok")}) return {};
    lines.removeAll(QStringLiteral("*** in database main ***"));
    return lines.mid(0, kProblemsTold).join(QStringLiteral("；"));
}

// Every table and index by name, with its kind, its table and its statement.
QMap<QString, QString> SchemaOf(sqlite3* db) {
    const QString sql = QStringLiteral("select name, type || ' ' || tbl_name || ' ' || "
                                       "coalesce(sql, '') from sqlite_master");
    SqliteStatement objects = PrepareStatement(db, sql);
    QMap<QString, QString> schema;
    int step;
    while ((step = sqlite3_step(objects.get())) == SQLITE_ROW)
        schema.insert(ColumnText(objects.get(), 0), ColumnText(objects.get(), 1));
    if (step != SQLITE_DONE) ThrowStatementError(db, sql);
    return schema;
}

// Names of the objects the two schemas do not share as they are.
QStringList SchemaDifferences(const QMap<QString, QString>& ours,
                              const QMap<QString, QString>& theirs) {
    QStringList names = ours.keys() + theirs.keys();
    names.removeDuplicates();
    names.sort();
    QStringList differing;
    for (const QString& name : std::as_const(names))
        if (ours.value(name) != theirs.value(name)) differing << name;
    return differing;
}

int UserVersion(sqlite3* db) {
    SqliteStatement version = PrepareStatement(db, QStringLiteral("PRAGMA user_version"));
    return sqlite3_step(version.get()) == SQLITE_ROW ? sqlite3_column_int(version.get(), 0) : 0;
}

bool SameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

[[noreturn]] void Refuse(const QString& path, const QString& what) {
    throw EDatabaseError(QStringLiteral("备份文件“%1”%2").arg(path, what));
}

// The copy opened read-only and held in one read transaction from its first
// check to the end of the copy, so that what was checked is what is copied.
SqliteDatabase OpenCheckedCopy(TADOConnection& connection, const QString& path) {
    sqlite3* ledger = connection.Handle();
    if (SameFile(path, LedgerFilePath(connection)))
        Refuse(path, QStringLiteral("就是正在使用的账本文件"));
    CheckDatabaseFile(path,
                      {QStringLiteral("备份文件"), kLedgerApplicationId, connection.LedgerVersion});
    // A save cut short in that file: read-only, it could be neither rolled back nor trusted.
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        Refuse(path, QStringLiteral("旁边留有一次中断的保存（“%1”），不能用它恢复").arg(journal));
    SqliteDatabase copy = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
    ExecuteStatements(copy.get(), QStringLiteral("BEGIN"));
    CheckDatabasePassword(copy.get(), path,
                          ConnectionStringItems::Parse(connection.ConnectionString)
                              .Value(QStringLiteral("Jet OLEDB:Database Password")));
    // Nothing of anyone else's, as at every opening; a backup of this version
    // holds exactly what the ledger holds, an older one is brought up to date
    // after the copy.
    try {
        CheckLedgerSchema(copy.get(), connection.LedgerSchema);
    } catch (const EDatabaseError& error) {
        Refuse(path, QStringLiteral("不能使用：%1").arg(error.Message()));
    }
    const QStringList differing = UserVersion(copy.get()) < connection.LedgerVersion
                                      ? QStringList()
                                      : SchemaDifferences(SchemaOf(ledger), SchemaOf(copy.get()));
    if (!differing.isEmpty())
        Refuse(
            path,
            QStringLiteral("的表和索引与账本不同：%1").arg(differing.join(QStringLiteral("、"))));
    const QString problem = IntegrityProblemOf(copy.get());
    if (!problem.isEmpty()) Refuse(path, QStringLiteral("未通过完整性检查（%1）").arg(problem));
    return copy;
}

} // namespace

QString LedgerFilePath(TADOConnection& connection) {
    const char* file = sqlite3_db_filename(OpenLedgerHandle(connection), "main");
    if (file == nullptr || *file == '\0') throw EDatabaseError(QStringLiteral("数据库没有文件"));
    return QString::fromUtf8(file);
}

void CopyLedgerTo(TADOConnection& connection, const QString& target) {
    sqlite3* ledger = OpenLedgerHandle(connection);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EDatabaseError(
            QStringLiteral("无法创建文件“%1”：%2").arg(target, file.errorString()));
    file.close();
    SqliteDatabase copy = OpenSqliteFile(target, SQLITE_OPEN_READWRITE);
    CopyPages(ledger, copy.get());
    if (sqlite3_close(copy.release()) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("无法关闭文件“%1”").arg(target));
}

QString IntegrityProblem(const QString& path) {
    try {
        SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
        return IntegrityProblemOf(db.get());
    } catch (const Exception& error) {
        return error.Message();
    }
}

void RestoreLedgerFrom(TADOConnection& connection, const QString& path,
                       const std::function<void()>& beforeCopy) {
    OpenLedgerHandle(connection);
    const SqliteDatabase copy = OpenCheckedCopy(connection, path);
    beforeCopy();
    // No statement of ours may hold a read of the old pages, and none
    // compiled against them is kept.
    connection.Statements().Clear();
    CopyPages(copy.get(), OpenLedgerHandle(connection));
}

QString OpenLedgerIntegrityProblem(TADOConnection& connection) {
    return IntegrityProblemOf(OpenLedgerHandle(connection));
}

QStringList ForeignKeyProblems(TADOConnection& connection) {
    sqlite3* db = OpenLedgerHandle(connection);
    const QString sql = QStringLiteral("PRAGMA foreign_key_check");
    SqliteStatement check = PrepareStatement(db, sql);
    QStringList rows;
    int step;
    while ((step = sqlite3_step(check.get())) == SQLITE_ROW) {
        QStringList fields;
        for (int i = 0; i < sqlite3_column_count(check.get()); ++i)
            fields << ColumnText(check.get(), i);
        rows << fields.join(u' ');
    }
    if (step != SQLITE_DONE) ThrowStatementError(db, sql);
    return rows;
}
