#include "common/core/errors.h"
#include "platform/db/pg_ledger.h"
#include "store/delivery.h"
#include "store/schema.h"

#include <QFileInfo>

void DeliverServerLedger(const QString& programDir, const ConnectionSettings& settings) {
    CheckConnectionSettings(settings);
    const QString dir = programDir.endsWith(u'/') ? programDir : programDir + u'/';
    const QString settingsPath = dir + ConnectionSettingsFileName();
    if (QFileInfo::exists(settingsPath))
        throw EDatabaseError(QStringLiteral("文件“%1”已存在，不会覆盖").arg(settingsPath));
    CreateServerLedger(ServerConnectionString(settings), LedgerServerSchemaSql(),
                       settings.DatabasePassword);
    SaveConnectionSettings(settingsPath, settings);
}
