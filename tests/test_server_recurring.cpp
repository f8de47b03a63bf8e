// Two processes posting the recurring entries of one server ledger at the
// same moment: both have read the same 18 due days; the first posts them,
// the second waits for it, finds them recorded and posts nothing, so each
// day is posted once. purso-cli recurring post, run twice at once as two
// cron jobs might, agrees.
#include "store/ledger.h"
#include "store/recurring.h"
#include "tests/fixtures/recurring_templates.h"
#include "tests/fixtures/server_ledger.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>
#include <memory>

namespace {

std::unique_ptr<QProcess> StartPoster(const ServerLedger& ledger, QDate today) {
    auto poster = std::make_unique<QProcess>();
    poster->start(Tool(QStringLiteral("recurring_poster")),
                  {ledger.ProgramDir(), today.toString(Qt::ISODate), QStringLiteral("--wait")});
    return poster;
}

QString Finish(QProcess& poster) {
    poster.waitForFinished(60000);
    return QString::fromUtf8(poster.readAllStandardOutput() + poster.readAllStandardError());
}

qlonglong Count(const ServerLedger& ledger, const QString& sql) {
    return ledger.Scalar(sql).toLongLong();
}

} // namespace

class TestServerRecurring : public QObject {
    Q_OBJECT

private slots:
    void twoPostersAtOnceEachDayOnce();
    void twoCronJobsAtOnceEachDayOnce();
};

void TestServerRecurring::twoPostersAtOnceEachDayOnce() {
    ServerLedger ledger;
    ledger.Open();
    const QDate today(2026, 3, 10);
    AddRentAndSalary(today.addDays(-100));
    const std::unique_ptr<QProcess> first = StartPoster(ledger, today);
    const std::unique_ptr<QProcess> second = StartPoster(ledger, today);
    for (QProcess* poster : {first.get(), second.get()}) {
        QVERIFY(poster->waitForReadyRead(60000));
        QCOMPARE(poster->readLine().trimmed(), QByteArray("due 18"));
    }
    // Both go at once: one takes the ledger first, the other waits behind it.
    first->write("go\n");
    second->write("go\n");
    const QString outputs = Finish(*first) + Finish(*second);
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(outputs.contains(QStringLiteral("posted 18 already 0")), qPrintable(outputs));
    QVERIFY2(outputs.contains(QStringLiteral("posted 0 already 18")), qPrintable(outputs));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 18);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Occurrence")), 18);
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(),
             -4 * 3200.5 + 14 * 250.25);
}

void TestServerRecurring::twoCronJobsAtOnceEachDayOnce() {
    ServerLedger ledger;
    ledger.Open();
    const QDate today = QDate::currentDate();
    purso::AddRecurring(RecurringOf(kExpense, QStringLiteral("居住"), 100, ScheduleKind::Weekly, 1,
                                    today.addDays(-70)));
    const qsizetype due = purso::DueOccurrences(today).size();
    QVERIFY(due >= 10);
    const QStringList arguments{QStringLiteral("--dir"), ledger.ProgramDir(),
                                QStringLiteral("recurring"), QStringLiteral("post")};
    QProcess first;
    QProcess second;
    first.start(Tool(QStringLiteral("purso-cli")), arguments);
    second.start(Tool(QStringLiteral("purso-cli")), arguments);
    const QString outputs = Finish(first) + Finish(second);
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(outputs.contains(QStringLiteral("已记账 %1 笔").arg(due)), qPrintable(outputs));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), qlonglong(due));
    QCOMPARE(Count(ledger, QStringLiteral("select count(distinct DueDate) from Base_Occurrence")),
             qlonglong(due));
}

QTEST_MAIN(TestServerRecurring)
#include "test_server_recurring.moc"
