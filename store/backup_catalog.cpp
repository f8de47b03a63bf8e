/*
 * Finds a ledger's backup folder and lists the backup files in it. The folder comes from a
 * database path or from the connection string of DM->ADOConnection1, and it is scanned afresh at
 * each call, with no list kept between calls. A server ledger has no file to sit beside, so its
 * folder is held in one static string that has to be set before that ledger's backups are listed.
 */
#include "store/backup_catalog.h"

#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "store/dm.h"
#include "store/ledger_files.h"
#include "store/schema.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

QString& ServerBackupFolder() {
    static QString folder;
    return folder;
}

} // namespace

QList<BackupFile> ListBackupsIn(const QString& folder) {
    QList<BackupFile> backups;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("db-*.data")}, QDir::Files);
    for (const QFileInfo& file : files)
        backups.append({file.absoluteFilePath(), file.lastModified(), file.size()});
    // The path breaks ties, so files with equal times keep one fixed order: db-2.data comes before
    // db-1.data. NewestBackup relies on this sort when it takes the first element.
    std::sort(backups.begin(), backups.end(), [](const BackupFile& a, const BackupFile& b) {
        return a.Modified != b.Modified ? a.Modified > b.Modified : a.Path > b.Path;
    });
    return backups;
}

QString BackupFolderOf(const QString& databasePath) {
    return QFileInfo(databasePath).absolutePath() + u'/' + purso::BackupFolderName();
}

QList<BackupFile> ListBackupsOf(const QString& databasePath) {
    return ListBackupsIn(BackupFolderOf(databasePath));
}

QString NewestBackup(const QString& databasePath) {
    const QList<BackupFile> backups = ListBackupsOf(databasePath);
    return backups.isEmpty() ? QString() : backups.first().Path;
}

void SetServerBackupFolder(const QString& folder) {
    ServerBackupFolder() = folder;
}

QString BackupFolderOfLedger() {
    const auto items = ConnectionStringItems::Parse(DM->ADOConnection1.ConnectionString);
    // Any other provider counts as a file ledger, whose Data Source is the path of the database.
    if (items.Value(QStringLiteral("Provider"))
            .compare(ServerProviderName(), Qt::CaseInsensitive) == 0)
        return ServerBackupFolder();
    return BackupFolderOf(items.Value(QStringLiteral("Data Source")));
}

QList<BackupFile> ListBackups() {
    return ListBackupsIn(BackupFolderOfLedger());
}

LedgerSummary SummaryOf(const BackupFile& backup) {
    return ReadLedgerSummary(backup.Path, kLedgerUserVersion);
}
