// The main window's frame: set-up, balance line, navigation and page sizes,
// the close image and the exit confirmation.
#include "store/ledger.h"
#include "tests/fixtures/window_driver.h"

#include <QSignalSpy>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void opensWithItsLayout();
    void balanceLine_data();
    void balanceLine();
    void navigationSizesThePageArea_data();
    void navigationSizesThePageArea();
    void closeImageHidesThePageArea();
    void sameButtonAgainReinitialisesThePage();
    void exitAsksFirst_data();
    void exitAsksFirst();
    void titleBarCloseAsksNothing();
};

void TestMainWindow::opensWithItsLayout() {
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Purso V1.2"));
    QCOMPARE(form.size(), QSize(797, 278));
    QVERIFY(!form.PageControl1->isVisible());
    QVERIFY(!form.Image2->isVisible());
    QCOMPARE(form.Label18->text(), QStringLiteral("当前余额："));
    QCOMPARE(form.Label18->pos(), QPoint(136, 256));
    QCOMPARE(form.ZTJELabel->pos(), QPoint(200, 256));
    QCOMPARE(form.Panel8->geometry(), QRect(0, 0, 120, 278));
    QCOMPARE(form.Image1->geometry(), QRect(120, 0, 677, 278));
    const QList<QPair<QToolButton*, QString>> buttons = {
        {form.SpeedButton1, QStringLiteral("收入登记")},
        {form.SpeedButton2, QStringLiteral("支出登记")},
        {form.SpeedButton3, QStringLiteral("收支查询")},
        {form.SpeedButton4, QStringLiteral("收支项目设置")},
        {form.SpeedButton5, QStringLiteral("系统初始化")},
        {form.SpeedButton7, QStringLiteral("退出")}};
    const int tops[] = {8, 42, 76, 110, 144, 232};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i].first->text(), buttons[i].second);
        QCOMPARE(buttons[i].first->geometry(), QRect(16, tops[i], 89, 22));
    }
    QVERIFY(window.dialogs.shown.isEmpty());
}

void TestMainWindow::balanceLine_data() {
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    const QColor red(255, 0, 0), green(0, 128, 0);
    QTest::newRow("zero is red") << 0.0 << QStringLiteral("0 元") << red;
    QTest::newRow("positive is green") << 1500.75 << QStringLiteral("1500.75 元") << green;
    QTest::newRow("negative is red") << -12.0 << QStringLiteral("-12 元") << red;
    QTest::newRow("fifteen digits") << 0.1 + 0.2 << QStringLiteral("0.3 元") << green;
    QTest::newRow("quarter") << -20.25 << QStringLiteral("-20.25 元") << red;
}

void TestMainWindow::balanceLine() {
    QFETCH(double, balance);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    WindowDriver window;
    SetYE(balance);
    window.OpenWindow();
    const TMainForm& form = *window.form;
    QCOMPARE(form.ZTJELabel->text(), text);
    QCOMPARE(form.ZTJELabel->palette().color(QPalette::WindowText), colour);
}

void TestMainWindow::navigationSizesThePageArea_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("closeImageLeft");
    QTest::newRow("income") << 1 << QSize(305, 235) << 425;
    QTest::newRow("expense") << 2 << QSize(305, 235) << 425;
    QTest::newRow("query") << 3 << QSize(663, 235) << 783;
    QTest::newRow("items") << 4 << QSize(297, 235) << 417;
    QTest::newRow("system") << 5 << QSize(193, 159) << 313;
}

void TestMainWindow::navigationSizesThePageArea() {
    QFETCH(int, button);
    QFETCH(QSize, area);
    QFETCH(int, closeImageLeft);
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    QToolButton* buttons[] = {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3,
                              form.SpeedButton4, form.SpeedButton5};
    QWidget* sheets[] = {form.TabSheet1, form.TabSheet2, form.TabSheet3, form.TabSheet4,
                         form.TabSheet5};
    window.Click(buttons[button - 1]);
    QVERIFY2(window.dialogs.shown.isEmpty(), qPrintable(window.dialogs.Texts().join(u'|')));
    QVERIFY(form.PageControl1->isVisible());
    QCOMPARE(form.PageControl1->currentWidget(), sheets[button - 1]);
    QCOMPARE(form.PageControl1->pos(), QPoint(120, 8));
    QCOMPARE(form.PageControl1->size(), area);
    QVERIFY(form.Image2->isVisible());
    QCOMPARE(form.Image2->geometry(), QRect(closeImageLeft, 8, 16, 16));
}

void TestMainWindow::closeImageHidesThePageArea() {
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    window.Click(form.SpeedButton1);
    window.Click(form.SpeedButton3);
    QCOMPARE(form.PageControl1->width(), 663);
    QCOMPARE(form.Image2->x(), 783);
    QTest::mouseClick(form.Image2, Qt::LeftButton);
    QVERIFY(!form.PageControl1->isVisible());
    QVERIFY(!form.Image2->isVisible());
}

void TestMainWindow::sameButtonAgainReinitialisesThePage() {
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    window.Click(form.SpeedButton1);
    form.SRJEEdit->setText(QStringLiteral("12"));
    QTest::mouseClick(form.Image2, Qt::LeftButton);
    window.Click(form.SpeedButton1);
    QVERIFY(form.SRJEEdit->text().isEmpty());
    QVERIFY(form.PageControl1->isVisible());
}

void TestMainWindow::exitAsksFirst_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK closes") << true;
    QTest::newRow("Cancel keeps running") << false;
}

void TestMainWindow::exitAsksFirst() {
    QFETCH(bool, ok);
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    window.dialogs.AnswerNext(ok);
    window.Click(form.SpeedButton7);
    QTRY_COMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(window.dialogs.shown[0].text, QStringLiteral("确定要退出系统吗?"));
    QCOMPARE(window.dialogs.shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(form.isVisible(), !ok);
}

void TestMainWindow::titleBarCloseAsksNothing() {
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    QVERIFY(form.close());
    QVERIFY(window.dialogs.shown.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
