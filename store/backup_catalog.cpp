#include "store/backup_catalog.h"

#include "platform/db/connection_string.h"
#include "store/dm.h"
#include "store/ledger_files.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString BackupFolderOf(const QString& databasePath) {
    return QFileInfo(databasePath).absolutePath() + u'/' + purso::BackupFolderName();
}

QList<BackupFile> ListBackupsOf(const QString& databasePath) {
    QList<BackupFile> backups;
    const QFileInfoList files = QDir(BackupFolderOf(databasePath))
                                    .entryInfoList({QStringLiteral("db-*.data")}, QDir::Files);
    for (const QFileInfo& file : files)
        backups.append({file.absoluteFilePath(), file.lastModified(), file.size()});
    std::sort(backups.begin(), backups.end(), [](const BackupFile& a, const BackupFile& b) {
        return a.Modified != b.Modified ? a.Modified > b.Modified : a.Path > b.Path;
    });
    return backups;
}

QString NewestBackup(const QString& databasePath) {
    const QList<BackupFile> backups = ListBackupsOf(databasePath);
    return backups.isEmpty() ? QString() : backups.first().Path;
}

QList<BackupFile> ListBackups() {
    return ListBackupsOf(ConnectionStringItems::Parse(DM->ADOConnection1.ConnectionString)
                             .Value(QStringLiteral("Data Source")));
}
