// What a screen reader is told about the main window, read from the
// accessibility tree (QAccessible) of the offscreen window: names, roles,
// the grid's headers and selection, and press actions that never block.
#include "store/ledger.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2008, 3, 15), QTime(10, 30));

QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    Q_ASSERT(iface);
    return iface;
}

QString Name(QObject* object) {
    return Accessible(object)->text(QAccessible::Name);
}

void Press(QObject* object) {
    QAccessibleActionInterface* actions = Accessible(object)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
}

// Every control of the window that the user types into or picks from.
QList<QWidget*> Inputs(const QWidget& form) {
    QList<QWidget*> inputs;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        // The date pickers' own text fields are parts of the pickers.
        if (widget->objectName().startsWith(QStringLiteral("qt_"))) continue;
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
            inputs << widget;
    }
    return inputs;
}

class AccessibleWindow : public WindowDriver {
public:
    AccessibleWindow() {
        SetClockForTesting([] { return kNow; });
        SetYE(1500.75);
        SaveSZ(Entry(QStringLiteral("SR080310001"), Day(2008, 3, 10), kIncome, 100));
        SaveSZ(Entry(QStringLiteral("ZC080312001"), Day(2008, 3, 12), kExpense, 30));
        OpenWindow();
    }
    ~AccessibleWindow() { SetClockForTesting({}); }
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void inputsAreNamedByTheirLabels_data();
    void inputsAreNamedByTheirLabels();
    void everyInputIsNamed();
    void valuesAreReadWithTheirCaptions();
    void mainWindowIsAWindow();
    void closeImageIsAButton();
    void navigationButtonsAreButtons();
    void gridAnnouncesHeadersAndSelection();
    void exitPressReturnsBeforeTheBox();
    void deletePressReturnsBeforeTheBox();
};

void TestAccessibility::inputsAreNamedByTheirLabels_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    const QList<std::tuple<const char*, const char*, QString>> rows{
        {"SRDHEdit", "Label6", QStringLiteral("收入单号")},
        {"SRDateTimePicker", "Label1", QStringLiteral("收入日期")},
        {"SRItemComboBox", "Label2", QStringLiteral("收入项目")},
        {"SRJEEdit", "Label4", QStringLiteral("收入金额")},
        {"SRRemarkMemo", "Label5", QStringLiteral("备注")},
        {"ZCDHEdit", "Label10", QStringLiteral("支出单号")},
        {"ZCDateTimePicker", "Label3", QStringLiteral("支出日期")},
        {"ZCItemComboBox", "Label7", QStringLiteral("支出项目")},
        {"ZCJEEdit", "Label8", QStringLiteral("支出金额")},
        {"ZCRemarkMemo", "Label9", QStringLiteral("备注")},
        {"DateTimePicker1", "Label11", QStringLiteral("起始日期")},
        {"DateTimePicker2", "Label12", QStringLiteral("截止日期")},
        {"SZItemEditItemEdit", "Label15", QStringLiteral("收支项目")},
        {"SZItemEditTypeComboBox", "Label16", QStringLiteral("收支类型")},
        {"SYSInitYEEdit", "Label17", QStringLiteral("余额")},
    };
    for (const auto& [input, label, name] : rows)
        QTest::newRow(input) << QString::fromLatin1(input) << QString::fromLatin1(label) << name;
}

// Named by the label beside it, not by the group box around it, also while
// an item box or the balance editor is still empty.
void TestAccessibility::inputsAreNamedByTheirLabels() {
    QFETCH(QString, input);
    QFETCH(QString, label);
    QFETCH(QString, name);
    AccessibleWindow window;
    QWidget* control = window.form->findChild<QWidget*>(input);
    const QLabel* caption = window.form->findChild<QLabel*>(label);
    QVERIFY(control && caption);
    QCOMPARE(caption->text(), name);
    QCOMPARE(Name(control), name);
    const auto labels = Accessible(control)->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->object(), caption);
}

// No input of the window is left to be announced as a bare "edit".
void TestAccessibility::everyInputIsNamed() {
    AccessibleWindow window;
    window.form->SpeedButton1->click(); // the voucher box then holds a number
    const QList<QWidget*> inputs = Inputs(*window.form);
    QCOMPARE(inputs.size(), 15);
    for (QWidget* input : inputs)
        QVERIFY2(!Name(input).isEmpty(), qPrintable(input->objectName()));
    QCOMPARE(Accessible(window.form->SRDHEdit)->text(QAccessible::Value),
             QStringLiteral("SR080315001"));
    // A list with a choice keeps its label's name; the choice is its value.
    QComboBox* types = window.form->SZItemEditTypeComboBox;
    types->setCurrentIndex(1);
    QCOMPARE(Name(types), QStringLiteral("收支类型"));
    QCOMPARE(Accessible(types)->text(QAccessible::Value), QStringLiteral("支出"));
}

