// A household never loses an entry Purso said it saved: a child process posts
// entries through SaveSZ and is killed (SIGKILL) at random moments; after
// every kill the file is intact, every entry it reported is stored, and the
// balance agrees with the entries stored.
#include "platform/db/sqlite_handle.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <csignal>

namespace {

constexpr double kOpeningBalance = 1000.25;

int KillCount() {
    bool ok = false;
    const int soak = qEnvironmentVariableIntValue("PURSO_SOAK_KILLS", &ok);
    return ok && soak > 0 ? soak : 50;
}

struct Ledger {
    QString integrity;
    QSet<QString> entries;
    double income = 0;
    double expense = 0;
    double balance = 0;
};

// Read through the test's own read-write connection: its first read rolls
// back what the killed child left half-written, as Purso's next start would.
Ledger ReadLedger(sqlite3* db) {
    Ledger ledger;
    SqliteStatement check = PrepareStatement(db, QStringLiteral("PRAGMA integrity_check"));
    while (sqlite3_step(check.get()) == SQLITE_ROW)
        ledger.integrity += ColumnText(check.get(), 0);
    SqliteStatement rows =
        PrepareStatement(db, QStringLiteral("select DH, SZType, JE from Base_SZ"));
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        ledger.entries.insert(ColumnText(rows.get(), 0));
        const double amount = sqlite3_column_double(rows.get(), 2);
        (ColumnText(rows.get(), 1) == QStringLiteral("支出") ? ledger.expense : ledger.income) +=
            amount;
    }
    SqliteStatement balance = PrepareStatement(db, QStringLiteral("select JE from Base_ZT"));
    if (sqlite3_step(balance.get()) == SQLITE_ROW)
        ledger.balance = sqlite3_column_double(balance.get(), 0);
    return ledger;
}

// Waits until the child has reported `saves` entries (or has died).
void WaitForSaves(QProcess& poster, QByteArray& output, int saves) {
    while (output.count('\n') < saves && poster.state() == QProcess::Running) {
        poster.waitForReadyRead(10000);
        output += poster.readAllStandardOutput();
    }
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void everyReportedEntrySurvivesAKill();
};

void TestCrashSafety::everyReportedEntrySurvivesAKill() {
    LedgerFixture fixture;
    SetYE(kOpeningBalance);
    const QString poster = QCoreApplication::applicationDirPath() + QStringLiteral("/crash_poster");
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed); // to replay a failing run
    std::mt19937 random(seed);
    const int kills = KillCount();
    QSet<QString> reported;
    int killedMidRun = 0;

    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(poster, {fixture.ProgramDir(), QString::number(seed + kill)});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // Some kills land while it connects, most between and inside saves.
        WaitForSaves(child, output, static_cast<int>(random() % 12));
        QThread::usleep(random() % 15000);
        QVERIFY2(child.state() == QProcess::Running,
                 child.readAllStandardError().constData()); // it never stops by itself
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        output += child.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n'))
            if (!line.isEmpty()) reported.insert(QString::fromUtf8(line));
        killedMidRun += output.isEmpty() ? 0 : 1;

        const Ledger ledger = ReadLedger(fixture.Module()->ADOConnection1.Handle());
        const QString where = QStringLiteral("after kill %1 of %2").arg(kill + 1).arg(kills);
        QVERIFY2(ledger.integrity == QStringLiteral("ok"),
                 qPrintable(where + u' ' + ledger.integrity));
        for (const QString& dh : reported)
            QVERIFY2(ledger.entries.contains(dh),
                     qPrintable(where + QStringLiteral(": lost ") + dh));
        QVERIFY2(ledger.balance == kOpeningBalance + ledger.income - ledger.expense,
                 qPrintable(where +
                            QStringLiteral(": balance %1, entries say %2")
                                .arg(ledger.balance, 0, 'f', 2)
                                .arg(kOpeningBalance + ledger.income - ledger.expense, 0, 'f', 2)));
    }
    qInfo("%d kills survived (%d after at least one reported save), %lld entries reported", kills,
          killedMidRun, static_cast<long long>(reported.size()));
    QVERIFY2(!reported.isEmpty(), "the poster never saved anything before it was killed");
}

QTEST_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
