// The main window without a mouse: every page's task done with key presses
// alone (QTest key events, no clicks), as a person who cannot use a mouse.
#include "fixtures/store_entries.h"
#include "fixtures/window_driver.h"
#include "platform/widgets/stringgrid.h"
#include "store/ledger.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2008, 3, 15), QTime(10, 30));

// One window on a fresh ledger with an item of each type and a balance of
// 100, shown and active, every key sent where the focus is.
class KeyboardUser : public WindowDriver {
public:
    KeyboardUser() {
        SetClockForTesting([] { return kNow; });
        SetYE(100);
        AddSZItem(u"工资"_s, kIncome);
        AddSZItem(u"餐饮"_s, kExpense);
        OpenWindow();
    }
    ~KeyboardUser() { SetClockForTesting({}); }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), key, modifiers);
    }
    void Type(const QString& text) const { QTest::keyClicks(QApplication::focusWidget(), text); }
    // Ctrl and a digit: the page of that place in the navigation bar.
    void OpenPage(int number) const {
        Press(static_cast<Qt::Key>(Qt::Key_0 + number), Qt::ControlModifier);
    }
    // Space on the focused button presses it; a box it shows is waited for.
    void PressFocusedButton() const {
        Press(Qt::Key_Space);
        RunQueuedHandlers();
    }
    // The controls the focus lands on, Tab after Tab.
    QStringList TabThrough(int presses) const {
        QStringList names;
        for (int i = 0; i < presses; ++i) {
            Press(Qt::Key_Tab);
            names << FocusName();
        }
        return names;
    }
    QVariant Scalar(const QString& sql) { return ledger.Scalar(sql); }
};

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void shortcutsOpenThePagesInBarOrder_data();
    void shortcutsOpenThePagesInBarOrder();
    void tooltipsShowTheShortcuts();
    void tabReachesTheNavigationBar();
    void mouseOpeningSetsNoFocus();
    void savesAnIncomeAndAnExpense();
    void listsTheRangeAndDeletesAnEntry();
    void addsAnItem();
    void setsTheBalance();
    void escClosesThePageArea();
    void escLeavesTheRemarkAndPopupsAlone();
    void ctrlQExitsAfterConfirmation_data();
    void ctrlQExitsAfterConfirmation();
};

void TestKeyboard::shortcutsOpenThePagesInBarOrder_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QString>("firstInput");
    QTest::newRow("income") << 1 << u"TabSheet1"_s << QSize(305, 235) << u"SRDateTimePicker"_s;
    QTest::newRow("expense") << 2 << u"TabSheet2"_s << QSize(305, 235) << u"ZCDateTimePicker"_s;
    QTest::newRow("query") << 3 << u"TabSheet3"_s << QSize(663, 235) << u"DateTimePicker1"_s;
    QTest::newRow("items") << 4 << u"TabSheet4"_s << QSize(297, 235) << u"SZItemAddButton"_s;
    QTest::newRow("system") << 5 << u"TabSheet5"_s << QSize(193, 159) << u"SYSInitYEButton"_s;
    QTest::newRow("data") << 6 << u"TabSheet6"_s << QSize(193, 195) << u"ImportBillButton"_s;
}

// The shortcut does what a click does (the page initialised and sized, the
// close image placed) and then hands the focus to the page's first input.
void TestKeyboard::shortcutsOpenThePagesInBarOrder() {
    QFETCH(int, number);
    QFETCH(QString, sheet);
    QFETCH(QSize, area);
    QFETCH(QString, firstInput);
    KeyboardUser user;
    QVERIFY(user.Active());
    // From inside another page, so the shortcut also works where the focus is busy.
    user.OpenPage(number == 1 ? 2 : 1);
    user.Press(Qt::Key_Tab);
    user.OpenPage(number);
    QVERIFY(user.form->PageControl1->isVisible());
    QCOMPARE(user.form->PageControl1->currentWidget()->objectName(), sheet);
    QCOMPARE(user.form->PageControl1->size(), area);
    QCOMPARE(user.form->Image2->geometry(), QRect(120 + area.width(), 8, 16, 16));
    QCOMPARE(user.FocusName(), firstInput);
    QVERIFY2(user.dialogs.shown.isEmpty(), qPrintable(user.dialogs.Texts().join(u'|')));
}

