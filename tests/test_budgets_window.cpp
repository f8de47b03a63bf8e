// Budgets in the window, driven as a person would: the expense page's line
// for the chosen item and month, the notice after a save that runs over a
// budget (exactly at it: none; a fen past: one), and the window "预算" from
// the data page: its rows and bars, editing a month's or the standing amount,
// another month, "复制上月预算", Esc.
#include "platform/widgets/datepicker.h"
#include "store/budgets.h"
#include "store/ledger.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"
#include "ui/budget_bar.h"
#include "ui/budget_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace purso;

namespace {

// Every "this month" in the tests is November 2026, because init() hands this instant to the
// application's clock. The entries dated November count as this month's spending and the October
// one as last month's.
const QDateTime kNow(QDate(2026, 11, 20), QTime(10, 30));
const QString kFood = QStringLiteral("餐饮");
const QString kRent = QStringLiteral("居住");
const QString kTravel = QStringLiteral("交通");
const QString kNovember = QStringLiteral("2026-11");
const QString kSaved = QStringLiteral("保存成功，可继续输入下一笔支出记录或进行其它操作!");

// A window on a ledger of three expense items: 餐饮 800 a month with 12.5
// spent this month, 居住 with 1200 spent and no budget, 交通 nothing; all
// expense 2425 a month.
class BudgetWindow : public WindowDriver {
public:
    // The item catalogue is emptied first so that it holds exactly these three names. The row
    // count of four in windowShowsTheMonthsBudgets, three items and the total, depends on that.
    BudgetWindow() {
        ledger.Exec(QStringLiteral("delete from Base_SZItem"));
        for (const QString& item : {kFood, kRent, kTravel})
            AddSZItem(item, kExpense);
        // The two November entries add up to 12.5 + 1200 = 1212.5, the figure from which the
        // total's expectations are worked out.
        SaveSZ(Entry(QStringLiteral("ZC261102001"), Day(2026, 11, 2), kExpense, 12.5, kFood));
        SaveSZ(Entry(QStringLiteral("ZC261103001"), Day(2026, 11, 3), kExpense, 1200, kRent));
        // This one counts only when October is shown: 640 there, and nothing towards November.
        SaveSZ(Entry(QStringLiteral("ZC261015001"), Day(2026, 10, 15), kExpense, 640, kFood));
        // A standing amount holds for each month that has no amount of its own, so October and
        // November both show 800 here.
        SetBudget(kFood, kStandingMonth, 800);
        // 2425 is twice 1212.5. The total therefore stands at 50 %, and one more expense of 1212.5
        // lands exactly on the budget.
        SetBudget(kTotalBudget, kStandingMonth, 2425);
        OpenWindow();
    }

    void OpenExpensePage() const { Click(form->SpeedButton2); }
    // The item must be in the box: findText() gives -1 for an unknown name, and setting that index
    // would clear the choice without an error.
    void Pick(const QString& item) const {
        form->ZCItemComboBox->setCurrentIndex(form->ZCItemComboBox->findText(item));
    }
    // Needs the expense page open. The amount box is cleared first because keyClicks() adds to the
    // text already there.
    void SaveExpense(const QString& item, const QString& amount) {
        Pick(item);
        form->ZCJEEdit->clear();
        QTest::keyClicks(form->ZCJEEdit, amount);
        Click(form->ZCSaveButton);
    }

