#include "store/file_connection_string.h"

#include "platform/db/connection_string.h"

const QString SConnectionStringTemplate =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=%1;User ID=%2;Data Source=%3;"
                   "Persist Security Info=False;Jet OLEDB:System database=%4;"
                   "Jet OLEDB:Database Password =\"%5\"");

// One multi-argument fill, so that a "%" inside a path or password is never
// taken for a place of a later argument.
QString FileLedgerConnectionString(const FileLedgerLogin& login) {
    return SConnectionStringTemplate.arg(
        ConnectionStringValue(login.Password), ConnectionStringValue(login.UserID),
        ConnectionStringValue(login.DatabasePath), ConnectionStringValue(login.AccountPath),
        ConnectionStringQuotedText(login.DatabasePassword));
}
