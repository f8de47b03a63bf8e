#include "app/connect.h"

#include "app/logging.h"
#include "common/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "store/backup_catalog.h"
#include "store/dm.h"
#include "store/migration.h"

// The settings file is read again at every opening, so a file that was missing
// or wrong at the start works at the next database action once it is put right.
void OpenConnection(const QString& programDir) {
    TADOConnection& connection = DM->ADOConnection1;
    connection.Close();
    connection.BeforeConnect = [&connection, programDir] {
        const ConnectionSettings settings =
            LoadConnectionSettings(programDir + ConnectionSettingsFileName());
        // A server ledger's backups are files in the program folder.
        if (settings.OnServer()) SetServerBackupFolder(programDir + QStringLiteral("Data/Backup"));
        connection.ConnectionString = BuildConnectionString(programDir, settings);
    };
    // At every opening, the lazy ones of a later action too: an older ledger
    // is never used unmigrated.
    connection.AfterConnect = [] { MigrateLedger(); };
    connection.Open();
}

void ShowConnectFailure(const QString& programDir, const std::exception_ptr& failure) {
    // For a file ledger the cause is not shown here: the next database action
    // tries again and its error box tells it. A server's failure names the
    // server and its reason (never a password) below the notice, since the
    // user may have to ask whoever keeps the server.
    const QString notice = QStringLiteral("数据库连接失败!");
    ShowMessage(LedgerOnServer(programDir) ? notice + u'\n' + FailureText(failure) : notice);
}

QString ReadOnlyNotice() {
    return DM->ADOConnection1.Server() ? QStringLiteral("账本只读，只能查看，不能保存。")
                                       : QStringLiteral("账本文件只读，只能查看，不能保存。");
}

void ShowIfReadOnly() {
    if (DM->ADOConnection1.ReadOnly()) ShowMessage(ReadOnlyNotice());
}

void ConnectDB(const QString& programDir) {
    try {
        OpenConnection(programDir);
    } catch (const std::exception&) {
        qCWarning(purso::lcApp).noquote()
            << "connecting failed:" << FailureText(std::current_exception());
        ShowConnectFailure(programDir, std::current_exception());
        return;
    }
    ShowIfReadOnly();
}

bool LedgerOnServer(const QString& programDir) {
    try {
        return LoadConnectionSettings(programDir + ConnectionSettingsFileName()).OnServer();
    } catch (const std::exception&) {
        return false; // told when the connection opens
    }
}