    // Goes by the data page, as its button is there. The result is null when the window does not
    // become active in time, so callers check it before use; the key presses in EditBudget need an
    // active window to find the cell's editor by focus.
    TBudgetForm* OpenBudgets() {
        Click(form->SpeedButton6);
        Click(form->BudgetsButton);
        auto* window = form->findChild<TBudgetForm*>();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }
};

// Gives -1 when the table has no row for the item, so callers name items that are listed.
int RowOf(const TBudgetForm* window, const QString& item) {
    for (int row = 0; row < window->BudgetTable->rowCount(); ++row)
        if (window->BudgetTable->item(row, TBudgetForm::kItemColumn)->text() == item) return row;
    return -1;
}

// The texts come in column order: item, budget, source, spent, left, share. The tests compare the
// whole list or pick one text by the form's column constants.
QStringList RowTexts(const TBudgetForm* window, const QString& item) {
    const int row = RowOf(window, item);
    QStringList texts;
    for (int column = 0; column < window->BudgetTable->columnCount(); ++column)
        texts << window->BudgetTable->item(row, column)->text();
    return texts;
}

// Types into the budget cell of the item's row and presses Enter, as a person edits it.
void EditBudget(TBudgetForm* window, const QString& item, const QString& text) {
    QTableWidget* table = window->BudgetTable;
    table->setFocus();
    table->setCurrentCell(RowOf(window, item), TBudgetForm::kBudgetColumn);
    // F2 opens the cell's editor, which then takes the focus; that is how the next line gets hold
    // of it.
    QTest::keyClick(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // An editor inside a table is a child of its viewport, so this proves the keys go to the cell
    // and not to another line edit such as the month box's. On failure QVERIFY returns from this
    // helper only: the test is marked failed, but its next lines still run.
    QVERIFY(editor && editor->parentWidget() == table->viewport());
    // The old amount is removed before typing, so an empty text leaves an empty cell instead of
    // the previous figure.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Work queued by the edit has to run before the caller reads the table, the store or the
    // dialogs.
    RunQueuedHandlers();
}

// Counts exact matches only. Pixels blended at a bar's edge have other colours and are left out,
// which is why the tests ask for more than 100 pixels rather than a precise area.
int PixelsOf(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

// Qt runs init() and cleanup() around each test function and around each row of a data-driven one,
// so no test sees another's clock. Each test builds its own BudgetWindow on the stack, ledger and
// form together.
class TestBudgetsWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Set before the test body builds its window, so the form already starts on the fixed
        // date.
        SetClockForTesting([] { return kNow; });
    }
    // The empty function takes the place of the fixed clock, so the date does not outlive the
    // test.
    void cleanup() { SetClockForTesting({}); }

    void expenseLineFollowsItemAndDate();
    void noticeAfterASaveOverTheBudget_data();
    void noticeAfterASaveOverTheBudget();
    void windowShowsTheMonthsBudgets();
    void editsTheMonthOrTheStandingAmount();
    void copiesLastMonthAndClosesOnEsc();
};

void TestBudgetsWindow::expenseLineFollowsItemAndDate() {
    BudgetWindow window;
    // December gets an amount of its own, which must win over the standing 800 when the date moves
    // there.
    SetBudget(kFood, QStringLiteral("2026-12"), 100.5);
    window.OpenExpensePage();
    QLabel* line = window.form->ZCBudgetLabel;
    // With no item chosen there is nothing to report, so the line is hidden.
    QVERIFY(!line->isVisible());
    window.Pick(kFood);
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("本月已用 12.5 元 / 预算 800 元"));
    window.Pick(kTravel);
    // The item has no budget of its own. The budget for all expense does not bring the line up.
    QVERIFY(!line->isVisible());
    window.Pick(kFood);
    // Only the date changes, the item stays chosen. December has no spending yet, hence 0 of
    // 100.5.
    window.form->ZCDateTimePicker->SetDateTime(DateToDateTime(QDate(2026, 12, 5)));
    QCOMPARE(line->text(), QStringLiteral("本月已用 0 元 / 预算 100.5 元"));
    // The last day of October still belongs to October: 640 spent against the standing 800.
    window.form->ZCDateTimePicker->SetDateTime(DateToDateTime(QDate(2026, 10, 31)));
    QCOMPARE(line->text(), QStringLiteral("本月已用 640 元 / 预算 800 元"));
    // In the band below the remark, clear of every control of the page.
    QWidget* panel = window.form->Panel1;
    QCOMPARE(line->parentWidget(), panel);
    QVERIFY(line->geometry().right() < panel->width());
    QVERIFY(line->geometry().bottom() < panel->height());
    // Direct children only, because a geometry is relative to the widget's parent; rectangles of
    // deeper widgets could not be compared with the line's.
    for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != line)
            QVERIFY2(!control->geometry().intersects(line->geometry()),
                     qPrintable(control->objectName()));
}

