// Recurring entries in the window: the due dialog once the window shows and
// when the date changes, its three answers; "定期收支" adding, checking,
// pausing and deleting templates; the item settings carrying them.
#include "common/core/dates.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/recurring.h"
#include "tests/fixtures/recurring_templates.h"
#include "tests/fixtures/window_driver.h"
#include "ui/due_dialog.h"
#include "ui/recurring_editor.h"
#include "ui/recurring_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// With the rent below starting on 1 January, the days due by this date are 31 January and 28
// February; 31 March is still to come.
const QDate kToday(2026, 3, 10);

// Holds the date until it is called again or cleanup clears it, so a test can move a running
// window to another day. The day is copied, as the clock outlives this call.
void PinToday(QDate day) {
    SetClockForTesting([day] { return QDateTime(day, QTime(9, 30)); });
}

// Each month on the given day; in a shorter month the last day stands in for it, so 31 gives 28
// February in 2026. Days before first are not due: starting on 1 February leaves one rent by 10
// March, not two.
purso::RecurringTemplate Rent(QDate first, int day = 31) {
    return RecurringOf(kExpense, QStringLiteral("居住"), 3000, ScheduleKind::Monthly, day, first);
}

// Once a modal dialog of the type is active, hands it to answer (from inside
// the dialog's own event loop). The answer runs once.
template <class Dialog> void WhenShown(const std::function<void(Dialog&)>& answer) {
    // A modal dialog blocks the code that opened it, so the answer has to come from a timer that
    // still fires inside the dialog's loop. Call this before the step that opens the dialog;
    // whatever the answer captures by reference must live until it has run.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // No modal dialog, or one of another type: keep polling.
        if (!dialog) return;
        // Stopped before the answer runs, because the answer may itself run an event loop in which
        // the timer would fire again. The timer is deleted later since this code runs inside its
        // own signal.
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start(10);
}

// Waits until a dialog of the type has been answered.
bool WaitAnswered(const bool& answered) {
    // Runs the event loop while waiting, which is what lets the poll find the dialog; returns
    // false after five seconds without an answer.
    return QTest::qWaitFor([&answered] { return answered; }, 5000);
}

// Searches inside the given dialog only, so a button of the same name elsewhere is not pressed by
// mistake.
void Press(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The check box is a widget set into column 0 and not an item, so Cell cannot read it.
QCheckBox* RowCheck(TDueDialog& dialog, int row) {
    return qobject_cast<QCheckBox*>(
        dialog.findChild<QTableWidget*>(QStringLiteral("DueTable"))->cellWidget(row, 0));
}

// The amount is an edit box in column 4, so a test can type into it as a user would. Rows count
// from 0, without a header.
QLineEdit* RowAmount(TDueDialog& dialog, int row) {
    return qobject_cast<QLineEdit*>(
        dialog.findChild<QTableWidget*>(QStringLiteral("DueTable"))->cellWidget(row, 4));
}

// A cell without an item reads as empty text, so a wrong row shows up as a failed comparison.
QString Cell(QWidget& window, const char* table, int row, int column) {
    const QTableWidgetItem* item =
        window.findChild<QTableWidget*>(QString::fromLatin1(table))->item(row, column);
    return item ? item->text() : QString();
}

// For a statement that returns a single number; it asks the database, whatever the window shows.
qlonglong Count(LedgerFixture& ledger, const QString& sql) {
    return ledger.Scalar(sql).toLongLong();
}

} // namespace

class TestRecurringWindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SetClockForTesting({}); }
    void noTemplatesNoDialog();
    void dueDialogAtStartPostsTheChecked();
    void dueDialogAnswers_data();
    void dueDialogAnswers();
    void dueDialogRefusesAnAmountAsThePagesDo();
    void aNewDayWhileRunningAsksAgain();
    void templatesWindowAddsPausesAndDeletes();
    void itemSettingsCarryTheTemplates();
};

void TestRecurringWindow::noTemplatesNoDialog() {
    WindowDriver window;
    window.OpenWindow();
    // Gives anything the window has queued at its start time to run; without the wait a dialog
    // that comes late would go unnoticed.
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(window.dialogs.shown.isEmpty());
}

