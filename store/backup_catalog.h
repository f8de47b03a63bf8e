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

// The backup folder of the ledger DM->ADOConnection1 is set to.
QString BackupFolderOfLedger();
// Every backup there, newest first by the file's own modification time.
QList<BackupFile> ListBackups();
