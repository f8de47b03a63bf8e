// A posting of recurring entries is all or nothing: a poster killed
// (SIGKILL) at each write of its commit in turn leaves, once the ledger is
// opened again, either every due day posted once with its record and the
// balance moved, or none of them, still due; the run that is not killed
// posts them, and a further one finds nothing left.
#include "store/ledger.h"
#include "store/recurring.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/recurring_templates.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

namespace {

const QDate kToday(2026, 3, 10);
constexpr double kOpening = 500;

struct Run {
    bool killed = false;
    QString output;
};

Run Post(const LedgerFixture& ledger, int killAtWrite) {
    QProcess poster;
    poster.start(QCoreApplication::applicationDirPath() + QStringLiteral("/recurring_poster"),
                 {ledger.ProgramDir(), kToday.toString(Qt::ISODate), QString::number(killAtWrite)});
    poster.waitForFinished(60000);
    return {poster.exitStatus() == QProcess::CrashExit,
            QString::fromUtf8(poster.readAllStandardOutput() + poster.readAllStandardError())};
}

} // namespace

class TestRecurringCrash : public QObject {
    Q_OBJECT

private slots:
    void aKilledPostingIsAllOrNothing();
};

void TestRecurringCrash::aKilledPostingIsAllOrNothing() {
    LedgerFixture ledger;
    SetYE(kOpening);
    AddRentAndSalary(kToday.addDays(-100));
    const qsizetype due = purso::DueOccurrences(kToday).size();
    QCOMPARE(due, 18);
    const double posted = kOpening - 4 * 3200.5 + 14 * 250.25;
    DM->ADOConnection1.Close();

    int kills = 0;
    for (int write = 1;; ++write) {
        const Run run = Post(ledger, write);
        DM->ADOConnection1.Open(); // as Purso's next start: a hot journal is rolled back
        const QString where = QStringLiteral("kill at write %1: %2").arg(write).arg(run.output);
        const qsizetype entries =
            ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong();
        const qsizetype records =
            ledger.Scalar(QStringLiteral("select count(*) from Base_Occurrence")).toLongLong();
        QVERIFY2(ledger.Scalar(QStringLiteral("PRAGMA integrity_check")).toString() ==
                     QStringLiteral("ok"),
                 qPrintable(where));
        QVERIFY2(
            (entries == 0 && records == 0) || (entries == due && records == due),
            qPrintable(where + QStringLiteral(" entries %1 records %2").arg(entries).arg(records)));
        QCOMPARE(GetYE(), entries == 0 ? kOpening : posted);
        QCOMPARE(purso::DueOccurrences(kToday).size(), entries == 0 ? due : 0);
        DM->ADOConnection1.Close();
        if (!run.killed) {
            QVERIFY2(run.output.contains(QStringLiteral("posted 18 already 0")), qPrintable(where));
            break;
        }
        ++kills;
        QVERIFY2(write < 200, "the posting never ended");
    }
    qInfo("%d kills inside the posting, then posted whole", kills);
    QVERIFY2(kills >= 2, "no kill landed inside the posting's commit");
    QVERIFY(Post(ledger, 0).output.contains(QStringLiteral("due 0")));
    DM->ADOConnection1.Open();
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 18);
}

QTEST_MAIN(TestRecurringCrash)
#include "test_recurring_crash.moc"
