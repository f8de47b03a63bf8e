// Correcting and restoring entries in the window, as a person would: the
// query grid's menu, "修改收支记录" and "已删除的记录…" on the data page;
// checked against the grid, the balance line, the boxes shown and the ledger.
#include "platform/widgets/datepicker.h"
#include "platform/widgets/stringgrid.h"
#include "store/deleted_entries.h"
#include "store/entry_edit.h"
#include "store/ledger.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"
#include "ui/deleted_entries_dialog.h"
#include "ui/edit_entry_dialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

using purso::StoredEntry;

// The "now" the tests run at. It falls on the day of both fixture entries, and its time reappears
// in the deletion times: 60 seconds later reads 2008-03-15 16:46:00.
const QDateTime kMidMarch(QDate(2008, 3, 15), QTime(16, 45));

// Once a widget of type W is the active popup or modal window, answer gets
// it (the window's handlers open both from a queued press).
template <class W> void WhenShown(std::function<void(W&)> answer) {
    // A menu or modal dialog may run its own event loop and hold up the code that opened it, so
    // the answer has to come from a timer armed beforehand. Polls for different widget types can
    // wait side by side, as each passes over a widget that isn't its own W.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        W* widget = qobject_cast<W*>(QApplication::activePopupWidget());
        if (!widget) widget = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible()) return;
        // Stopped before answering: the answer may itself open a dialog whose event loop would
        // fire this timer again. deleteLater is used because the timer is still delivering its
        // signal here.
        poll->stop();
        poll->deleteLater();
        answer(*widget);
    });
    poll->start(10);
}

// Finds a descendant at any depth by object name and type, so renaming a widget in a dialog breaks
// the tests that look it up. The assert stops a debug build on a miss.
template <class W> W* Child(QWidget& parent, const char* name) {
    W* widget = parent.findChild<W*>(QString::fromLatin1(name));
    Q_ASSERT(widget);
    return widget;
}

void Press(QWidget& dialog, const char* name) {
    QTest::mouseClick(Child<QPushButton>(dialog, name), Qt::LeftButton);
}

// Types key by key instead of calling setText, so the box's own key handling decides what gets in.
// An empty text leaves the box cleared.
void TypeAmount(QWidget& dialog, const QString& text) {
    auto* amount = Child<QLineEdit>(dialog, "AmountEdit");
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClicks(amount, text);
}

// Picks by exact text. setCurrentIndex emits currentIndexChanged but not activated, so a dialog
// reacts here just through the former. A failed check returns from this helper alone; the calling
// test runs on, already marked as failed.
void Choose(QWidget& dialog, const char* box, const QString& text) {
    auto* combo = Child<QComboBox>(dialog, box);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

// Chinese text as an input method commits it.
void Commit(QWidget* widget, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Balance 500; on 15 March 2008 an income of 100 (工资) and an expense of 30 (餐饮).
class Books : public WindowDriver {
public:
    // The balance is set first because both saves then move it: 500 + 100 - 30 = 570, the figure
    // the tests start from.
    Books() {
        SetClockForTesting([] { return kMidMarch; });
        SetYE(500);
        SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
        SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 30,
                     QStringLiteral("餐饮"), QStringLiteral("午饭")));
    }
    // The test clock is global and would outlast this object, so it is cleared here, including
    // when a test has replaced it midway.
    ~Books() { SetClockForTesting({}); }
    // Not copyable: the destructor of a copy would clear the clock while the other object still
    // relied on it.
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    // Type, item and remark joined by single spaces, so an empty remark leaves a trailing space.
    // An unknown number gives an empty string, which the tests use to show that an entry is gone.
    QString StoredText(const QString& dh) {
        return ledger
            .Scalar(QStringLiteral("select SZType || ' ' || SZItem || ' ' || Remark from Base_SZ "
                                   "where DH='%1'")
                        .arg(dh))
            .toString();
    }
    double Amount(const QString& dh) {
        return ledger.Scalar(QStringLiteral("select JE from Base_SZ where DH='%1'").arg(dh))
            .toDouble();
    }

    // The query page open on its default range.
    void OpenQueryPage() {
        OpenWindow();
        Click(form->SpeedButton3);
        grid = form->SZCXStringGrid;
    }

    // The grid's menu on the row, as a right click opens it; pick is
    // handed the menu, and the handlers it starts run.
    void RowMenu(int row, std::function<void(QMenu&)> pick) {
        // Armed before the event is sent, since the menu may hold up sendEvent until it closes.
        WhenShown<QMenu>(std::move(pick));
        // Rows are counted as in Cells, with the first entry at 1, while the model counts from 0;
        // hence row - 1. The grid must already be set, so OpenQueryPage comes first.
        const QPoint at = grid->visualRect(grid->model()->index(row - 1, 2)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        for (int turn = 0; turn < 3; ++turn)
            RunQueuedHandlers();
    }

    // Null until OpenQueryPage has run.
    TStringGrid* grid = nullptr;
};

// Clicks at the action's place in the menu instead of triggering it directly, so the menu closes
// and reports the choice as it would for a person.
void ClickAction(QMenu& menu, const char* name) {
    QAction* action = menu.findChild<QAction*>(QString::fromLatin1(name));
    QVERIFY2(action, name);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
}

} // namespace

