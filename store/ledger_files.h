#pragma once
// The names of the ledger's files in a program folder, in one place for the
// delivery, the start-up's connection, the backups, the tools and the tests.
#include <QString>

namespace purso {

// Relative to the program folder.
inline QString DataFolderName() {
    return QStringLiteral("Data");
}
inline QString LedgerDatabaseName() {
    return QStringLiteral("Data/db.data");
}
inline QString AccountFileName() {
    return QStringLiteral("Purso.ini");
}
inline QString SettingsFileName() {
    return QStringLiteral("Purso.conf");
}
// The folder of the backups, beside the database file.
inline QString BackupFolderName() {
    return QStringLiteral("Backup");
}

} // namespace purso
