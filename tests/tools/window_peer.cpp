// The second window on a shared ledger, in a process of its own: the real
// main window on the program folder, offscreen, driven by the commands of
// tests/fixtures/commanded_window.h read from standard input, one JSON array
// a line; each reply is one JSON object a line on standard output. The clock
// stands at 10:30 on the day given, as the test's own window's does.
//   window_peer PROGRAM_DIR yyyy-MM-dd
#include "common/core/dates.h"
#include "tests/fixtures/commanded_window.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

QStringList Command(const std::string& line) {
    QStringList command;
    for (const auto& part : QJsonDocument::fromJson(QByteArray::fromStdString(line)).array())
        command << part.toString();
    return command;
}

void Reply(const QJsonObject& reply) {
    std::fputs((QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_peer PROGRAM_DIR yyyy-MM-dd\n");
        return 2;
    }
    const QDate day = QDate::fromString(QString::fromLocal8Bit(argv[2]), Qt::ISODate);
    SetClockForTesting([day] { return QDateTime(day, QTime(10, 30)); });
    CommandedWindow window(QString::fromLocal8Bit(argv[1]));
    Reply({{QStringLiteral("ready"), true}});
    for (std::string line; std::getline(std::cin, line) && !line.empty();)
        Reply(window.Run(Command(line)));
    return 0;
}