// Qt Test runs the private slots in the order declared. Each one builds its own Books, so none
// depends on what another left in the ledger.
class TestEntryEditing : public QObject {
    Q_OBJECT

private slots:
    void dialogShowsTheEntryAndSavesTheChange();
    void newDayIsToldWithTheNewNumber();
    void typeChangeOffersTheOtherCatalogue();
    void refusedAmountStoresNothing();
    void entryDeletedMeanwhileIsTold();
    void escapeClosesWithoutSaving();
    void gridMenuEditsAndRelists();
    void gridMenuDeletesAsTheDeleteButton();
    void deletedEntriesAreRestoredFromTheDataPage();
};

void TestEntryEditing::dialogShowsTheEntryAndSavesTheChange() {
    Books books;
    // Shown with show(), not exec(), so the test can drive the dialog line by line; result() still
    // tells how it closed.
    TEditEntryDialog dialog(StoredEntry(QStringLiteral("ZC080315001")));
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("修改收支记录"));
    QCOMPARE(Child<QLineEdit>(dialog, "DHEdit")->text(), QStringLiteral("ZC080315001"));
    QVERIFY(Child<QLineEdit>(dialog, "DHEdit")->isReadOnly());
    QCOMPARE(Child<QComboBox>(dialog, "TypeComboBox")->currentText(), kExpense);
    QCOMPARE(Child<TDateTimePicker>(dialog, "DatePicker")->date(), QDate(2008, 3, 15));
    QCOMPARE(Child<QComboBox>(dialog, "ItemComboBox")->currentText(), QStringLiteral("餐饮"));
    QCOMPARE(Items(Child<QComboBox>(dialog, "ItemComboBox")), SZItemNames(kExpense));
    QCOMPARE(Child<QLineEdit>(dialog, "AmountEdit")->text(), QStringLiteral("30"));
    QCOMPARE(Child<QPlainTextEdit>(dialog, "RemarkMemo")->toPlainText(), QStringLiteral("午饭"));

    // The letter and the second point are dropped: 3, 2, point, 5, 0 remain.
    TypeAmount(dialog, QStringLiteral("3a2.5.0")); // the amount box's keys: "32.50"
    QCOMPARE(Child<QLineEdit>(dialog, "AmountEdit")->text(), QStringLiteral("32.50"));
    Choose(dialog, "ItemComboBox", QStringLiteral("买菜"));
    auto* remark = Child<QPlainTextEdit>(dialog, "RemarkMemo");
    // With everything selected, the first committed text replaces the old remark instead of adding
    // to it.
    remark->selectAll();
    Commit(remark, QStringLiteral("早市"));
    // Return must start a new line in the memo, not press a default button. The line break is
    // stored as CR LF, as the expected text below shows.
    QTest::keyClick(remark, Qt::Key_Return);
    Commit(remark, QStringLiteral("两样"));
    Press(dialog, "SaveButton");

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.SavedNumber(), QStringLiteral("ZC080315001"));
    QVERIFY(books.dialogs.shown.isEmpty()); // the number stayed: nothing to tell
    QCOMPARE(books.StoredText(QStringLiteral("ZC080315001")),
             QStringLiteral("支出 买菜 早市\r\n两样"));
    QCOMPARE(books.Amount(QStringLiteral("ZC080315001")), 32.5);
    // The old expense is undone and the new one applied: 570 + 30 - 32.5 = 567.5.
    QCOMPARE(GetYE(), 567.5);
}

void TestEntryEditing::newDayIsToldWithTheNewNumber() {
    Books books;
    TEditEntryDialog dialog(StoredEntry(QStringLiteral("SR080315001")));
    dialog.show();
    // The number carries the day, so moving the entry to the 14th gives it a new one, the first of
    // that day: SR080315001 becomes SR080314001. The old number must vanish, and the balance stays
    // at 570 because the amount is the same.
    Child<TDateTimePicker>(dialog, "DatePicker")->setDate(QDate(2008, 3, 14));
    Press(dialog, "SaveButton");
    QCOMPARE(books.dialogs.Texts(), QStringList{QStringLiteral("单号已改为 SR080314001")});
    QCOMPARE(dialog.SavedNumber(), QStringLiteral("SR080314001"));
    QCOMPARE(books.Amount(QStringLiteral("SR080314001")), 100.0);
    QCOMPARE(books.StoredText(QStringLiteral("SR080315001")), QString());
    QCOMPARE(GetYE(), 570.0);
}

