#pragma once
// A ledger file opened on a connection of its own, beside the data module's:
// a backup being written from a server ledger, or a backup being checked and
// brought up to date before a restore. The account it is opened with is
// made for this one opening and goes with it.
#include "platform/db/ado.h"

#include <QString>
#include <QTemporaryDir>

class LedgerFile {
public:
    // Opens path with the given database password, as the program opens its
    // ledger (every check at opening included). Throws EDatabaseError.
    LedgerFile(const QString& path, const QString& databasePassword);
    TADOConnection& Connection() { return connection_; }

private:
    QTemporaryDir account_;
    TADOConnection connection_;
};

// The database password in a connection's connection string.
QString DatabasePasswordOf(const TADOConnection& connection);
