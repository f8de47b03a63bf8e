// The main window's frame: set-up, balance line, navigation and page sizes,
// the close image and the exit confirmation.
#include "platform/widgets/datepicker.h"
#include "store/ledger.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/wide_dates.h"
#include "tests/fixtures/window_driver.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// Each test builds its own WindowDriver, so a click or entry in one test does not carry over to
// the next through the form. Where a slot has a partner ending in _data, Qt Test runs the partner
// first to fill a table and then calls the slot once per row, where QFETCH reads the columns by
// name and type.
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
    void datePickersShowTheWidestDateWhole_data();
    void datePickersShowTheWidestDateWhole();
    void calendarShowsEveryRow_data();
    void calendarShowsEveryRow();
    void totalsAndBalanceShowTheirWholeText_data();
    void totalsAndBalanceShowTheirWholeText();
};

namespace {

// The window's font, which the pickers inherit.
QFont WindowFont() {
    // The size is given in pixels because the tests below compare pixelSize() with 12; a font
    // sized in points would return -1 there.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    return font;
}

// Whether the picker's line edit shows its text from its first character
// with the cursor at its end, i.e. without scrolling any of it away.
bool ShowsWholeText(TDateTimePicker* picker) {
    // The picker's text is drawn by the line edit inside it. Moving the cursor to the end makes
    // the edit scroll if the text is too long, which is what the two tests below detect: the
    // position under the left edge is then greater than 0. The cursor's own rectangle must also
    // end inside the contents, or the last character is cut.
    auto* edit = picker->findChild<QLineEdit*>();
    edit->end(false);
    const QRect area = edit->contentsRect();
    return edit->cursorPositionAt(QPoint(area.left() + 1, area.center().y())) == 0 &&
           edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().right() <= area.right();
}

} // namespace

void TestMainWindow::datePickersShowTheWidestDateWhole_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("inWindowFont"); // the pickers whose dates fit as drawn
    // The order matters: the zh_CN row takes the first two names with mid(0, 2), which must be the
    // entry pages' pickers.
    const QStringList all{QStringLiteral("SRDateTimePicker"), QStringLiteral("ZCDateTimePicker"),
                          QStringLiteral("DateTimePicker1"), QStringLiteral("DateTimePicker2")};
    // An empty list drops only the font check. Place, size and whole text are still checked for
    // all four pickers.
    QTest::newRow("C") << QLocale::c() << QStringList();
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << all;
    // "2026/10/28" fits the entry pages' pickers, not the query page's narrower ones.
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << all.mid(0, 2);
    // This locale is looked up while the table is filled, with the same font the pickers use, so
    // the row's name carries the locale found and a failure tells which one it was.
    const QLocale widest = WidestShortDateLocale(WindowFont());
    QTest::newRow(qPrintable(QStringLiteral("widest short date: ") + widest.name()))
        << widest << QStringList();
}

// Every picker of the pages keeps its place and size and shows the widest
// date of the user's short format whole; one whose dates fit keeps the
// window's font.
void TestMainWindow::datePickersShowTheWidestDateWhole() {
    QFETCH(QLocale, locale);
    QFETCH(QStringList, inWindowFont);
    // Declared before the window, this object is destroyed after it, so it covers the whole life
    // of the pickers.
    const DefaultLocale use(locale);
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    window.Click(form.SpeedButton3);
    const QDate widest = WidestShortDay(locale, WindowFont());
    const QList<std::pair<TDateTimePicker*, QRect>> pickers{
        {form.SRDateTimePicker, QRect(72, 40, 111, 20)},
        {form.ZCDateTimePicker, QRect(72, 40, 111, 20)},
        {form.DateTimePicker1, QRect(59, 6, 89, 20)},
        {form.DateTimePicker2, QRect(212, 6, 89, 20)}};
    for (const auto& [picker, geometry] : pickers) {
        // The date is set before the geometry is compared, so a picker that grows to make room for
        // a long date fails here.
        picker->setDate(widest);
        QCOMPARE(picker->geometry(), geometry);
        QVERIFY2(ShowsWholeText(picker), qPrintable(picker->text()));
    }
    // A second loop, run once all four pickers hold the widest date, so a font changed in one
    // picker by setting another's date would show as well.
    for (const auto& [picker, geometry] : pickers)
        if (inWindowFont.contains(picker->objectName()))
            QCOMPARE(picker->findChild<QLineEdit*>()->font().pixelSize(), 12);
}

void TestMainWindow::calendarShowsEveryRow_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China);
}

