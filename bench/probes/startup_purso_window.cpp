// Purso's start-up as main() runs it, on the program folder given as the
// first argument, ending at the main window's first paint.
#include "app/run.h"
#include "first_paint.h"
#include "ui/FMain.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    std::unique_ptr<FirstPaintExit> probe;
    return RunPurso(app, QString::fromLocal8Bit(argv[1]), [&probe](TMainForm& window) {
        probe = std::make_unique<FirstPaintExit>(&window);
    });
}
