/*
 * Finds the latest db-*.data file in the Backup folder beside a database; QDir::Time sorts the
 * newest first, so the first entry is taken.
 */
#include "store/newest_backup.h"

#include <QDir>
#include <QFileInfo>

QString BackupFolderOf(const QString& databasePath) {
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/Backup");
}

QString NewestBackup(const QString& databasePath) {
    const QFileInfoList backups =
        QDir(BackupFolderOf(databasePath))
            .entryInfoList({QStringLiteral("db-*.data")}, QDir::Files, QDir::Time);
    return backups.isEmpty() ? QString() : backups.first().absoluteFilePath();
}
