#pragma once
// Checked copies of the ledger, taken before the actions that destroy
// history and before a restore, so that a mistaken click can be undone.
#include <QString>
#include <QStringList>

// Backups kept beside the database; older ones are removed.
constexpr int kKeptBackups = 10;

// Writes a consistent snapshot of the open ledger (DM->ADOConnection1, opened
// first when closed) into Backup/ beside the database file, named
// db-yyyyMMdd-HHmmss.data (with a suffix when that name is taken), readable by
// its owner only, and checks it. Of the other backups, the newest by their
// files' modification times are kept up to kKeptBackups in all, and spared
// (a backup being restored) is never removed. Returns the backup's path. Any
// failure throws EDatabaseError "备份数据库失败：<reason>" and leaves no
// partial file behind; what an interrupted backup left is removed.
QString BackupLedger(const QString& spared = {});

// Runs integrity_check on a backup file; a file that fails it is deleted and
// EDatabaseError "备份数据库失败：..." is thrown.
void VerifyBackup(const QString& path);

// What the engine's checks find in the open ledger file (DM->ADOConnection1),
// for the checks of a program folder: its integrity ("" when sound) and the
// rows whose foreign keys point nowhere.
QString LedgerIntegrityProblem();
QStringList LedgerForeignKeyProblems();
