#include "app/run.h"

#include "app/background_connection.h"
#include "app/connect.h"
#include "app/instance_channel.h"
#include "app/ledger_health.h"
#include "app/logging.h"
#include "app/program_folder.h"
#include "app/single_instance.h"
#include "app/translations.h"
#include "platform/db/quick_check.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "store/dm.h"
#include "ui/FMain.h"
#include "ui/window_settings.h"

#include <QApplication>
#include <memory>

int RunPurso(QApplication& app, const QString& programDir,
             const std::function<void(TMainForm&)>& beforeLoop) {
    Application->Title = QStringLiteral("Purso");
    // The class of the window (X11, with StartupWMClass) and its app id
    // (Wayland) both lead a dock to the menu entry.
    QApplication::setApplicationName(QStringLiteral("Purso"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.purso.Purso"));
    InstallChineseTranslations(app);

    // Before the data module: a second Purso must not touch the database at all.
    qCDebug(purso::lcApp).noquote() << "starting on the program folder" << programDir;
    const QString unsafe = UnsafeProgramFolder(programDir);
    if (!unsafe.isEmpty()) {
        ShowMessage(unsafe);
        return 1;
    }
    // A ledger on the shared server is meant for several windows at once.
    const bool shared = LedgerOnServer(programDir);
    FolderClaim claim;
    if (!shared) {
        claim = ClaimOrBringForward(programDir);
        if (claim.HandedOver) {
            qCInfo(purso::lcApp).noquote()
                << "the Purso running on" << programDir << "brought its window forward";
            return 0;
        }
        if (!claim.Lock) {
            qCInfo(purso::lcApp).noquote() << "another Purso runs on" << programDir << "- ending";
            return 1;
        }
    }

    // The windows remember their places for this program folder.
    SetWindowSettingsFolder(programDir);
    TDM dataModule;
    DM = &dataModule;
    BackgroundConnection connection(programDir);
    TMainForm mainForm([&connection] { connection.Await(); });
    MainForm = &mainForm;
    // A second start on the folder brings this window forward.
    const auto channel = shared ? nullptr
                                : std::make_unique<InstanceChannel>(
                                      programDir, [&mainForm] { BringWindowForward(mainForm); });
    if (beforeLoop) beforeLoop(mainForm);
    mainForm.show();
    const LedgerHealthCheck healthCheck(DatabaseFilePath(dataModule.ADOConnection1));
    const int code = QApplication::exec();
    MainForm = nullptr;
    DM = nullptr;
    return code;
}
