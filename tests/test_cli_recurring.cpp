// purso-cli recurring as a cron job and a script run it: templates added
// with the window's checks, listed, paused, resumed and deleted; post
// --dry-run lists what is due and writes nothing; post writes each due day
// once, however often it runs.
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QDate>
#include <QtTest>

namespace {

// Each test makes its own Folder, so neither sees the other's templates and template numbers start
// from 1 in both.
class Folder {
public:
    // With false the fixture leaves its own connection unopened, so the command line works on a
    // ledger that the test itself does not hold open.
    Folder() : ledger_(false) {}
    // Puts --dir and the subcommand before the caller's words, so Run({"list"}) becomes --dir
    // <folder> recurring list. Nothing is kept here between calls: what one run leaves for the
    // next has to be in the folder.
    CliRun Run(const QStringList& arguments) const {
        return RunCli(QStringList{QStringLiteral("--dir"), ledger_.ProgramDir(),
                                  QStringLiteral("recurring")} +
                      arguments);
    }
    QString Dir() const { return ledger_.ProgramDir(); }

private:
    LedgerFixture ledger_;
};

// The Mondays from first to today.
int MondaysSince(QDate first) {
    // Both ends count. From 30 days ago to today is 31 days, four weeks and three days, so the
    // result there is 4 or 5 and never 0. A first day in the future gives 0.
    int mondays = 0;
    for (QDate day = first; day <= QDate::currentDate(); day = day.addDays(1))
        mondays += day.dayOfWeek() == Qt::Monday ? 1 : 0;
    return mondays;
}

// Dropping empty parts removes the one after the final line end, so "a\nb\n" gives two lines and
// last() is the summary line. A blank line in the middle would go unnoticed too.
QStringList Lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestCliRecurring : public QObject {
    Q_OBJECT

private slots:
    void addsChecksAndKeepsTemplates();
    void postsEachDueDayOnce();
};

// The refusals come first and the steps after them build on each other: the first accepted
// template must get number 1, which pause, resume and delete then name.
void TestCliRecurring::addsChecksAndKeepsTemplates() {
    const Folder folder;
    CliRun run =
        folder.Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                    QStringLiteral("--item"), QStringLiteral("房租"), QStringLiteral("--amount"),
                    QStringLiteral("3200"), QStringLiteral("--day"), QStringLiteral("1")});
    // Exit code 1 stands for a request that the ledger or the calendar turns down; the unknown
    // --kind below gives 2.
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("没有支出项目“房租”")), qPrintable(run.Err));
    run = folder.Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QStringLiteral("居住"), QStringLiteral("--amount"),
                      QStringLiteral("3200"), QStringLiteral("--kind"), QStringLiteral("daily"),
                      QStringLiteral("--day"), QStringLiteral("1")});
    QCOMPARE(run.ExitCode, 2);
    QVERIFY(run.Err.contains(QStringLiteral("--kind 只能是 monthly、weekly 或 yearly")));
    // 30 February exists in no year, so the yearly rule is refused, while day 31 of a monthly rule
    // is accepted further down.
    run = folder.Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QStringLiteral("居住"), QStringLiteral("--amount"),
                      QStringLiteral("3200"), QStringLiteral("--kind"), QStringLiteral("yearly"),
                      QStringLiteral("--month"), QStringLiteral("2"), QStringLiteral("--day"),
                      QStringLiteral("30")});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(QStringLiteral("每年的日期无效")), qPrintable(run.Err));

    // No --kind is given, yet the rule reads back as every 3 months, so monthly is the default.
    run = folder.Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                      QStringLiteral("--item"), QStringLiteral("居住"), QStringLiteral("--amount"),
                      QStringLiteral("3200.5"), QStringLiteral("--every"), QStringLiteral("3"),
                      QStringLiteral("--day"), QStringLiteral("31"), QStringLiteral("--first"),
                      QStringLiteral("2030-01-01"), QStringLiteral("--remark"),
                      QStringLiteral("房租")});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("已添加定期收支 1：支出 居住 3200.5，每 3 个月的 31 日\n"));
    run = folder.Run({QStringLiteral("list")});
    // Comparing the whole output also proves that the three refused adds left no template behind.
    QCOMPARE(run.Out,
             QStringLiteral("1\t支出\t居住\t3200.5\t每 3 个月的 31 日\t2030-01-01\t启用\t房租\n"));
    QCOMPARE(folder.Run({QStringLiteral("pause"), QStringLiteral("1")}).Out,
             QStringLiteral("已暂停定期收支 1\n"));
    // The tabs on both sides tie the match to the whole state column.
    QVERIFY(folder.Run({QStringLiteral("list")}).Out.contains(QStringLiteral("\t暂停\t")));
    QCOMPARE(folder.Run({QStringLiteral("resume"), QStringLiteral("1")}).Out,
             QStringLiteral("已恢复定期收支 1\n"));
    run = folder.Run({QStringLiteral("delete"), QStringLiteral("9")});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(run.Err.contains(QStringLiteral("没有编号为“9”的定期收支")));
    QCOMPARE(folder.Run({QStringLiteral("delete"), QStringLiteral("1")}).Out,
             QStringLiteral("已删除定期收支 1\n"));
    QCOMPARE(folder.Run({QStringLiteral("list")}).Out, QString());
}

void TestCliRecurring::postsEachDueDayOnce() {
    const Folder folder;
    // A start in the past makes several days due at once, so one post has to catch up on all of
    // them.
    const QDate first = QDate::currentDate().addDays(-30);
    QCOMPARE(folder
                 .Run({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("支出"),
                       QStringLiteral("--item"), QStringLiteral("交通"), QStringLiteral("--amount"),
                       QStringLiteral("50"), QStringLiteral("--kind"), QStringLiteral("weekly"),
                       QStringLiteral("--day"), QStringLiteral("1"), QStringLiteral("--first"),
                       first.toString(Qt::ISODate)})
                 .ExitCode,
             0);
    const int due = MondaysSince(first);
    // The dry run must come before the real post, which leaves nothing due.
    CliRun run = folder.Run({QStringLiteral("post"), QStringLiteral("--dry-run")});
    QCOMPARE(run.ExitCode, 0);
    // One line for each due day and one for the summary: 4 Mondays give 5 lines.
    QCOMPARE(Lines(run.Out).size(), due + 1);
    QCOMPARE(Lines(run.Out).last(), QStringLiteral("到期 %1 笔，未记账").arg(due));
    QVERIFY(StoredEntries(folder.Dir()).isEmpty());

    run = folder.Run({QStringLiteral("post")});
    QCOMPARE(run.ExitCode, 0);
    const QStringList lines = Lines(run.Out);
    QCOMPARE(lines.size(), due + 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("ZC")), qPrintable(run.Out));
    // The tab after 50 keeps an amount such as 500 or 50.5 from matching.
    QVERIFY(lines.first().contains(QStringLiteral("\t支出\t交通\t50\t")));
    QCOMPARE(lines.last(), QStringLiteral("已记账 %1 笔").arg(due));
    QCOMPARE(StoredEntries(folder.Dir()).size(), due);
    // This counts on a new ledger starting from a zero balance: 4 Mondays give -200.
    QCOMPARE(StoredBalance(folder.Dir()).toDouble(), -50.0 * due);

    QCOMPARE(folder.Run({QStringLiteral("post")}).Out, QStringLiteral("已记账 0 笔\n"));
    QCOMPARE(StoredEntries(folder.Dir()).size(), due);
}

QTEST_MAIN(TestCliRecurring)
#include "test_cli_recurring.moc"
