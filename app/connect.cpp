#include "app/connect.h"

#include "app/logging.h"
#include "common/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "store/dm.h"

void OpenConnection(const QString& programDir) {
    const ConnectionSettings settings =
        LoadConnectionSettings(programDir + ConnectionSettingsFileName());
    DM->ADOConnection1.Close();
    DM->ADOConnection1.ConnectionString = BuildConnectionString(programDir, settings);
    DM->ADOConnection1.Open();
}

void ShowConnectFailure() {
    // The cause is not shown here: the next database action tries again and
    // its error box tells it.
    ShowMessage(QStringLiteral("数据库连接失败!"));
}

void ConnectDB(const QString& programDir) {
    try {
        OpenConnection(programDir);
    } catch (const std::exception&) {
        qCWarning(purso::lcApp).noquote()
            << "connecting failed:" << FailureText(std::current_exception());
        ShowConnectFailure();
    }
}
