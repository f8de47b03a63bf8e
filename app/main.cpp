// Purso: a household ledger.
#include "app/connect.h"
#include "app/run.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return RunPurso(app, ProgramDirectory());
}
