// Posts COUNT entries of one day into the shared ledger that a program
// folder's settings name, through NewDH and SaveSZ as the entry pages do,
// and prints "DH AMOUNT" for each once SaveSZ has returned: a printed line is
// an entry Purso told its user was saved. A failed save (the server gone) is
// printed as "ERR" and tried again after a moment, until it is saved.
//   server_poster PROGRAM_DIR COUNT FIRST_TYPE(0 income, 1 expense) SEED [PAUSE_MS]
// PAUSE_MS between saves keeps a loop going long enough for a test to end
// the server under it.
#include "app/connect.h"
#include "common/core/dates.h"
#include "common/core/errors.h"
#include "store/dm.h"
#include "store/ledger.h"

#include <QCoreApplication>
#include <QDate>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

const QDate kDay(2024, 5, 20);

// Quarters of a yuan add up exactly in doubles: the balance is compared exactly.
TSZItem Entry(int index, int firstType, int seed) {
    TSZItem entry;
    const bool income = (index + firstType) % 2 == 0;
    entry.SZType = income ? QStringLiteral("收入") : QStringLiteral("支出");
    entry.ZTName = QStringLiteral("A");
    entry.SZItem = income ? QStringLiteral("工资") : QStringLiteral("伙食");
    entry.JE = static_cast<double>((index * 7919 + seed * 104729) % 40000) * 0.25;
    entry.Remark = QStringLiteral("第%1笔").arg(index);
    entry.InDate = DateToDateTime(kDay) + 0.5;
    entry.DH = NewDH(income ? QStringLiteral("SR") : QStringLiteral("ZC"), entry.InDate);
    return entry;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: server_poster PROGRAM_DIR COUNT FIRST_TYPE SEED [PAUSE_MS]\n");
        return 2;
    }
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    const int firstType = std::atoi(argv[3]);
    const int seed = std::atoi(argv[4]);
    const int pauseMs = argc == 6 ? std::atoi(argv[5]) : 0;
    TDM dataModule;
    DM = &dataModule;
    try {
        OpenConnection(programDir);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    for (int index = 0; index < count;) {
        try {
            const TSZItem entry = Entry(index, firstType, seed);
            const QString stored = SaveSZ(entry);
            std::printf("%s %.2f\n", qPrintable(stored), entry.JE);
            ++index;
            if (pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
        } catch (const Exception& e) {
            std::printf("ERR\n");
            std::fprintf(stderr, "%s\n", e.what());
            QThread::msleep(100);
        }
        std::fflush(stdout);
    }
    return 0;
}
