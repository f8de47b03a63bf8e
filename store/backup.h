#pragma once
// Checked copies of the ledger, taken before the actions that destroy
// history, so that a mistaken click can be undone by copying one back.
#include <QString>

// Backups kept beside the database; older ones are removed.
constexpr int kKeptBackups = 10;

// Writes a consistent snapshot of the open ledger (DM->ADOConnection1, opened
// first when closed) into Backup/ beside the database file, named
// db-yyyyMMdd-HHmmss.data, checks it and keeps the newest kKeptBackups.
// Returns the backup's path. Any failure throws EDatabaseError
// "备份数据库失败：<reason>" and leaves no partial file behind.
QString BackupLedger();

// Runs integrity_check on a backup file; a file that fails it is deleted and
// EDatabaseError "备份数据库失败：..." is thrown.
void VerifyBackup(const QString& path);
