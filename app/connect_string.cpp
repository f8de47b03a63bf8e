#include "app/connect.h"
#include "app/resources.h"
#include "store/ledger_files.h"

#include <QCoreApplication>

QString ProgramDirectory() {
    return QCoreApplication::applicationDirPath() + u'/';
}

// One multi-argument fill, so that a "%" inside a path or password is never
// taken for a place of a later argument.
QString BuildConnectionString(const QString& programDir, const ConnectionSettings& settings) {
    const QString databasePath = programDir + purso::LedgerDatabaseName();
    const QString accountPath = programDir + purso::AccountFileName();
    return SConnectionStringTemplate.arg(settings.Password, settings.UserID, databasePath,
                                         accountPath, settings.DatabasePassword);
}
