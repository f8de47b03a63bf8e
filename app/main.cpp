// Purso: a household ledger. Start-up: the application, the data module, the
// connection, the main window, the message loop.
#include "app/connect.h"
#include "app/single_instance.h"
#include "platform/widgets/application.h"
#include "store/dm.h"
#include "ui/FMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Application->Title = QStringLiteral("Purso");
    QApplication::setApplicationName(QStringLiteral("Purso"));
    QApplication::setApplicationDisplayName(QStringLiteral("Purso"));

    // Before the data module: a second Purso must not touch the database at all.
    const auto instanceLock = ClaimProgramFolder(ProgramDirectory());
    if (!instanceLock) return 1;

    TDM dataModule;
    DM = &dataModule;
    ConnectDB();

    TMainForm mainForm;
    MainForm = &mainForm;
    mainForm.show();
    const int code = QApplication::exec();
    MainForm = nullptr;
    DM = nullptr;
    return code;
}