void TestEntryEditing::typeChangeOffersTheOtherCatalogue() {
    Books books;
    TEditEntryDialog dialog(StoredEntry(QStringLiteral("SR080315001")));
    dialog.show();
    // The focus check below needs an active window; without one, focusWidget() can be null.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    Choose(dialog, "TypeComboBox", kExpense);
    auto* items = Child<QComboBox>(dialog, "ItemComboBox");
    QCOMPARE(Items(items), SZItemNames(kExpense));
    // The income item isn't carried over: nothing is selected after the switch, so saving is
    // refused until an item is chosen. The dialog stays open and the stored entry is untouched.
    QCOMPARE(items->currentIndex(), -1);
    Press(dialog, "SaveButton");
    QCOMPARE(books.dialogs.Texts(), QStringList{QStringLiteral("请输入或选择支出项目!")});
    QCOMPARE(QApplication::focusWidget(), items);
    QVERIFY(dialog.isVisible());
    QCOMPARE(books.Amount(QStringLiteral("SR080315001")), 100.0);

    Choose(dialog, "ItemComboBox", QStringLiteral("交通"));
    Press(dialog, "SaveButton");
    // ZC080315001 is taken by the fixture's expense, so the changed entry gets 002. last() is used
    // because the earlier refusal is still in the list.
    QCOMPARE(books.dialogs.Texts().last(), QStringLiteral("单号已改为 ZC080315002"));
    QCOMPARE(books.StoredText(QStringLiteral("ZC080315002")), QStringLiteral("支出 交通 "));
    // The income of 100 undone, an expense of 100 made.
    QCOMPARE(GetYE(), 370.0);
}