// The drop-down calendar shows its six weeks whole, the last included.
void TestMainWindow::calendarShowsEveryRow() {
    QFETCH(QLocale, locale);
    const DefaultLocale use(locale);
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    window.Click(form.SpeedButton3);
    TDateTimePicker* picker = form.DateTimePicker1;
    // QVERIFY returns from the test on failure, so an inactive window is reported here and not as
    // a calendar that never appears.
    QVERIFY(window.Active());
    // The click goes to the drop-down button at the right end: for a picker 89 wide and 20 high
    // that is the point (81, 10).
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier,
                      QPoint(picker->width() - 8, picker->height() / 2));
    QCalendarWidget* calendar = picker->calendarWidget();
    // The calendar may appear only after further events are handled, so this check keeps
    // processing them until it is visible or the time runs out.
    QTRY_VERIFY(calendar->isVisible());
    auto* view = calendar->findChild<QTableView*>();
    QVERIFY(view);
    const int lastRow = view->model()->rowCount() - 1;
    QCOMPARE(lastRow, 6); // the days' names and six weeks
    const QRect last = view->visualRect(view->model()->index(lastRow, 0));
    // visualRect is in viewport coordinates and bottom() is the last pixel row inside the
    // rectangle, so it must be strictly less than the height. The next check stops a view from
    // passing by squeezing its rows below the height of their text.
    QVERIFY2(last.bottom() < view->viewport()->height(),
             qPrintable(QString::number(last.bottom())));
    QVERIFY(last.height() >= view->fontMetrics().height());
    QVERIFY(calendar->window()->height() >= calendar->sizeHint().height());
    QTest::keyClick(calendar, Qt::Key_Escape);
}

void TestMainWindow::totalsAndBalanceShowTheirWholeText_data() {
    QTest::addColumn<double>("amount"); // of each of the two incomes and the one expense
    QTest::addColumn<double>("balance");
    // With two incomes and one expense of this amount, the income total is 150.5 and the expense
    // total 75.25.
    QTest::newRow("as the window was drawn for") << 75.25 << 1500.75;
    QTest::newRow("a hundred thousand entries' totals") << 12249900.5 << 24499800.0;
    QTest::newRow("fifteen digits") << 61728394506.175 << -123456789012.35;
    // Twice this amount is 1.234567890123456e20, which in 15 digits is 1.23456789012346E20, so the
    // income total needs as many digits as the balance beside it.
    QTest::newRow("beyond fifteen digits") << 6.17283945061728e19 << -1.23456789012346e20;
}

// The totals and the balance show their whole text, " 元" included, each
// within its room: the income total before "合计支出：", the others before the
// edge. A text that fits keeps the window's font.
void TestMainWindow::totalsAndBalanceShowTheirWholeText() {
    QFETCH(double, amount);
    QFETCH(double, balance);
    // The clock is fixed so that the entries of 10 March 2008 lie in the current month, whatever
    // day the test runs.
    SetClockForTesting([] { return QDateTime(QDate(2008, 3, 15), QTime(10, 30)); });
    WindowDriver window;
    SetYE(balance);
    // Only the first element names std::pair; the braced ones after it take its type. Each number
    // carries the entry's day, 080310, followed by a sequence of three digits.
    for (const auto& [dh, type] :
         {std::pair{"SR080310001", kIncome}, {"SR080310002", kIncome}, {"ZC080310001", kExpense}})
        SaveSZ(Entry(QString::fromLatin1(dh), Day(2008, 3, 10), type, amount));
    // Set again after the saves, so the balance shown is the row's figure whatever the saves did
    // to it. It has to happen before OpenWindow, since the line is read below without any refresh.
    SetYE(balance);
    window.OpenWindow();
    TMainForm& form = *window.form;
    window.Click(form.SpeedButton3);
    // The fixed clock is dropped as soon as the query page has been filled and before the first
    // check. A failing check returns at once and would otherwise leave the clock fixed for the
    // tests that follow.
    SetClockForTesting({});
    // Each label is paired with the x its text must stay left of: the start of Label14, the right
    // edge of Panel6, and the right edge of the form.
    const QList<std::pair<QLabel*, int>> labels{{form.SRLabel, form.Label14->x()},
                                                {form.ZCLabel, form.Panel6->width()},
                                                {form.ZTJELabel, form.width()}};
    for (const auto& [label, edge] : labels) {
        QVERIFY2(label->text().endsWith(QStringLiteral(" 元")), qPrintable(label->text()));
        // sizeHint is the width the whole text needs in the label's present font. The check after
        // it keeps a label from meeting this one by growing over its neighbour.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        QVERIFY2(label->geometry().right() < edge, qPrintable(label->text()));
    }
    // The left ends must not move either: room may be gained only to the right or by a smaller
    // font.
    QCOMPARE(form.SRLabel->pos(), QPoint(74, 6));
    QCOMPARE(form.ZCLabel->pos(), QPoint(219, 6));
    QCOMPARE(form.ZTJELabel->pos(), QPoint(200, 256));
    // Only the 75.25 row is below 100, and its texts must fit without any change of font. The rows
    // with longer figures are free to use a smaller one.
    if (amount < 100)
        for (const auto& [label, edge] : labels)
            QCOMPARE(label->font().pixelSize(), 12);
}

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
    // The panel and the image tile the window without a gap: 120 + 677 = 797 wide, and both are
    // the full 278 high.
    QCOMPARE(form.Panel8->geometry(), QRect(0, 0, 120, 278));
    QCOMPARE(form.Image1->geometry(), QRect(120, 0, 677, 278));
    const QList<QPair<QToolButton*, QString>> buttons = {
        {form.SpeedButton1, QStringLiteral("收入登记")},
        {form.SpeedButton2, QStringLiteral("支出登记")},
        {form.SpeedButton3, QStringLiteral("收支查询")},
        {form.SpeedButton4, QStringLiteral("收支项目设置")},
        {form.SpeedButton5, QStringLiteral("系统初始化")},
        {form.SpeedButton7, QStringLiteral("退出")}};
    // The five page buttons are 34 apart, starting at 8. The exit button stands away from them at
    // 232, where the next step would have been 178.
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
    // Zero counts with the negative balances: green is for amounts above zero only.
    QTest::newRow("zero is red") << 0.0 << QStringLiteral("0 元") << red;
    QTest::newRow("positive is green") << 1500.75 << QStringLiteral("1500.75 元") << green;
    QTest::newRow("negative is red") << -12.0 << QStringLiteral("-12 元") << red;
    // The sum is held as 0.30000000000000004, so this row fails if the line shows more than 15
    // digits.
    QTest::newRow("fifteen digits") << 0.1 + 0.2 << QStringLiteral("0.3 元") << green;
    QTest::newRow("quarter") << -20.25 << QStringLiteral("-20.25 元") << red;
}