// 餐饮 has spent 12.5 of 800, all expense 1212.5 of 2425.
void TestBudgetsWindow::noticeAfterASaveOverTheBudget_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("amount");
    // The texts of all dialogs the save brings up, in order. The success message comes first in
    // each row.
    QTest::addColumn<QStringList>("boxes");
    // 12.5 + 787.5 = 800, which is at the budget and not over it. All expense reaches 2000, well
    // below 2425.
    QTest::newRow("exactly at the budget")
        << kFood << QStringLiteral("787.5") << QStringList{kSaved};
    // 800.01 against 800 is one fen over, the smallest excess there is.
    QTest::newRow("one fen past")
        << kFood << QStringLiteral("787.51")
        << QStringList{kSaved, QStringLiteral("“餐饮”本月已超出预算 0.01 元（预算 800 元）。")};
    // 1212.5 + 1212.5 = 2425, again exactly at the limit.
    QTest::newRow("the total exactly at its budget")
        << kTravel << QStringLiteral("1212.5") << QStringList{kSaved};
    // The item has no budget to exceed, so the notice speaks of the total alone.
    QTest::newRow("the total a fen past, the item without a budget")
        << kTravel << QStringLiteral("1212.51")
        << QStringList{kSaved, QStringLiteral("本月支出已超出总预算 0.01 元（预算 2425 元）。")};
    // The item reaches 1312.5, which is 512.5 over 800; all expense reaches 2512.5, which is 87.5
    // over 2425. Both sentences share one box, the item's first.
    QTest::newRow("both past")
        << kFood << QStringLiteral("1300")
        << QStringList{kSaved, QStringLiteral("“餐饮”本月已超出预算 512.5 元（预算 800 元）。\n"
                                              "本月支出已超出总预算 87.5 元（预算 2425 元）。")};
}

void TestBudgetsWindow::noticeAfterASaveOverTheBudget() {
    QFETCH(QString, item);
    QFETCH(QString, amount);
    QFETCH(QStringList, boxes);
    BudgetWindow window;
    window.OpenExpensePage();
    window.SaveExpense(item, amount);
    // Comparing the whole list also catches an extra box or a wrong order.
    QCOMPARE(window.dialogs.Texts(), boxes);
    // The page starts afresh after the save, the line with it.
    QVERIFY(!window.form->ZCBudgetLabel->isVisible());
    window.Pick(kFood);
    // Only the start of the text is checked, since the amount spent differs from row to row.
    QVERIFY(window.form->ZCBudgetLabel->text().startsWith(QStringLiteral("本月已用 ")));
}