// A value label is read after its caption, and follows the value it shows.
void TestAccessibility::valuesAreReadWithTheirCaptions() {
    AccessibleWindow window;
    QCOMPARE(Name(window.form->ZTJELabel), QStringLiteral("当前余额：1570.75 元"));
    window.form->SpeedButton3->click();
    QCOMPARE(Name(window.form->SRLabel), QStringLiteral("合计收入：100 元"));
    QCOMPARE(Name(window.form->ZCLabel), QStringLiteral("合计支出：30 元"));
    QCOMPARE(Name(window.form->SZCXStringGrid), QStringLiteral("收支明细"));

    SetYE(-12);
    window.form->ShowYE();
    QCOMPARE(Name(window.form->ZTJELabel), QStringLiteral("当前余额：-12 元"));
    QCOMPARE(Accessible(window.form->ZTJELabel)->role(), QAccessible::StaticText);
}

// Announced as a window with its title, and the frame of its contents, so
// that positions inside it are reckoned from it.
void TestAccessibility::mainWindowIsAWindow() {
    AccessibleWindow window;
    QAccessibleInterface* iface = Accessible(window.form.get());
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Purso V1.2"));
    QCOMPARE(iface->rect().size(), QSize(797, 278));
    QAccessibleInterface* bar = Accessible(window.form->SpeedButton1);
    QAccessibleInterface* ancestor = bar->parent();
    while (ancestor && ancestor->role() != QAccessible::Window)
        ancestor = ancestor->parent();
    QVERIFY(ancestor);
    QCOMPARE(ancestor->object(), window.form.get());
    QCOMPARE(bar->rect().topLeft() - iface->rect().topLeft(), QPoint(16, 8));
}

void TestAccessibility::closeImageIsAButton() {
    AccessibleWindow window;
    window.form->SpeedButton1->click();
    QAccessibleInterface* iface = Accessible(window.form->Image2);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("关闭页面"));
    Press(window.form->Image2);
    QVERIFY(!window.form->PageControl1->isVisible());
    QVERIFY(!window.form->Image2->isVisible());
}

void TestAccessibility::navigationButtonsAreButtons() {
    AccessibleWindow window;
    QAccessibleInterface* iface = Accessible(window.form->SpeedButton4);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("收支项目设置"));
    Press(window.form->SpeedButton4);
    QVERIFY(window.form->PageControl1->isVisible());
    QCOMPARE(window.form->PageControl1->currentWidget(), window.form->TabSheet4);
    QVERIFY(window.dialogs.shown.isEmpty());
}

// The grid's cells carry their column's header; the current row is the
// selected one, as the reader says when the user moves through the rows.
void TestAccessibility::gridAnnouncesHeadersAndSelection() {
    AccessibleWindow window;
    window.form->SpeedButton3->click();
    QAccessibleTableInterface* table = Accessible(window.form->SZCXStringGrid)->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    const QStringList headers{QStringLiteral("收支单号"), QStringLiteral("日期"),
                              QStringLiteral("收支类型"), QStringLiteral("收支项目"),
                              QStringLiteral("收支金额"), QStringLiteral("备注")};
    QCOMPARE(table->columnCount(), headers.size());
    for (int col = 0; col < headers.size(); ++col) {
        QCOMPARE(table->columnDescription(col), headers[col]);
        QAccessibleTableCellInterface* cell = table->cellAt(1, col)->tableCellInterface();
        QVERIFY(cell);
        const QList<QAccessibleInterface*> header = cell->columnHeaderCells();
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.first()->text(QAccessible::Name), headers[col]);
    }
    QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("ZC080312001"));

    window.form->SZCXStringGrid->setFocus();
    QVERIFY(window.Active());
    QTest::keyClick(window.form->SZCXStringGrid, Qt::Key_Home);
    QCOMPARE(table->selectedRows(), QList<int>{0});
    QTest::keyClick(window.form->SZCXStringGrid, Qt::Key_Down);
    QCOMPARE(table->selectedRows(), QList<int>{1});
    QVERIFY(table->cellAt(1, 0)->state().selected);
}

// With the real message box: the press returns at once, and the box shows
// afterwards, from the event loop (here answered "取消" as soon as it shows).
void TestAccessibility::exitPressReturnsBeforeTheBox() {
    AccessibleWindow window;
    SetDialogHost(nullptr); // the real boxes, for this test
    QString boxText;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxText = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    answer.start();

    Press(window.form->SpeedButton7);
    QVERIFY(boxText.isEmpty());
    QTRY_COMPARE(boxText, QStringLiteral("确定要退出系统吗?"));
    QVERIFY(window.form->isVisible());
}

void TestAccessibility::deletePressReturnsBeforeTheBox() {
    AccessibleWindow window;
    window.form->SpeedButton3->click();
    window.dialogs.AnswerNext(true);
    Press(window.form->DelButton);
    QVERIFY(window.dialogs.shown.isEmpty());
    QTRY_COMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].text,
             QStringLiteral("确定要删除收支单号为'SR080310001'的收支记录吗?"));
    QCOMPARE(window.form->SZCXStringGrid->RowCount(), 2);
    QCOMPARE(window.form->SZCXStringGrid->Cells(1, 1), QStringLiteral("ZC080312001"));
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