void TestKeyboard::tooltipsShowTheShortcuts() {
    KeyboardUser user;
    const TMainForm& form = *user.form;
    QCOMPARE(form.SpeedButton1->toolTip(), u"收入登记 (Ctrl+1)"_s);
    QCOMPARE(form.SpeedButton2->toolTip(), u"支出登记 (Ctrl+2)"_s);
    QCOMPARE(form.SpeedButton3->toolTip(), u"收支查询 (Ctrl+3)"_s);
    QCOMPARE(form.SpeedButton4->toolTip(), u"收支项目设置 (Ctrl+4)"_s);
    QCOMPARE(form.SpeedButton5->toolTip(), u"系统初始化 (Ctrl+5)"_s);
    QCOMPARE(form.SpeedButton6->toolTip(), u"数据管理 (Ctrl+6)"_s);
    QCOMPARE(form.SpeedButton1->text(), u"收入登记"_s);
}

// The window opens with the focus on the first navigation button; Tab walks
// the bar, and Space or Enter on a button opens its page with the focus on
// the page's first input.
void TestKeyboard::tabReachesTheNavigationBar() {
    KeyboardUser user;
    QVERIFY(user.Active());
    QStringList order{user.FocusName()};
    order += user.TabThrough(6);
    QCOMPARE(order, QStringList({u"SpeedButton1"_s, u"SpeedButton2"_s, u"SpeedButton3"_s,
                                 u"SpeedButton4"_s, u"SpeedButton5"_s, u"SpeedButton6"_s,
                                 u"SpeedButton7"_s}));
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Backtab);
    user.PressFocusedButton();
    QCOMPARE(user.form->PageControl1->currentWidget(), user.form->TabSheet4);
    QCOMPARE(user.FocusName(), u"SZItemAddButton"_s);

    user.Press(Qt::Key_Backtab);
    QCOMPARE(user.FocusName(), u"SZItemStringGrid"_s);
    user.Press(Qt::Key_Backtab); // out of the page, back to the bar
    QCOMPARE(user.FocusName(), u"SpeedButton7"_s);
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Return);
    QCOMPARE(user.form->PageControl1->currentWidget(), user.form->TabSheet5);
    QCOMPARE(user.FocusName(), u"SYSInitYEButton"_s);
}

// A click opens the page and leaves the focus where it was, even on the
// button clicked.
void TestKeyboard::mouseOpeningSetsNoFocus() {
    KeyboardUser user;
    QVERIFY(user.Active());
    QCOMPARE(user.FocusName(), u"SpeedButton1"_s);
    for (QAbstractButton* button : {user.form->SpeedButton1, user.form->SpeedButton3}) {
        user.Click(button);
        QVERIFY(user.form->PageControl1->isVisible());
        QCOMPARE(user.FocusName(), u"SpeedButton1"_s);
    }
}

