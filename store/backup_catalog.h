#pragma once
// The backups beside the open ledger, as the data page lists them.
#include <QDateTime>
#include <QList>
#include <QString>

struct BackupFile {
    QString Path;
    QDateTime Modified;
    qint64 Size = 0;
};

// The backup folder of the ledger DM->ADOConnection1 is set to: Backup beside
// the ledger file, or for a ledger on the server the folder set below.
QString BackupFolderOfLedger();
// Where the backups of a server ledger go: the program folder's Data/Backup,
// set when the connection is set up.
void SetServerBackupFolder(const QString& folder);
// Every backup there, newest first by the file's own modification time.
QList<BackupFile> ListBackups();
