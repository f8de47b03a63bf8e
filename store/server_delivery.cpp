/*
 * Sets up a server ledger together with the settings file that points a program directory at it,
 * and takes both away again.
 */
#include "common/core/errors.h"
#include "platform/db/pg_ledger.h"
#include "store/delivery.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void DeliverServerLedger(const QString& programDir, const ConnectionSettings& settings) {
    CheckConnectionSettings(settings);
    const QString dir = programDir.endsWith(u'/') ? programDir : programDir + u'/';
    const QString settingsPath = dir + ConnectionSettingsFileName();
    // Checked before the server is touched, so a refusal leaves no new ledger behind.
    if (QFileInfo::exists(settingsPath))
        throw EDatabaseError(QStringLiteral("文件“%1”已存在，不会覆盖").arg(settingsPath));
    if (!QDir().mkpath(dir)) throw EDatabaseError(QStringLiteral("无法创建目录“%1”").arg(dir));
    CreateServerLedger(ServerConnectionString(settings), LedgerServerSchemaSql(),
                       kLedgerUserVersion, settings.DatabasePassword);
    // Saved last: if creating the ledger throws, no settings file names a ledger that was not
    // made.
    SaveConnectionSettings(settingsPath, settings);
}

void WithdrawServerLedger(const QString& programDir, const ConnectionSettings& settings) {
    // Dropped first, so a failure here keeps the settings file.
    DropServerLedger(ServerConnectionString(settings), LedgerServerSchemaSql());
    const QString dir = programDir.endsWith(u'/') ? programDir : programDir + u'/';
    QFile::remove(dir + ConnectionSettingsFileName());
}
