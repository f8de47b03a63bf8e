// Backup and restore, by the store's own BackupLedger and RestoreBackup.
#include "store/backup.h"
#include "store/restore.h"
#include "tools/purso-cli.h"

#include <QFileInfo>

// --help returns before the session is made, so it needs neither the lock nor a ledger.
int RunBackup(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(QStringLiteral("purso-cli backup"),
                         QStringLiteral("把账本备份到数据文件夹的 Backup/ 中，并检查备份是否完好；"
                                        "只保留最近的 10 份。Purso 窗口开着时也可以备份。"),
                         QStringLiteral("  purso-cli backup\n"
                                        "  # 每天 3 点备份（crontab -e）：\n"
                                        "  0 3 * * * purso-cli backup"));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    // Read access is enough here: with the folder's lock held by another instance, the session
    // opens beside it instead of throwing.
    const LedgerSession session(programDir, LedgerAccess::Read);
    PrintOut(QStringLiteral("已备份账本到“%1”。").arg(BackupLedger()));
    return kExitDone;
}

int RunRestore(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli restore 备份文件"),
        QStringLiteral("用备份文件恢复账本，与数据管理的“恢复备份”相同：先检查备份文件，并把当前"
                       "账本另行备份。恢复时 Purso 窗口须已关闭。"),
        QStringLiteral(
            "  purso-cli restore ~/.local/share/Purso/Data/Backup/db-20240301-030000.data"));
    parser.AddPositional(QStringLiteral("备份文件"), QStringLiteral("要恢复的备份文件。"));
    if (!parser.Parse(arguments)) return kExitDone;
    // Positionals(1) throws unless there is exactly one argument, so constFirst has an element. A
    // relative name is resolved against the current folder: "a.data" in /tmp becomes
    // "/tmp/a.data".
    const QString backup = QFileInfo(parser.Positionals(1).constFirst()).absoluteFilePath();
    // Write access stops the command here, before RestoreBackup, when another instance holds the
    // lock.
    const LedgerSession session(programDir, LedgerAccess::Write);
    const QString before = RestoreBackup(backup);
    PrintOut(
        QStringLiteral("已用备份“%1”恢复账本。恢复前的账本已备份为“%2”。").arg(backup, before));
    return kExitDone;
}
