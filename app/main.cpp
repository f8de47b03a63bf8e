// Purso: a household ledger.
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
    ProgramFolder folder;
    try {
        folder = PrepareProgramFolder();
    } catch (const Exception& error) {
        ShowMessage(QStringLiteral("无法建立账本：") + error.Message());
        return 1;
    }
    return RunPurso(app, folder.Path);
}
