#pragma once
// Undoing a mistaken action: a backup put back in place of the ledger.
#include <QString>

// Puts the ledger in file in place of the open ledger's content
// (DM->ADOConnection1, opened first when closed). Every check and the
// migration of a backup taken under an older schema run on a private copy
// of file before the open ledger changes: file is checked as the ledger is at
// start-up (header, identity, version, the database password, nothing of
// anyone else's), must pass integrity_check, hold the tables and indexes of
// its version (and no later one's), one finite balance row, and entries each
// with a well-formed voucher number of its own. Then the ledger as it was is
// backed up (BackupLedger), and the copy's pages are put in through the live
// connection in one transaction, never by copying files. Returns the path of
// the backup of the ledger as it was. A refused file or any failure throws
// EDatabaseError "恢复备份失败：<reason>" and leaves the ledger as it was.
QString RestoreBackup(const QString& file);
