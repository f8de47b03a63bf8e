// The command line and the window are two doors to one ledger: the same
// actions done through each leave the same rows, the same balance and the
// same totals.
#include "platform/db/sqlite_handle.h"
#include "platform/widgets/datepicker.h"
#include "store/delivery.h"
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/window_driver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct EntryAction {
    QString Type; // "收入" / "支出"
    QString Item;
    QString Amount;
    QDate Day;
    QString Remark;
};
using Actions = QList<EntryAction>;

const QString kStartingLedger =
    u"insert into Base_SZItem(Item,Type) values('工资','收入'),('奖金','收入'),"
    u"('餐饮','支出'),('交通','支出');"
    u"update Base_ZT set JE=1000.5;"_s;

void EnterInWindow(WindowDriver& window, const EntryAction& action) {
    TMainForm& form = *window.form;
    const bool income = action.Type == u"收入"_s;
    const QString prefix = income ? u"SR"_s : u"ZC"_s;
    window.Click(income ? form.SpeedButton1 : form.SpeedButton2);
    form.findChild<TDateTimePicker*>(prefix + u"DateTimePicker"_s)->setDate(action.Day);
    auto* items = form.findChild<QComboBox*>(prefix + u"ItemComboBox"_s);
    items->setCurrentIndex(items->findText(action.Item));
    QTest::keyClicks(form.findChild<QLineEdit*>(prefix + u"JEEdit"_s), action.Amount);
    form.findChild<QPlainTextEdit*>(prefix + u"RemarkMemo"_s)->setPlainText(action.Remark);
    window.Click(income ? form.SRSaveButton : form.ZCSaveButton);
}

QStringList CliAdd(const EntryAction& action) {
    return {u"add"_s,      u"--type"_s,  action.Type,
            u"--item"_s,   action.Item,  u"--amount"_s,
            action.Amount, u"--date"_s,  action.Day.toString(u"yyyy-MM-dd"_s),
            u"--remark"_s, action.Remark};
}

} // namespace

class TestCliWindow : public QObject {
    Q_OBJECT
private slots:
    void sameActionsSameLedger_data();
    void sameActionsSameLedger();
};

void TestCliWindow::sameActionsSameLedger_data() {
    QTest::addColumn<Actions>("actions");
    const QDate day(2024, 3, 5);
    QTest::newRow("one income") << Actions{{u"收入"_s, u"工资"_s, u"8000"_s, day, {}}};
    QTest::newRow("one expense with a remark")
        << Actions{{u"支出"_s, u"餐饮"_s, u"35.5"_s, day, u"午饭"_s}};
    QTest::newRow("numbers follow on within a day")
        << Actions{{u"支出"_s, u"餐饮"_s, u"12"_s, day, {}},
                   {u"支出"_s, u"交通"_s, u"4.25"_s, day, {}},
                   {u"收入"_s, u"奖金"_s, u"300"_s, day, {}},
                   {u"支出"_s, u"餐饮"_s, u".5"_s, day.addDays(1), {}}};
    QTest::newRow("remark of two lines")
        << Actions{{u"收入"_s, u"奖金"_s, u"0.1"_s, day, u"第一行\n第二行"_s},
                   {u"支出"_s, u"交通"_s, u"0.2"_s, day, u"x"_s}};
    QTest::newRow("balance below zero")
        << Actions{{u"支出"_s, u"餐饮"_s, u"2000.75"_s, day, {}},
                   {u"支出"_s, u"交通"_s, u"1"_s, day.addDays(-40), {}}};
}

void TestCliWindow::sameActionsSameLedger() {
    QFETCH(Actions, actions);
    QTemporaryDir cliFolder;
    const QString cliDir = cliFolder.path() + u'/';
    DeliverLedger(cliDir, LedgerFixture::DefaultSettings());
    {
        SqliteDatabase db = OpenSqliteFile(cliDir + u"Data/db.data"_s, SQLITE_OPEN_READWRITE);
        ExecuteStatements(db.get(), kStartingLedger);
    }
    for (const EntryAction& action : actions) {
        const CliRun run = RunCli(QStringList{u"--dir"_s, cliDir} + CliAdd(action));
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    }

    WindowDriver window;
    window.ledger.Exec(kStartingLedger);
    window.OpenWindow();
    QVERIFY(window.Active());
    for (const EntryAction& action : actions)
        EnterInWindow(window, action);
    QCOMPARE(window.dialogs.Texts().filter(u"保存成功"_s).size(), actions.size());

    const QStringList stored = StoredEntries(window.ledger.ProgramDir());
    QCOMPARE(stored.size(), actions.size());
    QCOMPARE(StoredEntries(cliDir), stored);
    QCOMPARE(StoredBalance(cliDir), StoredBalance(window.ledger.ProgramDir()));
    const CliRun balance = RunCli({u"--dir"_s, cliDir, u"balance"_s});
    QCOMPARE(balance.Out, window.form->ZTJELabel->text() + u'\n');

    // The query page's range and totals against the listing's.
    window.Click(window.form->SpeedButton3);
    window.form->DateTimePicker1->setDate(QDate(2024, 1, 1));
    window.form->findChild<TDateTimePicker*>(u"DateTimePicker2"_s)->setDate(QDate(2024, 12, 31));
    window.Click(window.form->CXButton);
    const CliRun list = RunCli(
        {u"--dir"_s, cliDir, u"list"_s, u"--from"_s, u"2024-01-01"_s, u"--to"_s, u"2024-12-31"_s});
    QVERIFY2(list.Out.endsWith(u"合计收入："_s + window.form->SRLabel->text() + u"\n合计支出："_s +
                               window.form->ZCLabel->text() + u'\n'),
             qPrintable(list.Out));
}

QTEST_MAIN(TestCliWindow)
#include "test_cli_window.moc"
