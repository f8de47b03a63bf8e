#include "store/server_backup.h"

#include "store/delivery.h"
#include "store/ledger_copy.h"
#include "store/ledger_file.h"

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
    beforeCopy();
    CopyLedger(file.Connection(), server, CopyInto::Replace);
}
