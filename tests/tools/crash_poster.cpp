// Posts entries into the ledger of a program folder through SaveSZ, one after
// another until it is killed, and prints each voucher number once its save
// has returned: a printed number is one that Purso told its user was saved.
// With KILL_AT_WRITE it kills itself in place of that write (1-based) to the
// database file, counted from its first save: a kill at a known point of a
// commit.
//   crash_poster PROGRAM_DIR SEED [KILL_AT_WRITE]
#include "app/connect.h"
#include "common/core/dates.h"
#include "store/connection_settings.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "tests/fixtures/faulty_vfs.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Amounts in quarters of a yuan add up exactly in doubles, so the balance
// check can ask for equality instead of a tolerance.
TSZItem RandomEntry(std::mt19937& random) {
    TSZItem entry;
    const bool income = random() % 2 == 0;
    entry.SZType = income ? QStringLiteral("收入") : QStringLiteral("支出");
    entry.ZTName = QStringLiteral("A");
    entry.SZItem = income ? QStringLiteral("工资") : QStringLiteral("伙食");
    entry.JE = static_cast<double>(random() % 400000) * 0.25;
    entry.Remark = QStringLiteral("第%1笔\n备注").arg(random() % 100000);
    // Spread over twenty years, so that no day runs out of voucher numbers.
    for (;;) {
        entry.InDate =
            DateToDateTime(QDate(2000, 1, 1).addDays(static_cast<qint64>(random() % 7300)));
        entry.DH = NewDH(income ? QStringLiteral("SR") : QStringLiteral("ZC"), entry.InDate);
        if (!entry.DH.isEmpty()) return entry;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: crash_poster PROGRAM_DIR SEED [KILL_AT_WRITE]\n");
        return 2;
    }
    const int killAtWrite = argc == 4 ? std::atoi(argv[3]) : 0;
    if (killAtWrite > 0) FaultyVfs::Install();
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::strtoul(argv[2], nullptr, 10)));
    TDM dataModule;
    DM = &dataModule;
    try {
        const ConnectionSettings settings =
            LoadConnectionSettings(programDir + ConnectionSettingsFileName());
        dataModule.ADOConnection1.ConnectionString = BuildConnectionString(programDir, settings);
        dataModule.ADOConnection1.Open();
        if (killAtWrite > 0) FaultyVfs::KillAtDatabaseWrite(killAtWrite);
        for (;;) {
            const TSZItem entry = RandomEntry(random);
            SaveSZ(entry);
            const QByteArray line = entry.DH.toUtf8() + '\n';
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
