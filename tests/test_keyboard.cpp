// The main window without a mouse: every page's task done with key presses
// alone (QTest key events, no clicks), as a person who cannot use a mouse.
#include "platform/widgets/stringgrid.h"
#include "store/ledger.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

namespace {

const QDateTime kNow(QDate(2008, 3, 15), QTime(10, 30));

// One window on a fresh ledger with an item of each type and a balance of
// 100, shown and active, every key sent where the focus is.
class KeyboardUser : public WindowDriver {
public:
    KeyboardUser() {
        SetClockForTesting([] { return kNow; });
        SetYE(100);
        AddSZItem(QStringLiteral("工资"), kIncome);
        AddSZItem(QStringLiteral("餐饮"), kExpense);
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
    void leavingTypedInputAsksFirst_data();
    void leavingTypedInputAsksFirst();
    void mouseOnTheBarStillResetsWithoutAsking();
    void ctrlSSavesTheEntryPageOnView_data();
    void ctrlSSavesTheEntryPageOnView();
};

void TestKeyboard::shortcutsOpenThePagesInBarOrder_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QString>("firstInput");
    QTest::newRow("income") << 1 << QStringLiteral("TabSheet1") << QSize(305, 235)
                            << QStringLiteral("SRDateTimePicker");
    QTest::newRow("expense") << 2 << QStringLiteral("TabSheet2") << QSize(305, 235)
                             << QStringLiteral("ZCDateTimePicker");
    QTest::newRow("query") << 3 << QStringLiteral("TabSheet3") << QSize(663, 235)
                           << QStringLiteral("DateTimePicker1");
    QTest::newRow("items") << 4 << QStringLiteral("TabSheet4") << QSize(297, 235)
                           << QStringLiteral("SZItemAddButton");
    QTest::newRow("system") << 5 << QStringLiteral("TabSheet5") << QSize(193, 159)
                            << QStringLiteral("SYSInitYEButton");
    QTest::newRow("data") << 6 << QStringLiteral("TabSheet6") << QSize(663, 235)
                          << QStringLiteral("ImportBillButton");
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
    QCOMPARE(form.SpeedButton1->toolTip(), QStringLiteral("收入登记 (Ctrl+1)"));
    QCOMPARE(form.SpeedButton2->toolTip(), QStringLiteral("支出登记 (Ctrl+2)"));
    QCOMPARE(form.SpeedButton3->toolTip(), QStringLiteral("收支查询 (Ctrl+3)"));
    QCOMPARE(form.SpeedButton4->toolTip(), QStringLiteral("收支项目设置 (Ctrl+4)"));
    QCOMPARE(form.SpeedButton5->toolTip(), QStringLiteral("系统初始化 (Ctrl+5)"));
    QCOMPARE(form.SpeedButton6->toolTip(), QStringLiteral("数据管理 (Ctrl+6)"));
    QCOMPARE(form.SpeedButton1->text(), QStringLiteral("收入登记"));
}

// The window opens with the focus on the first navigation button; Tab walks
// the bar, and Space or Enter on a button opens its page with the focus on
// the page's first input.
void TestKeyboard::tabReachesTheNavigationBar() {
    KeyboardUser user;
    QVERIFY(user.Active());
    QStringList order{user.FocusName()};
    order += user.TabThrough(6);
    QCOMPARE(order, QStringList({QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton2"),
                                 QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton4"),
                                 QStringLiteral("SpeedButton5"), QStringLiteral("SpeedButton6"),
                                 QStringLiteral("SpeedButton7")}));
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Backtab);
    user.PressFocusedButton();
    QCOMPARE(user.form->PageControl1->currentWidget(), user.form->TabSheet4);
    QCOMPARE(user.FocusName(), QStringLiteral("SZItemAddButton"));

