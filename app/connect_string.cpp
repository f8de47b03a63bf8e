#include "app/connect.h"
#include "app/resources.h"

#include <QCoreApplication>

QString ProgramDirectory() {
    return QCoreApplication::applicationDirPath() + u'/';
}

// One multi-argument fill, so that a "%" inside a path or password is never
// taken for a place of a later argument.
QString BuildConnectionString(const QString& programDir, const ConnectionSettings& settings) {
    const QString databasePath = programDir + QStringLiteral("Data/db.data");
    const QString accountPath = programDir + QStringLiteral("Purso.ini");
    return SConnectionStringTemplate.arg(settings.Password, settings.UserID, databasePath,
                                         accountPath, settings.DatabasePassword);
}