void TestEntryEditing::refusedAmountStoresNothing() {
    Books books;
    TEditEntryDialog dialog(StoredEntry(QStringLiteral("SR080315001")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    TypeAmount(dialog, QString());
    Press(dialog, "SaveButton");
    QCOMPARE(books.dialogs.Texts(), QStringList{QStringLiteral("请输入收入金额!")});
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(dialog, "AmountEdit"));
    // Thirteen digits, refused on saving with a message of its own. As with the empty amount, the
    // dialog stays open and neither the entry nor the balance changes.
    TypeAmount(dialog, QStringLiteral("1000000000000"));
    Press(dialog, "SaveButton");
    QCOMPARE(books.dialogs.Texts().last(), QStringLiteral("金额超出范围!"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(books.Amount(QStringLiteral("SR080315001")), 100.0);
    QCOMPARE(GetYE(), 570.0);
}

void TestEntryEditing::entryDeletedMeanwhileIsTold() {
    Books books;
    TEditEntryDialog dialog(StoredEntry(QStringLiteral("SR080315001")));
    dialog.show();
    // Removed straight from the table while the dialog still holds the entry, so the save finds no
    // row to change.
    books.ledger.Exec(QStringLiteral("delete from Base_SZ where DH='SR080315001'"));
    TypeAmount(dialog, QStringLiteral("5"));
    Press(dialog, "SaveButton");
    QCOMPARE(books.dialogs.Texts(), QStringList{QStringLiteral("该记录已被删除，无法修改。")});
    // Unlike a refused amount, this closes the dialog, as nothing is left to correct. The count of
    // 1 shows the save didn't put the entry back, and the balance of 570 that no amount was
    // applied.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(books.ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toInt(), 1);
    QCOMPARE(GetYE(), 570.0);
}

void TestEntryEditing::escapeClosesWithoutSaving() {
    Books books;
    TEditEntryDialog dialog(StoredEntry(QStringLiteral("SR080315001")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    TypeAmount(dialog, QStringLiteral("7"));
    // Sent to the amount box, where a person's focus would be after typing; the line edit leaves
    // Escape for the dialog to handle.
    QTest::keyClick(Child<QLineEdit>(dialog, "AmountEdit"), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(books.Amount(QStringLiteral("SR080315001")), 100.0);
}

void TestEntryEditing::gridMenuEditsAndRelists() {
    Books books;
    books.OpenQueryPage();
    QCOMPARE(books.form->ZTJELabel->text(), QStringLiteral("570 元"));
    QStringList actions;
    // Armed before the menu opens, because choosing the action may open the dialog before RowMenu
    // returns.
    WhenShown<TEditEntryDialog>([](TEditEntryDialog& dialog) {
        TypeAmount(dialog, QStringLiteral("45"));
        Press(dialog, "SaveButton");
    });
    books.RowMenu(2, [&actions](QMenu& menu) {
        for (const QAction* action : menu.actions())
            actions << action->text();
        ClickAction(menu, "EditEntryAction");
    });
    // The empty string is the separator's text. The extra parentheses keep the macro from
    // splitting the list at its commas.
    QCOMPARE(actions, (QStringList{QStringLiteral("修改…"), QStringLiteral("删除"), QString(),
                                   QStringLiteral("在明细窗口中查看…")}));
    // Cells takes the column first: column 5 holds the amount, row 2 the expense. The wait lets
    // the grid list again before the labels are read; the balance is then 570 + 30 - 45 = 555.
    QTRY_COMPARE(books.grid->Cells(5, 2), QStringLiteral("45"));
    QCOMPARE(books.form->ZCLabel->text(), QStringLiteral("45 元"));
    QCOMPARE(books.form->ZTJELabel->text(), QStringLiteral("555 元"));
    QVERIFY(books.dialogs.shown.isEmpty());
}

void TestEntryEditing::gridMenuDeletesAsTheDeleteButton() {
    Books books;
    books.OpenQueryPage();
    // The answer is set up before the menu action, since the confirmation box takes it when it
    // opens.
    books.dialogs.AnswerNext(true);
    books.RowMenu(1, [](QMenu& menu) { ClickAction(menu, "DeleteEntryAction"); });
    QTRY_COMPARE(books.dialogs.Texts(),
                 QStringList{QStringLiteral("确定要删除收支单号为'SR080315001'的收支记录吗?")});
    QCOMPARE(books.dialogs.shown.front().caption, QStringLiteral("提示"));
    // The expense moves up into row 1 once the income is gone.
    QTRY_COMPARE(books.grid->Cells(1, 1), QStringLiteral("ZC080315001"));
    QCOMPARE(books.form->SRLabel->text(), QStringLiteral("0 元"));
    // Deleting leaves the balance alone: still 570, although the income of 100 is no longer
    // listed. The entry itself is kept among the deleted ones.
    QCOMPARE(books.form->ZTJELabel->text(), QStringLiteral("570 元"));
    QCOMPARE(purso::DeletedEntries().size(), 1);

    // Cancel changes nothing; the empty row of an empty range has no menu.
    books.dialogs.AnswerNext(false);
    books.RowMenu(1, [](QMenu& menu) { ClickAction(menu, "DeleteEntryAction"); });
    QTRY_COMPARE(books.dialogs.shown.size(), 2);
    QCOMPARE(books.grid->Cells(1, 1), QStringLiteral("ZC080315001"));
}

void TestEntryEditing::deletedEntriesAreRestoredFromTheDataPage() {
    Books books;
    books.OpenWindow();
    books.Click(books.form->SpeedButton6);
    QPushButton* button = books.form->DeletedEntriesButton;
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("已删除的记录…"));
    books.Click(button);
    QCOMPARE(books.dialogs.Texts(),
             QStringList{QStringLiteral("没有已删除的记录（删除的记录保留 90 天）。")});

    DeleteSZ(QStringLiteral("SR080315001"));
    // One minute later, so the two deletions have different times and a definite order: the newest
    // comes first, putting the expense in row 0 and the income in row 1.
    SetClockForTesting([] { return kMidMarch.addSecs(60); });
    DeleteSZ(QStringLiteral("ZC080315001"));
    SetYE(1000); // the balance line shows the ledger's after a restore
    QStringList firstRow;
    int rows = 0;
    // The results are captured by reference and checked after the click, in the test's own body,
    // where a failed comparison ends the test and not just this callback.
    WhenShown<TDeletedEntriesDialog>([&](TDeletedEntriesDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("已删除的记录"));
        auto* table = Child<QTableWidget>(dialog, "DeletedEntriesTable");
        rows = table->rowCount();
        for (int column = 0; column < table->columnCount(); ++column)
            firstRow << table->item(0, column)->text();
        // The older deletion chosen alone, by a click on its row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(1, 1)).center());
        Press(dialog, "RestoreButton");
    });
    books.Click(button);
    QTRY_COMPARE(books.dialogs.Texts().size(), 2);
    QCOMPARE(rows, 2);
    QCOMPARE(firstRow,
             (QStringList{QStringLiteral("2008-03-15 16:46:00"), QStringLiteral("ZC080315001"),
                          QStringLiteral("2008-03-15"), kExpense, QStringLiteral("餐饮"),
                          QStringLiteral("30"), QStringLiteral("午饭")}));
    QCOMPARE(books.dialogs.Texts().last(), QStringLiteral("已恢复 1 条记录：SR080315001"));
    QCOMPARE(books.Amount(QStringLiteral("SR080315001")), 100.0);
    // Exactly 1000, not 1100: restoring the income doesn't add its 100 to the balance.
    QCOMPARE(books.form->ZTJELabel->text(), QStringLiteral("1000 元"));
    QCOMPARE(purso::DeletedEntries().size(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestEntryEditing)
#include "test_entry_editing.moc"