    user.Press(Qt::Key_Backtab);
    QCOMPARE(user.FocusName(), QStringLiteral("SZItemStringGrid"));
    user.Press(Qt::Key_Backtab); // out of the page, back to the bar
    QCOMPARE(user.FocusName(), QStringLiteral("SpeedButton7"));
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Backtab);
    user.Press(Qt::Key_Return);
    QCOMPARE(user.form->PageControl1->currentWidget(), user.form->TabSheet5);
    QCOMPARE(user.FocusName(), QStringLiteral("SYSInitYEButton"));
}

// A click opens the page and leaves the focus where it was, even on the
// button clicked.
void TestKeyboard::mouseOpeningSetsNoFocus() {
    KeyboardUser user;
    QVERIFY(user.Active());
    QCOMPARE(user.FocusName(), QStringLiteral("SpeedButton1"));
    for (QAbstractButton* button : {user.form->SpeedButton1, user.form->SpeedButton3}) {
        user.Click(button);
        QVERIFY(user.form->PageControl1->isVisible());
        QCOMPARE(user.FocusName(), QStringLiteral("SpeedButton1"));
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
        {1, QStringLiteral("250.5"), QStringLiteral("March"),
         QStringLiteral("保存成功，可继续输入下一笔收入记录或进行其它操作!"), 350.5},
        {2, QStringLiteral("30"), QStringLiteral("lunch"),
         QStringLiteral("保存成功，可继续输入下一笔支出记录或进行其它操作!"), 320.5}};
    for (const Walk& walk : walks) {
        user.dialogs.shown.clear();
        user.OpenPage(walk.page);
        const QString prefix = walk.page == 1 ? QStringLiteral("SR") : QStringLiteral("ZC");
        QCOMPARE(user.FocusName(), prefix + QStringLiteral("DateTimePicker"));
        user.Press(Qt::Key_Tab);
        QCOMPARE(user.FocusName(), prefix + QStringLiteral("ItemComboBox"));
        user.Press(Qt::Key_Down); // picks the page's one item
        user.Press(Qt::Key_Tab);
        user.Type(walk.amount);
        user.Press(Qt::Key_Return); // on to the remark
        user.Type(walk.remark);
        user.Press(Qt::Key_Tab);
        QCOMPARE(user.FocusName(), prefix + QStringLiteral("SaveButton"));
        user.PressFocusedButton();

        QCOMPARE(user.dialogs.Texts(), QStringList{walk.saved});
        const QString row =
            QStringLiteral(" from Base_SZ where DH='") + prefix + QStringLiteral("080315001'");
        QCOMPARE(user.Scalar(QStringLiteral("select SZItem") + row).toString(),
                 walk.page == 1 ? QStringLiteral("工资") : QStringLiteral("餐饮"));
        QCOMPARE(user.Scalar(QStringLiteral("select JE") + row).toString(), walk.amount);
        QCOMPARE(user.Scalar(QStringLiteral("select Remark") + row).toString(), walk.remark);
        QCOMPARE(GetYE(), walk.balance);
        QCOMPARE(user.form->ZTJELabel->text(),
                 QString::number(walk.balance) + QStringLiteral(" 元"));
    }
}

