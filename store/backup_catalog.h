#pragma once
// The backups beside a ledger: where they live and which there are. Backups
// are told apart by the file's own modification time, never by the name (a
// name tells when the clock said it was taken). Only a copy that passed its
// integrity check ever gets a backup's name, so every one listed is verified.
#include "platform/db/ledger_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct BackupFile {
    QString Path;
    QDateTime Modified;
    qint64 Size = 0;
};

// What the backup holds at a glance (its entries and balance), read without
// the connection; throws EDatabaseError when it is no ledger of ours.
LedgerSummary SummaryOf(const BackupFile& backup);

// Every backup in a backup folder, newest first (by modification time, then by name).
QList<BackupFile> ListBackupsIn(const QString& folder);
// Backup/ in the folder of the database file.
QString BackupFolderOf(const QString& databasePath);
// Every backup of that database, newest first.
QList<BackupFile> ListBackupsOf(const QString& databasePath);
// The newest of them, or "" when there is none.
QString NewestBackup(const QString& databasePath);

// The backup folder of the ledger DM->ADOConnection1 is set to (it need not
// be open): Backup beside the ledger file, or for a ledger on the server the
// folder set below.
QString BackupFolderOfLedger();
// Where the backups of a server ledger go: the program folder's Data/Backup,
// set when the connection is set up.
void SetServerBackupFolder(const QString& folder);
// Every backup of that ledger, newest first.
QList<BackupFile> ListBackups();
