#include "store/restore.h"

#include "common/core/errors.h"
#include "platform/db/ledger_maintenance.h"
#include "store/backup.h"
#include "store/dm.h"
#include "store/logging.h"
#include "store/migration.h"

QString RestoreBackup(const QString& file) {
    QString before;
    try {
        RestoreLedgerFrom(DM->ADOConnection1, file, [&] { before = BackupLedger(file); });
        MigrateLedger(); // a backup taken before this version's schema
    } catch (const EDatabaseError& error) {
        qCWarning(purso::lcStore).noquote() << "restoring" << file << "failed:" << error.Message();
        throw EDatabaseError(QStringLiteral("恢复备份失败：%1").arg(error.Message()));
    }
    qCInfo(purso::lcStore).noquote()
        << "restored the ledger from" << file << "; the ledger before it:" << before;
    return before;
}
