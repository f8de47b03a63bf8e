#pragma once
// The backups beside a ledger: where they live and which there are. Backups
// are told apart by the file's own modification time, never by the name (a
// name tells when the clock said it was taken). Only a copy that passed its
// integrity check ever gets a backup's name, so every one listed is verified.
#include <QDateTime>
#include <QList>
#include <QString>

struct BackupFile {
    QString Path;
    QDateTime Modified;
    qint64 Size = 0;
};

// Backup/ in the folder of the database file.
QString BackupFolderOf(const QString& databasePath);
// Every backup of that database, newest first (by modification time, then by name).
QList<BackupFile> ListBackupsOf(const QString& databasePath);
// The newest of them, or "" when there is none.
QString NewestBackup(const QString& databasePath);

// The same for the ledger DM->ADOConnection1 is set to (it need not be open).
QList<BackupFile> ListBackups();
