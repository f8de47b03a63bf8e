#include "store/restore.h"

#include "common/core/errors.h"
#include "platform/db/ledger_maintenance.h"
#include "store/backup.h"
#include "store/dm.h"
#include "store/logging.h"
#include "store/migration.h"
#include "store/server_backup.h"

QString RestoreBackup(const QString& file) {
    QString before;
    try {
        TADOConnection& connection = DM->ADOConnection1;
        if (!connection.Connected()) connection.Open();
        const auto backUp = [&] { before = BackupLedger(file); };
        // A server ledger takes the backup's rows; a file ledger its pages.
        if (connection.Server())
            RestoreServerLedgerFrom(connection, file, backUp);
        else
            RestoreLedgerFrom(connection, file, backUp);
        MigrateLedger(); // a backup taken before this version's schema
    } catch (const EDatabaseError& error) {
        qCWarning(purso::lcStore).noquote() << "restoring" << file << "failed:" << error.Message();
        throw EDatabaseError(QStringLiteral("恢复备份失败：%1").arg(error.Message()));
    }
    qCInfo(purso::lcStore).noquote()
        << "restored the ledger from" << file << "; the ledger before it:" << before;
    return before;
}
