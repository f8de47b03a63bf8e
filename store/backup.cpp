#include "store/backup.h"

#include "common/core/errors.h"
#include "platform/db/file_lock.h"
#include "platform/db/ledger_maintenance.h"
#include "store/backup_catalog.h"
#include "store/dm.h"
#include "store/server_backup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

[[noreturn]] void Fail(const QString& reason) {
    throw EDatabaseError(QStringLiteral("备份数据库失败：%1").arg(reason));
}

QString BackupFolder(TADOConnection& connection) {
    if (!connection.Connected()) connection.Open();
    QString folder =
        connection.Server() ? BackupFolderOfLedger() : BackupFolderOf(LedgerFilePath(connection));
    if (QFileInfo(folder).isDir()) return folder;
    // A server ledger's program folder may have no Data folder yet.
    if (connection.Server()) QDir().mkpath(QFileInfo(folder).path());
    // Private to its owner, like the ledger it holds copies of.
    // Another backup taken at the same moment may have made it first.
    if (!QDir().mkdir(folder,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        !QFileInfo(folder).isDir())
        Fail(QStringLiteral("无法创建目录“%1”").arg(folder));
    return folder;
}

// The number after "_" in a backup's name of that second; 0 for the plain name or another.
int SuffixOf(const QString& name, const QString& stem) {
    const QString rest = name.mid(stem.size());
    if (!rest.startsWith(u'_') || !rest.endsWith(QStringLiteral(".data"))) return 0;
    return rest.mid(1, rest.size() - 6).toInt();
}

// The moment's name; within one second, a suffix after the highest there, so
// that the names keep telling the order to whoever looks. The first free name
// is taken whatever the folder holds (a backup copied in under that name):
// retention goes by the files' own times, never by the names.
QString FreshName(const QString& folder) {
    const QString stem = QStringLiteral("db-%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QStringList taken =
        QDir(folder).entryList({stem + QStringLiteral("*.data")}, QDir::Files);
    int suffix = -1;
    for (const QString& name : taken)
        suffix = std::max(suffix, SuffixOf(name, stem));
    const auto nameFor = [&](int n) {
        const QString tail = n == 0 ? QString() : QStringLiteral("_%1").arg(n, 2, 10, QChar(u'0'));
        return folder + u'/' + stem + tail + QStringLiteral(".data");
    };
    do
        ++suffix;
    while (QFileInfo::exists(nameFor(suffix)));
    return nameFor(suffix);
}

// A copy that failed half-way may leave its own rollback journal beside it.
void RemovePartial(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// The writer's process number in a partial file's name
// (".NAME.PID.partial", and its journal); 0 for a name without one.
qint64 WriterOf(const QString& name) {
    QString stem = name;
    stem.chop(stem.endsWith(QStringLiteral("-journal")) ? 16 : 8); // ".partial[-journal]"
    return stem.mid(stem.lastIndexOf(u'.') + 1).toLongLong();
}

// What a backup cut short by a kill or a power cut left behind; never a file
// another backup still writes (an older program's, which takes no lock).
void RemoveLeftovers(const QString& folder) {
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral(".*.partial"), QStringLiteral(".*.partial-journal")},
        QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files)
        if (!WriterStillRuns(WriterOf(file.fileName()), file.lastModified()))
            QFile::remove(file.filePath());
}

// The fresh backup always stays, however the other files are named or dated
// (a clock that was ahead, files copied in); of the others the newest by
// modification time fill the rest of the kept number.
void RemoveOldBackups(const QString& folder, const QString& fresh, const QString& spared) {
    QList<BackupFile> others = ListBackupsIn(folder);
    others.removeIf(
        [&](const BackupFile& backup) { return QFileInfo(backup.Path) == QFileInfo(fresh); });
    const QFileInfo sparedFile(spared);
    for (qsizetype i = kKeptBackups - 1; i < others.size(); ++i)
        if (spared.isEmpty() || QFileInfo(others[i].Path) != sparedFile)
            QFile::remove(others[i].Path);
}

} // namespace

void VerifyBackup(const QString& path) {
    const QString problem = IntegrityProblem(path);
    if (problem.isEmpty()) return;
    QFile::remove(path);
    Fail(QStringLiteral("备份文件未通过完整性检查（%1）").arg(problem));
}

QString BackupLedger(const QString& spared) {
    TADOConnection& connection = DM->ADOConnection1;
    const QString folder = BackupFolder(connection);
    // One backup at a time in a folder, whichever process takes it: the
    // name, the copy, its check and the retention.
    std::optional<FolderLock> oneAtATime;
    try {
        oneAtATime.emplace(folder);
    } catch (const EDatabaseError& error) {
        Fail(error.Message());
    }
    RemoveLeftovers(folder);
    QString path = FreshName(folder);
    const QString partial = folder + QStringLiteral("/.%1.%2.partial")
                                         .arg(QFileInfo(path).fileName())
                                         .arg(QCoreApplication::applicationPid());
    try {
        if (connection.Server())
            CopyServerLedgerTo(connection, partial);
        else
            CopyLedgerTo(connection, partial);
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
    RemoveOldBackups(folder, path, spared);
    return path;
}

QString LedgerIntegrityProblem() {
    return OpenLedgerIntegrityProblem(DM->ADOConnection1);
}

QStringList LedgerForeignKeyProblems() {
    return ForeignKeyProblems(DM->ADOConnection1);
}
