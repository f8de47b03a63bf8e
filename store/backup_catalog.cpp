#include "store/backup_catalog.h"

#include "platform/db/connection_string.h"
#include "store/dm.h"

#include <QDir>
#include <QFileInfo>

QString BackupFolderOfLedger() {
    const QString ledger = ConnectionStringItems::Parse(DM->ADOConnection1.ConnectionString)
                               .Value(QStringLiteral("Data Source"));
    return QFileInfo(ledger).absolutePath() + QStringLiteral("/Backup");
}

QList<BackupFile> ListBackups() {
    QList<BackupFile> backups;
    const QFileInfoList files =
        QDir(BackupFolderOfLedger())
            .entryInfoList({QStringLiteral("db-*.data")}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files)
        backups.append({file.absoluteFilePath(), file.lastModified(), file.size()});
    return backups;
}
