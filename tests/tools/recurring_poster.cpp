// Posts the recurring entries due up to a day in the ledger of a program
// folder, as the due dialog's "记账" does: reads the due ones and prints
// "due N", then, with --wait, waits for a line on its input before posting,
// so that a test can have two of them read the same due days before either
// posts; prints "posted N already M" once the posting has returned.
// With KILL_AT_WRITE it kills itself in place of that write (1-based) to the
// database file, counted from the posting's start: a kill inside its commit.
//   recurring_poster PROGRAM_DIR yyyy-MM-dd [--wait] [KILL_AT_WRITE]
#include "app/connect.h"
#include "common/core/errors.h"
#include "store/dm.h"
#include "store/recurring.h"
#include "tests/fixtures/faulty_vfs.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: recurring_poster PROGRAM_DIR yyyy-MM-dd [--wait] [KILL_AT_WRITE]\n");
        return 2;
    }
    const QDate day = QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate);
    bool wait = false;
    int killAtWrite = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wait") == 0)
            wait = true;
        else
            killAtWrite = std::atoi(argv[i]);
    }
    if (killAtWrite > 0) FaultyVfs::Install();
    TDM dataModule;
    DM = &dataModule;
    try {
        OpenConnection(QString::fromLocal8Bit(argv[1]));
        const QList<purso::DueOccurrence> due = purso::DueOccurrences(day);
        std::printf("due %lld\n", static_cast<long long>(due.size()));
        std::fflush(stdout);
        if (wait) {
            char line[16];
            if (!std::fgets(line, sizeof line, stdin)) return 1;
        }
        if (killAtWrite > 0) FaultyVfs::KillAtDatabaseWrite(killAtWrite);
        const purso::PostingOutcome outcome = purso::PostOccurrences(due);
        std::printf("posted %lld already %d\n", static_cast<long long>(outcome.Posted.size()),
                    outcome.AlreadyRecorded);
        return 0;
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
