// Starts Purso on a program folder as main does, with every message box
// answered by the scripted host, and ends the message loop as soon as it
// runs. Prints each box's text on a line of its own, then "exit N" with the
// run's code; for suites that start Purso as another user.
//   scripted_start PROGRAM_DIR
#include "app/run.h"
#include "tests/fixtures/scripted_dialogs.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: scripted_start PROGRAM_DIR\n");
        return 2;
    }
    ScriptedDialogs dialogs;
    const int code = RunPurso(app, QString::fromLocal8Bit(argv[1]), [](TMainForm&) {
        QTimer::singleShot(0, [] { QApplication::exit(0); });
    });
    for (const QString& text : dialogs.Texts())
        std::printf("%s\n", text.toUtf8().constData());
    std::printf("exit %d\n", code);
    return 0;
}
