#include "app/connect.h"
#include "app/resources.h"
#include "platform/db/connection_string.h"
#include "store/ledger_files.h"

#include <QCoreApplication>

QString ProgramDirectory() {
    return QCoreApplication::applicationDirPath() + u'/';
}

// Every value is written by the connection-string rules, so a password or a
// folder with ";", '"' or blanks at its ends reads back whole and can never
// add an item of its own. One multi-argument fill, so that a "%" inside a path
// or password is never taken for a place of a later argument.
QString BuildConnectionString(const QString& programDir, const ConnectionSettings& settings) {
    if (settings.OnServer()) return ServerConnectionString(settings);
    const QString databasePath = programDir + purso::LedgerDatabaseName();
    const QString accountPath = programDir + purso::AccountFileName();
    return SConnectionStringTemplate.arg(
        ConnectionStringValue(settings.Password), ConnectionStringValue(settings.UserID),
        ConnectionStringValue(databasePath), ConnectionStringValue(accountPath),
        ConnectionStringQuotedText(settings.DatabasePassword));
}
