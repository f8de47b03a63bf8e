// The start-up reference: a bare Qt window of the main window's size.
#include "first_paint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(797, 278);
    FirstPaintExit probe(&window);
    window.show();
    return QApplication::exec();
}
