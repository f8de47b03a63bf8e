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

namespace {

// The amount stays text so that each door does its own parsing, as with ".5".
struct EntryAction {
    QString Type; // "收入" / "支出"
    QString Item;
    QString Amount;
    QDate Day;
    QString Remark;
};
using Actions = QList<EntryAction>;

// Both ledgers get this before any action, since the items named by the cases must exist. The
// balance of 1000.5 shows up a door that starts its sum from zero. The update changes a row that
// must already be there.
const QString kStartingLedger =
    QStringLiteral("insert into Base_SZItem(Item,Type) values('工资','收入'),('奖金','收入'),"
                   "('餐饮','支出'),('交通','支出');"
                   "update Base_ZT set JE=1000.5;");

// The income and expense pages carry the same controls under names that differ in the prefix, so
// one routine fills both. The page is opened first, then filled, then saved with its own button.
void EnterInWindow(WindowDriver& window, const EntryAction& action) {
    TMainForm& form = *window.form;
    const bool income = action.Type == QStringLiteral("收入");
    const QString prefix = income ? QStringLiteral("SR") : QStringLiteral("ZC");
    window.Click(income ? form.SpeedButton1 : form.SpeedButton2);
    // findChild gives null for a name the form does not have, and the call would crash, so
    // renaming a control in the form means changing it here.
    form.findChild<TDateTimePicker*>(prefix + QStringLiteral("DateTimePicker"))
        ->setDate(action.Day);
    auto* items = form.findChild<QComboBox*>(prefix + QStringLiteral("ItemComboBox"));
    // An item missing from the list gives index -1, which clears the selection instead of choosing
    // one.
    items->setCurrentIndex(items->findText(action.Item));
    // Typed key by key, so the field's own input handling takes part. Typing does not replace what
    // is there, so the field has to be empty when an entry starts.
    QTest::keyClicks(form.findChild<QLineEdit*>(prefix + QStringLiteral("JEEdit")), action.Amount);
    // This replaces the whole text, so an empty remark also clears the previous one.
    form.findChild<QPlainTextEdit*>(prefix + QStringLiteral("RemarkMemo"))
        ->setPlainText(action.Remark);
    window.Click(income ? form.SRSaveButton : form.ZCSaveButton);
}

// An empty remark is still passed, as --remark followed by an empty argument.
QStringList CliAdd(const EntryAction& action) {
    return {QStringLiteral("add"),
            QStringLiteral("--type"),
            action.Type,
            QStringLiteral("--item"),
            action.Item,
            QStringLiteral("--amount"),
            action.Amount,
            QStringLiteral("--date"),
            action.Day.toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("--remark"),
            action.Remark};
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
    QTest::newRow("one income") << Actions{
        {QStringLiteral("收入"), QStringLiteral("工资"), QStringLiteral("8000"), day, {}}};
    QTest::newRow("one expense with a remark")
        << Actions{{QStringLiteral("支出"), QStringLiteral("餐饮"), QStringLiteral("35.5"), day,
                    QStringLiteral("午饭")}};
    // Both types share a day and one entry falls on the next, so the numbering is compared across
    // type and day. The balance ends at 1000.5 - 12 - 4.25 + 300 - 0.5 = 1283.75.
    QTest::newRow("numbers follow on within a day") << Actions{
        {QStringLiteral("支出"), QStringLiteral("餐饮"), QStringLiteral("12"), day, {}},
        {QStringLiteral("支出"), QStringLiteral("交通"), QStringLiteral("4.25"), day, {}},
        {QStringLiteral("收入"), QStringLiteral("奖金"), QStringLiteral("300"), day, {}},
        {QStringLiteral("支出"), QStringLiteral("餐饮"), QStringLiteral(".5"), day.addDays(1), {}}};
    // 0.1 and 0.2 have no exact binary form, so both doors must arrive at the same rounding as
    // well as keep the line break.
    QTest::newRow("remark of two lines")
        << Actions{{QStringLiteral("收入"), QStringLiteral("奖金"), QStringLiteral("0.1"), day,
                    QStringLiteral("第一行\n第二行")},
                   {QStringLiteral("支出"), QStringLiteral("交通"), QStringLiteral("0.2"), day,
                    QStringLiteral("x")}};
    // The balance goes to 1000.5 - 2000.75 - 1 = -1001.25. The second entry is dated 2024-01-25,
    // earlier than the one saved before it.
    QTest::newRow("balance below zero") << Actions{
        {QStringLiteral("支出"), QStringLiteral("餐饮"), QStringLiteral("2000.75"), day, {}},
        {QStringLiteral("支出"),
         QStringLiteral("交通"),
         QStringLiteral("1"),
         day.addDays(-40),
         {}}};
}

void TestCliWindow::sameActionsSameLedger() {
    QFETCH(Actions, actions);
    QTemporaryDir cliFolder;
    // The slash is needed because file paths are made by appending to this text.
    const QString cliDir = cliFolder.path() + u'/';
    DeliverLedger(cliDir, LedgerFixture::DefaultSettings());
    {
        // The inner block ends this handle's life before the first command runs on the same file.
        SqliteDatabase db =
            OpenSqliteFile(cliDir + QStringLiteral("Data/db.data"), SQLITE_OPEN_READWRITE);
        ExecuteStatements(db.get(), kStartingLedger);
    }
    for (const EntryAction& action : actions) {
        const CliRun run = RunCli(QStringList{QStringLiteral("--dir"), cliDir} + CliAdd(action));
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    }

    WindowDriver window;
    // The rows go in before the window opens, so whatever the form loads on opening already
    // includes them.
    window.ledger.Exec(kStartingLedger);
    window.OpenWindow();
    QVERIFY(window.Active());
    for (const EntryAction& action : actions)
        EnterInWindow(window, action);
    // One success message is expected for each action, so a refused save fails here.
    QCOMPARE(window.dialogs.Texts().filter(QStringLiteral("保存成功")).size(), actions.size());

    const QStringList stored = StoredEntries(window.ledger.ProgramDir());
    // Two empty lists would also be equal, so the count is checked before the contents.
    QCOMPARE(stored.size(), actions.size());
    QCOMPARE(StoredEntries(cliDir), stored);
    QCOMPARE(StoredBalance(cliDir), StoredBalance(window.ledger.ProgramDir()));
    const CliRun balance = RunCli({QStringLiteral("--dir"), cliDir, QStringLiteral("balance")});
    // Comparing with the label's text checks the number's formatting as well as its value.
    QCOMPARE(balance.Out, window.form->ZTJELabel->text() + u'\n');

    // The query page's range and totals against the listing's.
    window.Click(window.form->SpeedButton3);
    // The range takes in every case's rows, which run from 2024-01-25 to 2024-03-06. Both dates
    // must be set before the query button is clicked, as the totals are read from the labels
    // afterwards.
    window.form->DateTimePicker1->setDate(QDate(2024, 1, 1));
    window.form->findChild<TDateTimePicker*>(QStringLiteral("DateTimePicker2"))
        ->setDate(QDate(2024, 12, 31));
    window.Click(window.form->CXButton);
    const CliRun list = RunCli({QStringLiteral("--dir"), cliDir, QStringLiteral("list"),
                                QStringLiteral("--from"), QStringLiteral("2024-01-01"),
                                QStringLiteral("--to"), QStringLiteral("2024-12-31")});
    // Only the two closing total lines are compared; the rows themselves were compared through
    // StoredEntries.
    QVERIFY2(list.Out.endsWith(QStringLiteral("合计收入：") + window.form->SRLabel->text() +
                               QStringLiteral("\n合计支出：") + window.form->ZCLabel->text() +
                               u'\n'),
             qPrintable(list.Out));
}

QTEST_MAIN(TestCliWindow)
#include "test_cli_window.moc"