// At start, after the window is on screen: one dialog for both due days; the
// second's amount changed; "记账" posts both, each on its day, and the
// balance line shows the new balance.
void TestRecurringWindow::dueDialogAtStartPostsTheChecked() {
    PinToday(kToday);
    WindowDriver window;
    SetYE(10000);
    // Added before the window opens, because the check at the start has to find it.
    purso::AddRecurring(Rent(QDate(2026, 1, 1)));
    bool answered = false;
    bool shownAfterWindow = false;
    WhenShown<TDueDialog>([&](TDueDialog& dialog) {
        // Noted while the dialog is up and checked outside: once the dialog has closed, the window
        // would be visible in any case.
        shownAfterWindow = window.form && window.form->isVisible();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("有 2 笔定期收支到期"));
        QCOMPARE(Cell(dialog, "DueTable", 0, 1), QStringLiteral("2026-01-31"));
        QCOMPARE(Cell(dialog, "DueTable", 1, 1), QStringLiteral("2026-02-28"));
        QCOMPARE(Cell(dialog, "DueTable", 1, 3), QStringLiteral("居住"));
        QVERIFY(RowCheck(dialog, 0)->isChecked() && RowCheck(dialog, 1)->isChecked());
        // The box holds the template's 3000, so it is emptied first or the typed digits would join
        // it.
        RowAmount(dialog, 1)->clear();
        QTest::keyClicks(RowAmount(dialog, 1), QStringLiteral("3100.5"));
        Press(dialog, "PostDueButton");
        answered = true;
    });
    window.OpenWindow();
    QVERIFY(WaitAnswered(answered));
    QVERIFY(shownAfterWindow);
    // Retried, as the posting may finish only after the dialog has closed: 10000 - 3000 - 3100.5 =
    // 3899.5.
    QTRY_COMPARE(GetYE(), 10000 - 3000 - 3100.5);
    QCOMPARE(window.form->ZTJELabel->text(), QStringLiteral("3899.5 元"));
    // The entry's number is built from the due day, 28 February, and not from the day of posting;
    // the changed amount goes into this entry alone.
    QCOMPARE(Count(window.ledger, QStringLiteral("select count(*) from Base_SZ where "
                                                 "DH='ZC260228001' and JE=3100.5")),
             1);
    QVERIFY(purso::DueOccurrences(kToday).isEmpty());
}

void TestRecurringWindow::dueDialogAnswers_data() {
    QTest::addColumn<QString>("button");
    // How many of the two due days remain due after the answer, and how many are recorded as
    // skipped. Skipping takes the checked second row and leaves the first: 1 and 1.
    QTest::addColumn<int>("stillDue");
    QTest::addColumn<int>("skipped");
    // The first row unchecked: it stays due whatever the answer.
    QTest::newRow("跳过") << QStringLiteral("SkipDueButton") << 1 << 1;
    // Putting off records nothing, so both days stay due, whether checked or not.
    QTest::newRow("以后再说") << QStringLiteral("LaterDueButton") << 2 << 0;
}

void TestRecurringWindow::dueDialogAnswers() {
    QFETCH(QString, button);
    QFETCH(int, stillDue);
    QFETCH(int, skipped);
    PinToday(kToday);
    WindowDriver window;
    purso::AddRecurring(Rent(QDate(2026, 1, 1)));
    bool answered = false;
    WhenShown<TDueDialog>([&](TDueDialog& dialog) {
        RowCheck(dialog, 0)->setChecked(false);
        Press(dialog, button.toLatin1().constData());
        answered = true;
    });
    window.OpenWindow();
    QVERIFY(WaitAnswered(answered));
    QTRY_COMPARE(int(purso::DueOccurrences(kToday).size()), stillDue);
    QCOMPARE(Count(window.ledger, QStringLiteral("select count(*) from Base_Occurrence where "
                                                 "State='skipped'")),
             qlonglong(skipped));
    // Neither answer may write an entry.
    QCOMPARE(Count(window.ledger, QStringLiteral("select count(*) from Base_SZ")), 0);
}

void TestRecurringWindow::dueDialogRefusesAnAmountAsThePagesDo() {
    PinToday(kToday);
    WindowDriver window;
    purso::AddRecurring(Rent(QDate(2026, 2, 1)));
    bool answered = false;
    WhenShown<TDueDialog>([&](TDueDialog& dialog) {
        RowAmount(dialog, 0)->clear();
        // With the amount left empty, the dialog must show the expense page's message and stay
        // open, so the same dialog can be pressed again below.
        Press(dialog, "PostDueButton");
        QVERIFY(dialog.isVisible()); // still asking
        QCOMPARE(window.dialogs.Texts(), QStringList{purso::ExpenseEntryTexts().amountMessage});
        // Typed key by key, so the box can drop the letter: 12a.5 becomes 12.5.
        QTest::keyClicks(RowAmount(dialog, 0), QStringLiteral("12a.5"));
        QCOMPARE(RowAmount(dialog, 0)->text(), QStringLiteral("12.5")); // as the amount boxes
        Press(dialog, "PostDueButton");
        answered = true;
    });
    window.OpenWindow();
    QVERIFY(WaitAnswered(answered));
    // The ledger starts at zero here, so one expense of 12.5 takes the balance below it.
    QTRY_COMPARE(GetYE(), -12.5);
}