void TestKeyboard::savesAnIncomeAndAnExpense() {
    KeyboardUser user;
    QVERIFY(user.Active());
    struct Walk {
        int page;
        QString amount;
        QString remark;
        QString saved;
        double balance;
    };
    const QList<Walk> walks{
        {1, u"250.5"_s, u"March"_s, u"保存成功，可继续输入下一笔收入记录或进行其它操作!"_s, 350.5},
        {2, u"30"_s, u"lunch"_s, u"保存成功，可继续输入下一笔支出记录或进行其它操作!"_s, 320.5}};
    for (const Walk& walk : walks) {
        user.dialogs.shown.clear();
        user.OpenPage(walk.page);
        const QString prefix = walk.page == 1 ? u"SR"_s : u"ZC"_s;
        QCOMPARE(user.FocusName(), prefix + u"DateTimePicker"_s);
        user.Press(Qt::Key_Tab);
        QCOMPARE(user.FocusName(), prefix + u"ItemComboBox"_s);
        user.Press(Qt::Key_Down); // picks the page's one item
        user.Press(Qt::Key_Tab);
        user.Type(walk.amount);
        user.Press(Qt::Key_Return); // on to the remark
        user.Type(walk.remark);
        user.Press(Qt::Key_Tab);
        QCOMPARE(user.FocusName(), prefix + u"SaveButton"_s);
        user.PressFocusedButton();

        QCOMPARE(user.dialogs.Texts(), QStringList{walk.saved});
        const QString row = u" from Base_SZ where DH='"_s + prefix + u"080315001'"_s;
        QCOMPARE(user.Scalar(u"select SZItem"_s + row).toString(),
                 walk.page == 1 ? u"工资"_s : u"餐饮"_s);
        QCOMPARE(user.Scalar(u"select JE"_s + row).toString(), walk.amount);
        QCOMPARE(user.Scalar(u"select Remark"_s + row).toString(), walk.remark);
        QCOMPARE(GetYE(), walk.balance);
        QCOMPARE(user.form->ZTJELabel->text(), QString::number(walk.balance) + u" 元"_s);
    }
}

// The start date moved back a month with the arrow keys, "统计" pressed by
// Enter, a row chosen in the grid, "删除" pressed and confirmed.
void TestKeyboard::listsTheRangeAndDeletesAnEntry() {
    KeyboardUser user;
    SaveSZ(Entry(u"SR080220001"_s, Day(2008, 2, 20), kIncome, 40));
    SaveSZ(Entry(u"SR080310001"_s, Day(2008, 3, 10), kIncome, 100));
    SaveSZ(Entry(u"ZC080312001"_s, Day(2008, 3, 12), kExpense, 30));
    QVERIFY(user.Active());
    user.OpenPage(3);
    TStringGrid* grid = user.form->SZCXStringGrid;
    QCOMPARE(grid->RowCount(), 3); // this month's two entries

    QCOMPARE(user.FocusName(), u"DateTimePicker1"_s);
    user.Press(Qt::Key_Right); // from the day to the month
    user.Press(Qt::Key_Right);
    user.Press(Qt::Key_Down);
    QCOMPARE(user.form->DateTimePicker1->date(), QDate(2008, 2, 1));
    user.Press(Qt::Key_Return);
    QCOMPARE(grid->RowCount(), 4);
    QCOMPARE(grid->Cells(1, 1), u"SR080220001"_s);
    QCOMPARE(user.form->SRLabel->text(), u"140 元"_s);

    QCOMPARE(user.TabThrough(8),
             QStringList({u"DateTimePicker2"_s, u"CXButton"_s, u"PrintButton"_s, u"BrowseButton"_s,
                          u"ExportButton"_s, u"ChartButton"_s, u"DelButton"_s,
                          u"SZCXStringGrid"_s}));
    user.Press(Qt::Key_Home);
    user.Press(Qt::Key_Down);
    QCOMPARE(grid->Row(), 2);
    user.Press(Qt::Key_Backtab);
    QCOMPARE(user.FocusName(), u"DelButton"_s);
    user.dialogs.AnswerNext(true);
    user.PressFocusedButton();

    QCOMPARE(user.dialogs.Texts(),
             QStringList{u"确定要删除收支单号为'SR080310001'的收支记录吗?"_s});
    QCOMPARE(grid->RowCount(), 3);
    QCOMPARE(grid->Cells(1, 2), u"ZC080312001"_s);
    QCOMPARE(user.form->SRLabel->text(), u"40 元"_s);
    QVERIFY(!user.Scalar(u"select DH from Base_SZ where DH='SR080310001'"_s).isValid());
}

