#include "app/ledger_migration.h"

#include "app/connect.h"
#include "store/delivery.h"
#include "store/schema.h"

namespace {

QString WithSlash(const QString& dir) {
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

void OpenFolder(TADOConnection& connection, const QString& dir,
                const ConnectionSettings& settings) {
    purso::DeclareLedger(connection);
    connection.ConnectionString = BuildConnectionString(dir, settings);
    connection.Open();
}

} // namespace

LedgerTotals MigrateProgramFolder(const QString& sourceDir, const QString& targetDir,
                                  const ConnectionSettings& target) {
    const QString from = WithSlash(sourceDir);
    TADOConnection source;
    OpenFolder(source, from, LoadConnectionSettings(from + ConnectionSettingsFileName()));
    return CopyLedgerToNewFolder(source, targetDir, target);
}

LedgerTotals CopyLedgerToNewFolder(TADOConnection& source, const QString& targetDir,
                                   const ConnectionSettings& target) {
    const QString to = WithSlash(targetDir);
    if (target.OnServer())
        DeliverServerLedger(to, target);
    else
        DeliverLedger(to, target);
    try {
        TADOConnection copy;
        OpenFolder(copy, to, target);
        return CopyLedger(source, copy);
    } catch (...) {
        // The copy left the new ledger empty; taken back, the same target
        // can be given again once the cause is mended.
        try {
            WithdrawDeliveredLedger(to, target);
        } catch (const EDatabaseError&) {
            // The failure of the copy is the one to tell.
        }
        throw;
    }
}