void TestMainWindow::balanceLine() {
    QFETCH(double, balance);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    WindowDriver window;
    // The balance is stored before the window opens, because the line is checked as filled on
    // opening.
    SetYE(balance);
    window.OpenWindow();
    const TMainForm& form = *window.form;
    QCOMPARE(form.ZTJELabel->text(), text);
    QCOMPARE(form.ZTJELabel->palette().color(QPalette::WindowText), colour);
}

void TestMainWindow::navigationSizesThePageArea_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QSize>("area");
    // The close image sits directly right of the page area, which starts at x 120, so its left
    // edge is 120 plus the area's width: 120 + 305 = 425, 120 + 663 = 783.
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
    // The two arrays run in parallel and the table's button numbers start at 1, hence the index
    // button - 1 in both.
    QToolButton* buttons[] = {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3,
                              form.SpeedButton4, form.SpeedButton5};
    QWidget* sheets[] = {form.TabSheet1, form.TabSheet2, form.TabSheet3, form.TabSheet4,
                         form.TabSheet5};
    window.Click(buttons[button - 1]);
    // Checked first, with the dialogs' texts as the message, so that an unexpected error dialog is
    // named before the checks it may have upset.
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
    // The second click comes while the income page is still open, so the area must widen from 305
    // to 663 and the close image move from 425 to 783 on a switch of pages too.
    window.Click(form.SpeedButton3);
    QCOMPARE(form.PageControl1->width(), 663);
    QCOMPARE(form.Image2->x(), 783);
    QTest::mouseClick(form.Image2, Qt::LeftButton);
    QVERIFY(!form.PageControl1->isVisible());
    QVERIFY(!form.Image2->isVisible());
}

// An unsaved amount must not survive hiding the page and opening it again with the same button.
// The current page does not change on that second click, so the clearing cannot depend on a page
// change alone.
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
    // The answer is queued before the click, so it is ready when the question comes up.
    window.dialogs.AnswerNext(ok);
    window.Click(form.SpeedButton7);
    QTRY_COMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(window.dialogs.shown[0].text, QStringLiteral("确定要退出系统吗?"));
    QCOMPARE(window.dialogs.shown[0].caption, QStringLiteral("提示"));
    // OK must leave the window hidden and Cancel must leave it visible, hence the negation.
    QCOMPARE(form.isVisible(), !ok);
}

void TestMainWindow::titleBarCloseAsksNothing() {
    WindowDriver window;
    window.OpenWindow();
    TMainForm& form = *window.form;
    // close() returns false if the close event is refused, so this also shows that the window
    // agreed to go. The question belongs to the exit button's path alone.
    QVERIFY(form.close());
    QVERIFY(window.dialogs.shown.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
