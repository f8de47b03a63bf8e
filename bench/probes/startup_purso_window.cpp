// Purso's start-up as main() runs it, on the program folder given as the
// first argument, ending at the main window's first paint.
#include "app/connect.h"
#include "app/single_instance.h"
#include "first_paint.h"
#include "platform/widgets/application.h"
#include "store/dm.h"
#include "ui/FMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    Application->Title = QStringLiteral("Purso");
    QApplication::setApplicationName(QStringLiteral("Purso"));
    QApplication::setApplicationDisplayName(QStringLiteral("Purso"));

    const auto instanceLock = ClaimProgramFolder(programDir);
    if (!instanceLock) return 1;
    TDM dataModule;
    DM = &dataModule;
    ConnectDB(programDir);

    TMainForm mainForm;
    MainForm = &mainForm;
    FirstPaintExit probe(&mainForm);
    mainForm.show();
    return QApplication::exec();
}