// The start date moved back a month with the arrow keys, "统计" pressed by
// Enter, a row chosen in the grid, "删除" pressed and confirmed.
void TestKeyboard::listsTheRangeAndDeletesAnEntry() {
    KeyboardUser user;
    SaveSZ(Entry(QStringLiteral("SR080220001"), Day(2008, 2, 20), kIncome, 40));
    SaveSZ(Entry(QStringLiteral("SR080310001"), Day(2008, 3, 10), kIncome, 100));
    SaveSZ(Entry(QStringLiteral("ZC080312001"), Day(2008, 3, 12), kExpense, 30));
    QVERIFY(user.Active());
    user.OpenPage(3);
    TStringGrid* grid = user.form->SZCXStringGrid;
    QCOMPARE(grid->RowCount(), 3); // this month's two entries

    QCOMPARE(user.FocusName(), QStringLiteral("DateTimePicker1"));
    user.Press(Qt::Key_Right); // from the day to the month
    user.Press(Qt::Key_Right);
    user.Press(Qt::Key_Down);
    QCOMPARE(user.form->DateTimePicker1->date(), QDate(2008, 2, 1));
    user.Press(Qt::Key_Return);
    QCOMPARE(grid->RowCount(), 4);
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("SR080220001"));
    QCOMPARE(user.form->SRLabel->text(), QStringLiteral("140 元"));

    QCOMPARE(user.TabThrough(8),
             QStringList({QStringLiteral("DateTimePicker2"), QStringLiteral("CXButton"),
                          QStringLiteral("PrintButton"), QStringLiteral("BrowseButton"),
                          QStringLiteral("ExportButton"), QStringLiteral("ChartButton"),
                          QStringLiteral("DelButton"), QStringLiteral("SZCXStringGrid")}));
    user.Press(Qt::Key_Home);
    user.Press(Qt::Key_Down);
    QCOMPARE(grid->Row(), 2);
    user.Press(Qt::Key_Backtab);
    QCOMPARE(user.FocusName(), QStringLiteral("DelButton"));
    user.dialogs.AnswerNext(true);
    user.PressFocusedButton();

    QCOMPARE(user.dialogs.Texts(),
             QStringList{QStringLiteral("确定要删除收支单号为'SR080310001'的收支记录吗?")});
    QCOMPARE(grid->RowCount(), 3);
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("ZC080312001"));
    QCOMPARE(user.form->SRLabel->text(), QStringLiteral("40 元"));
    QVERIFY(
        !user.Scalar(QStringLiteral("select DH from Base_SZ where DH='SR080310001'")).isValid());
}

void TestKeyboard::addsAnItem() {
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(4);
    QCOMPARE(user.FocusName(), QStringLiteral("SZItemAddButton"));
    user.PressFocusedButton();
    QCOMPARE(user.FocusName(), QStringLiteral("SZItemEditItemEdit"));
    user.Type(QStringLiteral("rent"));
    user.Press(Qt::Key_Tab);
    user.Press(Qt::Key_Down);
    user.Press(Qt::Key_Down); // "支出"
    user.Press(Qt::Key_Tab);
    QCOMPARE(user.FocusName(), QStringLiteral("SZItemEditOKButton"));
    user.PressFocusedButton();

    QVERIFY2(user.dialogs.shown.isEmpty(), qPrintable(user.dialogs.Texts().join(u'|')));
    QVERIFY(SZItemExists(QStringLiteral("rent"), kExpense));
    QVERIFY(!user.form->SZItemEditGroupBox->isVisible());
    const TStringGrid* grid = user.form->SZItemStringGrid;
    QCOMPARE(grid->Cells(1, grid->RowCount() - 1), QStringLiteral("rent"));
}

