#pragma once
// The backup to turn to when the ledger is found damaged.
#include <QString>

// The backup folder beside a database file: Backup/ in its folder.
QString BackupFolderOf(const QString& databasePath);

// The newest backup in that folder by the file's own modification time (a
// name tells when the clock said it was taken, not when it was); empty when
// there is none. Only a copy that passed its integrity check gets a backup's
// name, so any backup found is a verified one.
QString NewestBackup(const QString& databasePath);
