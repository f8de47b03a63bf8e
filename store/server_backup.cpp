/*
 * Moves a whole ledger between the shared server and a ledger file, with CopyLedger doing the
 * transfer in both directions. The file is opened with the database password found in the server's
 * connection string, and through an account made up for that one opening. The server is opened
 * first if it is closed.
 */
#include "store/server_backup.h"

#include "common/core/errors.h"
#include "platform/db/account_file.h"
#include "platform/db/connection_string.h"
#include "store/delivery.h"
#include "store/file_connection_string.h"
#include "store/ledger_copy.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QUuid>

namespace {

QString DatabasePasswordOf(const TADOConnection& connection) {
    return ConnectionStringItems::Parse(connection.ConnectionString)
        .Value(QStringLiteral("Jet OLEDB:Database Password"));
}

// A ledger file opened on its own, with an account made for this one opening.
class LedgerFile {
public:
    LedgerFile(const QString& path, const QString& databasePassword) {
        if (!account_.isValid()) throw EDatabaseError(QStringLiteral("无法创建临时目录"));
        const QString accountPath = account_.filePath(QStringLiteral("account"));
        const QString user = QStringLiteral("backup");
        const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
        CreateAccountFile(accountPath, user, password);
        // Must come before Open, which checks the file against the declared schema.
        purso::DeclareLedger(connection_);
        connection_.ConnectionString =
            FileLedgerConnectionString({path, accountPath, user, password, databasePassword});
        connection_.Open();
    }
    TADOConnection& Connection() { return connection_; }

private:
    // Members are destroyed in reverse order, so the connection goes before the directory holding
    // its account file is removed; keep account_ declared first.
    QTemporaryDir account_;
    TADOConnection connection_;
};

} // namespace

void CopyServerLedgerTo(TADOConnection& server, const QString& target) {
    if (!server.Connected()) server.Open();
    const QString password = DatabasePasswordOf(server);
    CreateNewLedgerFile(target, password);
    LedgerFile file(target, password);
    CopyLedger(server, file.Connection());
}

void RestoreServerLedgerFrom(TADOConnection& server, const QString& path,
                             const std::function<void()>& beforeCopy) {
    if (!server.Connected()) server.Open();
    LedgerFile file(path, DatabasePasswordOf(server));
    // A file that fails to open has thrown by now, before beforeCopy does its work; an exception
    // from beforeCopy in turn leaves before the copy replaces anything.
    beforeCopy();
    CopyLedger(file.Connection(), server, CopyInto::Replace);
}
