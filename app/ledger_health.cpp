/*
 * Checks a database file on a worker thread and posts the outcome to the thread that owns
 * receiver_. An empty findings text means a sound ledger and leads to an empty notice, which the
 * posted function takes as its sign to log instead of showing a dialog.
 */
#include "app/ledger_health.h"

#include "app/logging.h"
#include "platform/db/quick_check.h"
#include "platform/widgets/dialogs.h"
#include "store/backup_catalog.h"

#include <QDateTime>
#include <QFileInfo>
#include <utility>

QString DamagedLedgerNotice(const QString& databasePath, const QString& findings) {
    const QString damaged =
        QStringLiteral("账本文件“%1”已损坏（%2）。").arg(databasePath, findings);
    const QString backup = NewestBackup(databasePath);
    if (backup.isEmpty())
        return damaged + QStringLiteral("\n没有备份：文件夹“%1”中没有可用的备份。")
                             .arg(BackupFolderOf(databasePath));
    // The time shown is the backup file's modification time, not one read from its name.
    const QString taken =
        QFileInfo(backup).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return damaged +
           QStringLiteral("\n最新的备份是“%1”（%2），可以用它恢复账本。").arg(backup, taken);
}

LedgerHealthCheck::LedgerHealthCheck(const QString& databasePath) {
    // worker_ then stays without a thread, and destruction has nothing to join.
    if (databasePath.isEmpty()) return;
    worker_ = std::jthread([this, databasePath](std::stop_token stop) {
        const QString findings = QuickCheckFindings(databasePath, std::move(stop));
        if (!findings.isEmpty())
            qCWarning(purso::lcApp).noquote()
                << "the quick check finds" << databasePath << "damaged:" << findings;
        // Built on the worker, so the search for a backup does not hold up the window.
        const QString notice =
            findings.isEmpty() ? QString() : DamagedLedgerNotice(databasePath, findings);
        // Posted to the main thread; dropped when the check goes away first.
        QMetaObject::invokeMethod(
            &receiver_,
            [notice, databasePath] {
                if (notice.isEmpty())
                    qCDebug(purso::lcApp).noquote() << "quick check passed:" << databasePath;
                else
                    ShowMessage(notice);
            },
            Qt::QueuedConnection);
    });
}