void TestKeyboard::addsAnItem() {
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(4);
    QCOMPARE(user.FocusName(), u"SZItemAddButton"_s);
    user.PressFocusedButton();
    QCOMPARE(user.FocusName(), u"SZItemEditItemEdit"_s);
    user.Type(u"rent"_s);
    user.Press(Qt::Key_Tab);
    user.Press(Qt::Key_Down);
    user.Press(Qt::Key_Down); // "支出"
    user.Press(Qt::Key_Tab);
    QCOMPARE(user.FocusName(), u"SZItemEditOKButton"_s);
    user.PressFocusedButton();

    QVERIFY2(user.dialogs.shown.isEmpty(), qPrintable(user.dialogs.Texts().join(u'|')));
    QVERIFY(SZItemExists(u"rent"_s, kExpense));
    QVERIFY(!user.form->SZItemEditGroupBox->isVisible());
    const TStringGrid* grid = user.form->SZItemStringGrid;
    QCOMPARE(grid->Cells(1, grid->RowCount() - 1), u"rent"_s);
}

void TestKeyboard::setsTheBalance() {
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(5);
    QCOMPARE(user.FocusName(), u"SYSInitYEButton"_s);
    user.PressFocusedButton();
    QCOMPARE(user.FocusName(), u"SYSInitYEEdit"_s);
    user.Type(u"2500"_s); // over the selected old balance
    user.Press(Qt::Key_Return);
    QCOMPARE(user.FocusName(), u"SYSInitYEOKButton"_s);
    user.Press(Qt::Key_Return);
    RunQueuedHandlers();

    QVERIFY2(user.dialogs.shown.isEmpty(), qPrintable(user.dialogs.Texts().join(u'|')));
    QCOMPARE(GetYE(), 2500.0);
    QCOMPARE(user.form->ZTJELabel->text(), u"2500 元"_s);
    QVERIFY(!user.form->SYSInitYEGroupBox->isVisible());
}

// Esc is the close image: the page area and the image hide, the page keeps
// its state, and the next opening initialises it again.
void TestKeyboard::escClosesThePageArea() {
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(4);
    user.PressFocusedButton(); // the item editor, in add mode
    user.Press(Qt::Key_Escape);
    QVERIFY(!user.form->PageControl1->isVisible());
    QVERIFY(!user.form->Image2->isVisible());
    QCOMPARE(int(user.form->SZItemEditMode), 1);
    user.OpenPage(4);
    QCOMPARE(int(user.form->SZItemEditMode), 3);
    QVERIFY(user.form->PageControl1->isVisible());

    // The amount box's key filter drops Esc as a character; as a key it still closes.
    user.OpenPage(1);
    user.Press(Qt::Key_Tab);
    user.Press(Qt::Key_Tab);
    QCOMPARE(user.FocusName(), u"SRJEEdit"_s);
    user.Press(Qt::Key_Escape);
    QVERIFY(!user.form->PageControl1->isVisible());
}

// In the remark, Esc belongs to the text; in an open list, to the list.
void TestKeyboard::escLeavesTheRemarkAndPopupsAlone() {
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(1);
    user.Press(Qt::Key_Tab);
    QComboBox* items = user.form->SRItemComboBox;
    user.Press(Qt::Key_F4);
    QTRY_VERIFY(items->view()->isVisible());
    QTest::keyClick(items->view(), Qt::Key_Escape);
    QTRY_VERIFY(!items->view()->isVisible());
    QVERIFY(user.form->PageControl1->isVisible());

    user.Press(Qt::Key_Tab);
    user.Type(u"5"_s);
    user.Press(Qt::Key_Return);
    QCOMPARE(user.FocusName(), u"SRRemarkMemo"_s);
    user.Press(Qt::Key_Escape);
    QVERIFY(user.form->PageControl1->isVisible());
    QCOMPARE(user.FocusName(), u"SRRemarkMemo"_s);
}

void TestKeyboard::ctrlQExitsAfterConfirmation_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK closes") << true;
    QTest::newRow("Cancel keeps running") << false;
}

void TestKeyboard::ctrlQExitsAfterConfirmation() {
    QFETCH(bool, ok);
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(1);
    user.dialogs.AnswerNext(ok);
    user.Press(Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(user.dialogs.shown.size(), 1);
    QCOMPARE(user.dialogs.shown[0].kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(user.dialogs.shown[0].text, u"确定要退出系统吗?"_s);
    QCOMPARE(user.dialogs.shown[0].caption, u"提示"_s);
    QCOMPARE(user.form->isVisible(), !ok);
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