void TestKeyboard::setsTheBalance() {
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(5);
    QCOMPARE(user.FocusName(), QStringLiteral("SYSInitYEButton"));
    user.PressFocusedButton();
    QCOMPARE(user.FocusName(), QStringLiteral("SYSInitYEEdit"));
    user.Type(QStringLiteral("2500")); // over the selected old balance
    user.Press(Qt::Key_Return);
    QCOMPARE(user.FocusName(), QStringLiteral("SYSInitYEOKButton"));
    user.Press(Qt::Key_Return);
    RunQueuedHandlers();

    QVERIFY2(user.dialogs.shown.isEmpty(), qPrintable(user.dialogs.Texts().join(u'|')));
    QCOMPARE(GetYE(), 2500.0);
    QCOMPARE(user.form->ZTJELabel->text(), QStringLiteral("2500 元"));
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
    QCOMPARE(user.FocusName(), QStringLiteral("SRJEEdit"));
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
    user.Type(QStringLiteral("5"));
    user.Press(Qt::Key_Return);
    QCOMPARE(user.FocusName(), QStringLiteral("SRRemarkMemo"));
    user.Press(Qt::Key_Escape);
    QVERIFY(user.form->PageControl1->isVisible());
    QCOMPARE(user.FocusName(), QStringLiteral("SRRemarkMemo"));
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
    QCOMPARE(user.dialogs.shown[0].text, QStringLiteral("确定要退出系统吗?"));
    QCOMPARE(user.dialogs.shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(user.form->isVisible(), !ok);
}

namespace {

// How the user tries to leave an entry page holding typed input.
enum class Leave { Escape, OtherPage, SamePage, EnterOnBar, SpaceOnBar };

const QString kDropTyped = QStringLiteral("放弃未保存的输入？");

} // namespace

void TestKeyboard::leavingTypedInputAsksFirst_data() {
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("remark"); // the remark typed, else the amount
    QTest::addColumn<bool>("yes");
    const QList<std::pair<const char*, Leave>> ways{{"Esc", Leave::Escape},
                                                    {"Ctrl+2", Leave::OtherPage},
                                                    {"Ctrl+1", Leave::SamePage},
                                                    {"Tab past 保存, Enter", Leave::EnterOnBar},
                                                    {"Tab past 保存, Space", Leave::SpaceOnBar}};
    for (const auto& [name, leave] : ways) {
        QTest::addRow("%s, amount, 否", name) << leave << false << false;
        QTest::addRow("%s, remark, 否", name) << leave << true << false;
        QTest::addRow("%s, amount, 是", name) << leave << false << true;
    }
}

// "否" keeps the page as it was, typed input and focus included; "是" goes on
// as the key does on a page with nothing typed.
void TestKeyboard::leavingTypedInputAsksFirst() {
    QFETCH(Leave, leave);
    QFETCH(bool, remark);
    QFETCH(bool, yes);
    KeyboardUser user;
    QVERIFY(user.Active());
    const TMainForm& form = *user.form;
    user.OpenPage(1);
    user.Press(Qt::Key_Tab);
    user.Press(Qt::Key_Tab);
    if (remark) {
        user.Press(Qt::Key_Return);
        user.Type(QStringLiteral("lunch"));
    } else {
        user.Type(QStringLiteral("12.5"));
    }
    if (leave == Leave::EnterOnBar || leave == Leave::SpaceOnBar) {
        while (user.FocusName() != u"SRSaveButton")
            user.Press(Qt::Key_Tab);
        user.Press(Qt::Key_Tab);
        QVERIFY(user.FocusName().startsWith(u"SpeedButton"));
    } else if (remark && leave == Leave::Escape) {
        user.Press(Qt::Key_Backtab); // Esc in the remark belongs to the text
    }
    const QString focus = user.FocusName();
    user.dialogs.AnswerNext(yes);
    switch (leave) {
    case Leave::Escape:
        user.Press(Qt::Key_Escape);
        break;
    case Leave::OtherPage:
        user.OpenPage(2);
        break;
    case Leave::SamePage:
        user.OpenPage(1);
        break;
    case Leave::EnterOnBar:
        user.Press(Qt::Key_Return);
        break;
    case Leave::SpaceOnBar:
        user.Press(Qt::Key_Space);
        break;
    }
    // The question comes once the key has been handled, as every box does.
    QVERIFY(user.dialogs.shown.isEmpty());
    RunQueuedHandlers();
    QCOMPARE(user.dialogs.Texts(), QStringList{kDropTyped});
    QCOMPARE(user.dialogs.shown[0].kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(user.dialogs.shown[0].caption, QStringLiteral("提示"));

    if (!yes) {
        QVERIFY(form.PageControl1->isVisible());
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
        QCOMPARE(form.SRJEEdit->text(), remark ? QString() : QStringLiteral("12.5"));
        QCOMPARE(form.SRRemarkMemo->toPlainText(), remark ? QStringLiteral("lunch") : QString());
        QCOMPARE(user.FocusName(), focus);
        return;
    }
    if (leave == Leave::Escape) {
        QVERIFY(!form.PageControl1->isVisible());
        return;
    }
    const bool expense =
        leave == Leave::OtherPage || (leave != Leave::SamePage && focus == u"SpeedButton2");
    QCOMPARE(form.PageControl1->currentWidget(), expense ? form.TabSheet2 : form.TabSheet1);
    if (!expense) QCOMPARE(form.SRJEEdit->text(), QString()); // opened afresh
    QVERIFY(form.PageControl1->currentWidget()->isAncestorOf(QApplication::focusWidget()));
}

// A click on the bar resets the page it opens, typed input or not, and asks nothing.
void TestKeyboard::mouseOnTheBarStillResetsWithoutAsking() {
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(1);
    user.Press(Qt::Key_Tab);
    user.Press(Qt::Key_Tab);
    user.Type(QStringLiteral("12.5"));
    user.Click(user.form->SpeedButton1);
    QCOMPARE(user.form->SRJEEdit->text(), QString());
    QVERIFY(user.form->PageControl1->isVisible());
    QVERIFY(user.dialogs.shown.isEmpty());
}

void TestKeyboard::ctrlSSavesTheEntryPageOnView_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("fromRemark"); // Ctrl+Enter in the remark, else Ctrl+S in the amount
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("focus");
    QTest::newRow("income, Ctrl+S")
        << 1 << QStringLiteral("250.5") << false
        << QStringLiteral("保存成功，可继续输入下一笔收入记录或进行其它操作!")
        << QStringLiteral("SRJEEdit");
    QTest::newRow("expense, Ctrl+Enter in the remark")
        << 2 << QStringLiteral("30") << true
        << QStringLiteral("保存成功，可继续输入下一笔支出记录或进行其它操作!")
        << QStringLiteral("ZCRemarkMemo");
    // The checks of "保存" come with it: no amount, the amount box takes the focus.
    QTest::newRow("no amount, Ctrl+Enter in the remark")
        << 1 << QString() << true << QStringLiteral("请输入收入金额!")
        << QStringLiteral("SRJEEdit");
}

// The shortcut is "保存" itself: the same checks, the same box, the entry
// stored and the page reset; the focus stays where the save leaves it.
void TestKeyboard::ctrlSSavesTheEntryPageOnView() {
    QFETCH(int, page);
    QFETCH(QString, amount);
    QFETCH(bool, fromRemark);
    QFETCH(QString, shown);
    QFETCH(QString, focus);
    KeyboardUser user;
    QVERIFY(user.Active());
    user.OpenPage(page);
    user.Press(Qt::Key_Tab);
    user.Press(Qt::Key_Down); // the page's one item
    user.Press(Qt::Key_Tab);
    user.Type(amount);
    if (fromRemark) {
        user.Press(Qt::Key_Return);
        user.Type(QStringLiteral("lunch"));
        user.Press(Qt::Key_Return, Qt::ControlModifier);
    } else {
        user.Press(Qt::Key_S, Qt::ControlModifier);
    }
    RunQueuedHandlers();
    QCOMPARE(user.dialogs.Texts(), QStringList{shown});
    QCOMPARE(user.FocusName(), focus);
    const QString prefix = page == 1 ? QStringLiteral("SR") : QStringLiteral("ZC");
    const QVariant remark = user.Scalar(QStringLiteral("select Remark from Base_SZ where DH='") +
                                        prefix + QStringLiteral("080315001'"));
    if (amount.isEmpty()) {
        QVERIFY(!remark.isValid());
        QCOMPARE(user.form->SRRemarkMemo->toPlainText(), QStringLiteral("lunch"));
        return;
    }
    // Ctrl+Enter saves; it starts no new line in the remark.
    QCOMPARE(remark.toString(), fromRemark ? QStringLiteral("lunch") : QString());
    QCOMPARE(user.form->findChild<QLineEdit*>(prefix + QStringLiteral("JEEdit"))->text(),
             QString());
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