void TestBudgetsWindow::windowShowsTheMonthsBudgets() {
    BudgetWindow window;
    TBudgetForm* budgets = window.OpenBudgets();
    QVERIFY(budgets);
    // Not modal, so the main window stays usable beside it; editsTheMonthOrTheStandingAmount works
    // in both at once.
    QVERIFY(budgets->isVisible() && budgets->isWindow() && !budgets->isModal());
    QCOMPARE(budgets->windowTitle(), QStringLiteral("预算"));
    // Different limits mean that the window can be resized.
    QVERIFY(budgets->minimumSize() != budgets->maximumSize());
    QCOMPARE(budgets->Month(), kNovember);
    QCOMPARE(budgets->MonthEdit->accessibleName(), QStringLiteral("月份"));
    QVERIFY(!budgets->BudgetTable->accessibleName().isEmpty());
    QCOMPARE(budgets->BudgetTable->rowCount(), 4);
    // 2425 - 1212.5 leaves 1212.5, which is 50 %.
    QCOMPARE(RowTexts(budgets, QStringLiteral("全部支出（总预算）")),
             (QStringList{QStringLiteral("全部支出（总预算）"), QStringLiteral("2425"),
                          QStringLiteral("每月"), QStringLiteral("1212.5"),
                          QStringLiteral("1212.5"), QStringLiteral("50%")}));
    // 12.5 of 800 is 1.5625 %, shown rounded as 2 %.
    QCOMPARE(RowTexts(budgets, kFood),
             (QStringList{kFood, QStringLiteral("800"), QStringLiteral("每月"),
                          QStringLiteral("12.5"), QStringLiteral("787.5"), QStringLiteral("2%")}));
    // Without a budget the spending still shows, while amount, source, rest and share stay empty.
    QCOMPARE(RowTexts(budgets, kRent), (QStringList{kRent, QString(), QString(),
                                                    QStringLiteral("1200"), QString(), QString()}));
    // The bars: red past the budget, amber past 80 %, none without a budget.
    SetBudget(kRent, kNovember, 1000);
    // The budget was written straight to the store, so the window has to read the month again. The
    // item is now at 1200 of 1000, hence -200 left.
    budgets->ShowMonth(kNow.date());
    QCOMPARE(RowTexts(budgets, kRent)[TBudgetForm::kLeftColumn], QStringLiteral("-200"));
    QVERIFY(PixelsOf(budgets->BudgetTable->viewport(), LevelColour(BudgetLevel::Over)) > 100);
    // The other two budgets stand at 50 % and 2 %, so nothing may be amber yet.
    QCOMPARE(PixelsOf(budgets->BudgetTable->viewport(), LevelColour(BudgetLevel::Near)), 0);
    SetBudget(kRent, kNovember, 1400);
    // 1200 of 1400 is about 86 %: past 80 % but within the budget, so the bar turns from red to
    // amber.
    budgets->ShowMonth(kNow.date());
    QCOMPARE(PixelsOf(budgets->BudgetTable->viewport(), LevelColour(BudgetLevel::Over)), 0);
    QVERIFY(PixelsOf(budgets->BudgetTable->viewport(), LevelColour(BudgetLevel::Near)) > 100);
    // Another month from the month box.
    budgets->MonthEdit->setFocus();
    // The Down key steps the current section, so the month has to be chosen for it to go from
    // November to October.
    budgets->MonthEdit->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(budgets->MonthEdit, Qt::Key_Down);
    QCOMPARE(budgets->Month(), QStringLiteral("2026-10"));
    QCOMPARE(RowTexts(budgets, kFood)[TBudgetForm::kSpentColumn], QStringLiteral("640"));
    // The 1400 was set for November alone and must not show in October.
    QCOMPARE(RowTexts(budgets, kRent)[TBudgetForm::kBudgetColumn], QString());
}

