#include "store/backup_catalog.h"

#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "store/dm.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString& ServerBackupFolder() {
    static QString folder;
    return folder;
}
} // namespace

void SetServerBackupFolder(const QString& folder) {
    ServerBackupFolder() = folder;
}

QString BackupFolderOfLedger() {
    const auto items = ConnectionStringItems::Parse(DM->ADOConnection1.ConnectionString);
    if (items.Value(QStringLiteral("Provider"))
            .compare(ServerProviderName(), Qt::CaseInsensitive) == 0)
        return ServerBackupFolder();
    const QString ledger = items.Value(QStringLiteral("Data Source"));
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