// Nothing due at start; the next day, while the window runs, the date timer
// finds the rent due.
void TestRecurringWindow::aNewDayWhileRunningAsksAgain() {
    PinToday(kToday);
    WindowDriver window;
    // Due on the 11th, one day after the pinned date, so the start must ask nothing.
    purso::AddRecurring(Rent(QDate(2026, 3, 1), 11));
    window.OpenWindow();
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
    bool answered = false;
    QString title;
    // Set up after the check above, so the dialog it answers can only be the one that the new day
    // brings.
    WhenShown<TDueDialog>([&](TDueDialog& dialog) {
        title = dialog.windowTitle();
        Press(dialog, "LaterDueButton");
        answered = true;
    });
    auto* timer = window.form->findChild<QTimer*>(QStringLiteral("RecurringDateTimer"));
    QVERIFY(timer);
    // Shortened so the test does not have to wait out the real interval; then the clock is moved
    // and the next tick sees the new date.
    timer->setInterval(10);
    PinToday(kToday.addDays(1));
    QVERIFY(WaitAnswered(answered));
    QCOMPARE(title, QStringLiteral("有 1 笔定期收支到期"));
    // "以后再说" on a day asks no more that day.
    QTest::qWait(100);
    QVERIFY(!QApplication::activeModalWidget());
}

// "定期收支…": an amount left out is refused with the entry page's message;
// the template added shows its schedule, pauses, resumes and goes.
void TestRecurringWindow::templatesWindowAddsPausesAndDeletes() {
    PinToday(kToday);
    WindowDriver window;
    window.OpenWindow();
    window.Click(window.form->SpeedButton6);
    QVERIFY(window.form->RecurringButton->isVisible());
    QCOMPARE(window.form->RecurringButton->text(), QStringLiteral("定期收支…"));
    const bool shown = window.Answer<
        TRecurringWindow>(window.form->RecurringButton, [&](TRecurringWindow& list) {
        QCOMPARE(list.windowTitle(), QStringLiteral("定期收支"));
        QVERIFY(list.isSizeGripEnabled());
        auto* add = list.findChild<QPushButton*>(QStringLiteral("AddRecurringButton"));
        // The editor opens on top of the list, so this answer runs inside the other one, with two
        // modal dialogs at once.
        const bool edited = window.Answer<TRecurringEditor>(add, [&](TRecurringEditor& editor) {
            auto* type = editor.findChild<QComboBox*>(QStringLiteral("RecurringTypeBox"));
            type->setCurrentText(kExpense);
            auto* item = editor.findChild<QComboBox*>(QStringLiteral("RecurringItemBox"));
            item->setCurrentText(QStringLiteral("通讯"));
            // Pressed with the amount still empty: the editor must refuse and stay open, as the
            // steps below go on filling in the same one.
            Press(editor, "RecurringOKButton");
            QCOMPARE(window.dialogs.Texts().value(0), purso::ExpenseEntryTexts().amountMessage);
            QTest::keyClicks(editor.findChild<QLineEdit*>(QStringLiteral("RecurringAmountEdit")),
                             QStringLiteral("99"));
            // The fourth kind repeats after a number of months; with 3 and day 31 set below it,
            // the list reads 每 3 个月的 31 日.
            editor.findChild<QComboBox*>(QStringLiteral("RecurringKindBox"))->setCurrentIndex(3);
            editor.findChild<QSpinBox*>(QStringLiteral("RecurringEverySpin"))->setValue(3);
            editor.findChild<QSpinBox*>(QStringLiteral("RecurringDaySpin"))->setValue(31);
            editor.findChild<QDateEdit*>(QStringLiteral("RecurringFirstDate"))
                ->setDate(QDate(2026, 3, 15));
            Press(editor, "RecurringOKButton");
        });
        QVERIFY(edited);
        QCOMPARE(Cell(list, "RecurringTable", 0, 1), QStringLiteral("通讯"));
        QCOMPARE(Cell(list, "RecurringTable", 0, 3), QStringLiteral("每 3 个月的 31 日"));
        QCOMPARE(Cell(list, "RecurringTable", 0, 5), QStringLiteral("启用"));
        // "修改…" opens the editor on the template as stored.
        auto* edit = list.findChild<QPushButton*>(QStringLiteral("EditRecurringButton"));
        // The editor must load what was saved, kind and interval included; then the amount alone
        // is changed, from 99 to 120.
        QVERIFY(window.Answer<TRecurringEditor>(edit, [&](TRecurringEditor& editor) {
            auto* amount = editor.findChild<QLineEdit*>(QStringLiteral("RecurringAmountEdit"));
            QCOMPARE(amount->text(), QStringLiteral("99"));
            QCOMPARE(
                editor.findChild<QComboBox*>(QStringLiteral("RecurringKindBox"))->currentIndex(),
                3);
            QCOMPARE(editor.findChild<QSpinBox*>(QStringLiteral("RecurringEverySpin"))->value(), 3);
            QCOMPARE(
                editor.findChild<QComboBox*>(QStringLiteral("RecurringItemBox"))->currentText(),
                QStringLiteral("通讯"));
            amount->setText(QStringLiteral("120"));
            Press(editor, "RecurringOKButton");
        }));
        QCOMPARE(Cell(list, "RecurringTable", 0, 2), QStringLiteral("120"));
        // One button does both: it pauses an active template and changes its text to 恢复, and the
        // next press makes the template active again.
        Press(list, "PauseRecurringButton");
        QCOMPARE(Cell(list, "RecurringTable", 0, 5), QStringLiteral("暂停"));
        QCOMPARE(list.findChild<QPushButton*>(QStringLiteral("PauseRecurringButton"))->text(),
                 QStringLiteral("恢复"));
        Press(list, "PauseRecurringButton");
        QCOMPARE(Cell(list, "RecurringTable", 0, 5), QStringLiteral("启用"));
        QCOMPARE(purso::RecurringTemplates().size(), 1);
        // No answer is scripted, so the confirmation counts as accepted and the row goes.
        Press(list, "DeleteRecurringButton");
        QCOMPARE(window.dialogs.Texts().last(),
                 QStringLiteral("确定要删除所选的定期收支吗?已记的收支记录保留。"));
        QCOMPARE(list.findChild<QTableWidget*>(QStringLiteral("RecurringTable"))->rowCount(), 0);
        Press(list, "CloseRecurringButton");
    });
    QVERIFY(shown);
    // Looks in the store as well, since an empty table in the dialog would not prove that the
    // template was deleted.
    QVERIFY(purso::RecurringTemplates().isEmpty());
}

