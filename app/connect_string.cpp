/*
 * Finds the executable's folder and turns a program folder and its settings into a connection
 * string, for either a server or a file ledger.
 */
#include "app/connect.h"
#include "store/file_connection_string.h"
#include "store/ledger_files.h"

#include <QCoreApplication>

QString ProgramDirectory() {
    return QCoreApplication::applicationDirPath() + u'/';
}

QString BuildConnectionString(const QString& programDir, const ConnectionSettings& settings) {
    if (settings.OnServer()) return ServerConnectionString(settings);
    // Names are appended as they are, so programDir must already end in "/".
    return FileLedgerConnectionString({programDir + purso::LedgerDatabaseName(),
                                       programDir + purso::AccountFileName(), settings.UserID,
                                       settings.Password, settings.DatabasePassword});
}
