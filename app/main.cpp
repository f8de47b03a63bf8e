// Purso: a household ledger.
#include "app/connect.h"
#include "app/program_folder.h"
#include "app/run.h"
#include "common/core/errors.h"
#include "platform/widgets/dialogs.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Purso %s\n", PURSO_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    // Told as it is, before anything is delivered into a folder a co-user steers.
    const QString unsafe = UnsafeProgramFolder(ChooseProgramFolder(ProgramDirectory()).Path);
    if (!unsafe.isEmpty()) {
        ShowMessage(unsafe);
        return 1;
    }
    ProgramFolder folder;
    try {
        folder = PrepareProgramFolder();
    } catch (const Exception& error) {
        ShowMessage(QStringLiteral("无法建立账本：") + error.Message());
        return 1;
    }
    return RunPurso(app, folder.Path);
}