void TestRecurringWindow::itemSettingsCarryTheTemplates() {
    PinToday(kToday);
    WindowDriver window;
    // Starts after the pinned day, so nothing is due and no dialog gets in the way when the window
    // opens.
    purso::AddRecurring(Rent(QDate(2026, 4, 1)));
    window.OpenWindow();
    window.Click(window.form->SpeedButton4);
    TStringGrid* grid = window.form->SZItemStringGrid;
    int row = 1;
    // Finds the item by name, so its place in the list does not matter; the search starts at 1,
    // below the header.
    while (grid->Cells(1, row) != QStringLiteral("居住"))
        ++row;
    grid->SetRow(row);
    window.Click(window.form->SZItemEditButton);
    window.form->SZItemEditItemEdit->setText(QStringLiteral("房租"));
    window.Click(window.form->SZItemEditOKButton);
    // Templates refer to their item by name, so a rename has to reach them or they would point to
    // an item that is gone.
    QCOMPARE(purso::RecurringTemplates()[0].Item, QStringLiteral("房租"));

    // Goes on from the row just edited, so the renamed item is expected there or further down.
    while (grid->Cells(1, row) != QStringLiteral("房租"))
        ++row;
    grid->SetRow(row);
    // Refused first: the question must name the one template that would go too, and the refusal
    // must keep it.
    window.dialogs.AnswerNext(false);
    window.Click(window.form->SZItemDelButton);
    QCOMPARE(window.dialogs.Texts().last(),
             QStringLiteral("确定要删除所选的收支项目吗?\n一并删除：定期收支 1 笔"));
    QCOMPARE(purso::RecurringTemplates().size(), 1); // "取消" keeps both
    // Asked again without a scripted answer, which counts as yes: item and template go together.
    window.Click(window.form->SZItemDelButton);
    QVERIFY(purso::RecurringTemplates().isEmpty());
    QVERIFY(!SZItemExists(QStringLiteral("房租"), kExpense));
}

QTEST_MAIN(TestRecurringWindow)
#include "test_recurring_window.moc"
