#include "store/backup.h"

#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"
#include "store/dm.h"
#include "store/ledger_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

[[noreturn]] void Fail(const QString& reason) {
    throw EDatabaseError(QStringLiteral("备份数据库失败：%1").arg(reason));
}

QString BackupFolder(sqlite3* db) {
    const char* file = sqlite3_db_filename(db, "main");
    if (file == nullptr || *file == '\0') Fail(QStringLiteral("数据库没有文件"));
    QString folder =
        QFileInfo(QString::fromUtf8(file)).absolutePath() + u'/' + purso::BackupFolderName();
    if (!QDir().mkpath(folder)) Fail(QStringLiteral("无法创建目录“%1”").arg(folder));
    return folder;
}

// Backups within one second get a suffix after the newest one of that second
// (which sorts after the plain name), so the name order stays the age order
// even when older ones of that second were removed.
QString FreshName(const QString& folder) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString plain = QStringLiteral("db-%1.data").arg(stamp);
    const QStringList taken =
        QDir(folder).entryList({QStringLiteral("db-%1*.data").arg(stamp)}, QDir::Files, QDir::Name);
    if (taken.isEmpty()) return folder + u'/' + plain;
    const QString& newest = taken.last();
    const int suffix = newest == plain ? 0 : newest.mid(plain.size() - 4, 2).toInt();
    return folder + QStringLiteral("/db-%1_%2.data").arg(stamp).arg(suffix + 1, 2, 10, QChar(u'0'));
}

// Page by page through SQLite's backup API, in one read transaction of the
// source, so the copy is one consistent state of the ledger.
void CopyDatabase(sqlite3* source, const QString& target) {
    SqliteDatabase copy = OpenSqliteFile(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (backup == nullptr) Fail(SqliteMessage(copy.get()));
    const int stepResult = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepResult != SQLITE_DONE) Fail(QString::fromUtf8(sqlite3_errstr(stepResult)));
    if (sqlite3_close(copy.release()) != SQLITE_OK) Fail(QStringLiteral("无法关闭备份文件"));
}

QString IntegrityProblem(const QString& path) {
    try {
        SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
        SqliteStatement check =
            PrepareStatement(db.get(), QStringLiteral("PRAGMA integrity_check"));
        const int step = sqlite3_step(check.get());
        if (step != SQLITE_ROW) return SqliteMessage(db.get());
        const QString verdict = ColumnText(check.get(), 0);
        return verdict == QStringLiteral("ok") ? QString() : verdict;
    } catch (const Exception& error) {
        return error.Message();
    }
}

// A copy that failed half-way may leave its own rollback journal beside it.
void RemovePartial(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void RemoveOldBackups(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("db-*.data")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + kKeptBackups < names.size(); ++i)
        QFile::remove(folder + u'/' + names[i]);
}

} // namespace

void VerifyBackup(const QString& path) {
    const QString problem = IntegrityProblem(path);
    if (problem.isEmpty()) return;
    QFile::remove(path);
    Fail(QStringLiteral("备份文件未通过完整性检查（%1）").arg(problem));
}

QString BackupLedger() {
    TADOConnection& connection = DM->ADOConnection1;
    if (!connection.Connected()) connection.Open();
    sqlite3* source = connection.Handle();
    const QString folder = BackupFolder(source);
    QString path = FreshName(folder);
    const QString partial = folder + QStringLiteral("/.%1.partial").arg(QFileInfo(path).fileName());
    RemovePartial(partial);
    try {
        CopyDatabase(source, partial);
        VerifyBackup(partial);
    } catch (const EDatabaseError& error) {
        RemovePartial(partial);
        const QString prefix = QStringLiteral("备份数据库失败：");
        throw error.Message().startsWith(prefix) ? error : EDatabaseError(prefix + error.Message());
    }
    // Only a checked copy ever gets a backup's name.
    if (!QFile::rename(partial, path)) {
        RemovePartial(partial);
        Fail(QStringLiteral("无法写入文件“%1”").arg(path));
    }
    RemoveOldBackups(folder);
    return path;
}