void TestBudgetsWindow::editsTheMonthOrTheStandingAmount() {
    BudgetWindow window;
    TBudgetForm* budgets = window.OpenBudgets();
    // The window starts in the mode that changes the shown month only.
    QVERIFY(budgets->MonthOnlyButton->isChecked());
    EditBudget(budgets, kTravel, QStringLiteral("300"));
    QCOMPARE(BudgetOf(kTravel, kNovember)->Amount, 300.0);
    QVERIFY(BudgetOf(kTravel, kNovember)->Override);
    // A month's own amount does not reach the next month.
    QVERIFY(!BudgetOf(kTravel, QStringLiteral("2026-12")));
    QCOMPARE(RowTexts(budgets, kTravel)[TBudgetForm::kSourceColumn], QStringLiteral("本月"));

    QTest::mouseClick(budgets->StandingButton, Qt::LeftButton);
    EditBudget(budgets, kRent, QStringLiteral("1500"));
    // A standing amount answers for a month far ahead that was never touched.
    QCOMPARE(BudgetOf(kRent, QStringLiteral("2027-03"))->Amount, 1500.0);
    QCOMPARE(RowTexts(budgets, kRent)[TBudgetForm::kSourceColumn], QStringLiteral("每月"));
    QCOMPARE(RowTexts(budgets, kRent)[TBudgetForm::kLeftColumn], QStringLiteral("300"));
    // An emptied cell takes the standing budget away.
    EditBudget(budgets, kFood, QString());
    // The item had a standing amount and none for November itself, so nothing is left once that
    // goes.
    QVERIFY(!BudgetOf(kFood, kNovember));
    // Accepted edits are silent. The list being empty here also means that the next comparison
    // sees the refusal alone.
    QVERIFY(window.dialogs.shown.isEmpty());

    // A refusal says why and leaves the budget as it was.
    EditBudget(budgets, kRent, QStringLiteral("-5"));
    QCOMPARE(window.dialogs.Texts(), QStringList{QStringLiteral("预算金额不能小于 0!")});
    QCOMPARE(RowTexts(budgets, kRent)[TBudgetForm::kBudgetColumn], QStringLiteral("1500"));

    // The expense page's line follows the window's changes.
    window.Click(window.form->SpeedButton2);
    window.Pick(kRent);
    QCOMPARE(window.form->ZCBudgetLabel->text(), QStringLiteral("本月已用 1200 元 / 预算 1500 元"));
    // The edit happens in the budget window while the expense page keeps its item; the page's line
    // has to refresh without another pick.
    EditBudget(budgets, kRent, QStringLiteral("1600"));
    QCOMPARE(window.form->ZCBudgetLabel->text(), QStringLiteral("本月已用 1200 元 / 预算 1600 元"));
}

void TestBudgetsWindow::copiesLastMonthAndClosesOnEsc() {
    BudgetWindow window;
    // Two amounts set for October itself. They differ from the standing 800 and 2425, so the
    // checks below can tell which was used.
    SetBudget(kFood, QStringLiteral("2026-10"), 600);
    SetBudget(kTotalBudget, QStringLiteral("2026-10"), 2500);
    TBudgetForm* budgets = window.OpenBudgets();
    window.Click(budgets->CopyButton);
    // Only amounts set for last month itself are counted and copied, here one item and the total.
    QCOMPARE(window.dialogs.Texts(),
             QStringList{QStringLiteral("已将上月单独设定的 2 项预算复制到本月。")});
    QCOMPARE(RowTexts(budgets, kFood)[TBudgetForm::kBudgetColumn], QStringLiteral("600"));
    QCOMPARE(RowTexts(budgets, kFood)[TBudgetForm::kSourceColumn], QStringLiteral("本月"));
    // The copied 2500 now wins over the standing 2425.
    QCOMPARE(BudgetOf(kTotalBudget, kNovember)->Amount, 2500.0);
    // With September shown, last month is August, which has only standing amounts.
    budgets->ShowMonth(QDate(2026, 9, 1));
    window.Click(budgets->CopyButton);
    // The earlier notice is still in the list, so only the newest text is compared.
    QCOMPARE(window.dialogs.Texts().last(),
             QStringLiteral("上月没有单独设定的预算，没有可复制的。"));

    budgets->BudgetTable->setFocus();
    QTest::keyClick(budgets->BudgetTable, Qt::Key_Escape);
    // Esc hides the window without destroying it, so the pointer stays good for the checks below.
    QVERIFY(!budgets->isVisible());
    // The button shows the same window again, on this month.
    window.Click(window.form->BudgetsButton);
    QCOMPARE(window.form->findChildren<TBudgetForm*>().size(), 1);
    QVERIFY(budgets->isVisible());
    // The window was left on September; opening it again goes back to the clock's month.
    QCOMPARE(budgets->Month(), kNovember);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestBudgetsWindow)
#include "test_budgets_window.moc"
