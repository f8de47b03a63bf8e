#pragma once
// Undoing a mistaken action: a backup put back in place of the ledger.
#include <QString>

// Puts the ledger in file in place of the open ledger's content
// (DM->ADOConnection1, opened first when closed). file is checked as the
// ledger is at start-up (header, identity, version, the database password)
// and must hold the ledger's own tables and indexes and pass integrity_check.
// The ledger as it was is first backed up (BackupLedger), then the backup's
// pages are copied in through the live connection in one transaction, never
// by copying files. Returns the path of the backup of the ledger as it was.
// A refused file or any failure throws EDatabaseError "恢复备份失败：<reason>"
// and leaves the ledger as it was. A backup taken under an older schema is
// brought up to this version's afterwards (MigrateLedger).
QString RestoreBackup(const QString& file);
