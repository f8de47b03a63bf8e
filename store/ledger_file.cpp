/*
 * Opens a ledger file on a separate connection, with an account file generated in a temporary
 * directory for that opening. The constructor creates the account, then hands its user, password
 * and path to the connection, so a constructed object is already open.
 */
#include "store/ledger_file.h"

#include "common/core/errors.h"
#include "platform/db/account_file.h"
#include "platform/db/connection_string.h"
#include "store/schema.h"

#include <QUuid>

// Gives the password as a plain value; the constructor below does its own quoting, so callers pass
// it unquoted.
QString DatabasePasswordOf(const TADOConnection& connection) {
    return ConnectionStringItems::Parse(connection.ConnectionString)
        .Value(QStringLiteral("Jet OLEDB:Database Password"));
}

LedgerFile::LedgerFile(const QString& path, const QString& databasePassword) {
    if (!account_.isValid()) throw EDatabaseError(QStringLiteral("无法创建临时目录"));
    const QString accountPath = account_.filePath(QStringLiteral("account"));
    const QString user = QStringLiteral("backup");
    // A fresh random password each time; it needs no storing, since account and connection string
    // are built from it together.
    const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    CreateAccountFile(accountPath, user, password);
    // Set before Open, which is the last step.
    connection_.LedgerSchema = LedgerSchemaSql();
    connection_.ConnectionString =
        QStringLiteral("Provider=%1;Password=%2;User ID=%3;Data Source=%4;"
                       "Jet OLEDB:System database=%5;Jet OLEDB:Database Password=\"%6\"")
            .arg(EmbeddedProviderName(), ConnectionStringValue(password),
                 ConnectionStringValue(user), ConnectionStringValue(path),
                 ConnectionStringValue(accountPath), ConnectionStringQuotedText(databasePassword));
    connection_.Open();
}
