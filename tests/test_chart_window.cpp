// "图表" on the query page and the window "收支图表", driven as a person
// would: the button's place, the notice for an empty listing, the window's
// tabs and series for the listed range, one window at a time, hover values,
// "保存图片" through the dialog seam, and the progress dialog of a long reading.
#include "common/core/numbers.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/stringgrid.h"
#include "store/budgets.h"
#include "store/dm.h"
#include "tests/fixtures/generated_ledger.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/window_driver.h"
#include "ui/FMain.h"
#include "ui/balance_colours.h"
#include "ui/chart_tables.h"
#include "ui/chart_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QImage>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtTest>
#include <memory>

namespace {

// The fixed "today". Ranges ending here stop in the middle of March 2024, so their last month,
// quarter and year are unfinished and must still be counted as periods.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 30));

// Picks the chart's series of one type, in the chart's order. QHorizontalBarSeries does not derive
// from QBarSeries, so asking for one never returns the other.
template <class Series> QList<Series*> SeriesOf(QChartView* view) {
    QList<Series*> found;
    for (QAbstractSeries* series : view->chart()->series())
        if (auto* typed = qobject_cast<Series*>(series)) found << typed;
    return found;
}

// The period axis's labels, left to right.
QStringList PeriodLabels(const TChartForm* charts) {
    auto* axis = qobject_cast<QCategoryAxis*>(
        charts->PeriodChartView->chart()->axes(Qt::Horizontal).front());
    // An axis of another type gives an empty list, which the callers' expectations on the labels
    // do not accept.
    return axis ? axis->categoriesLabels() : QStringList();
}

// Reads a total back from the page's label; the two characters cut off are the space and the unit.
double TotalOf(const QLabel* label) {
    return label->text().chopped(2).toDouble(); // "1234.5 元"
}

// Adding doubles can leave a tiny remainder, so callers with fractions round the sum to whole
// cents before comparing.
double SumOf(const QBarSet* set) {
    double sum = 0;
    for (int i = 0; i < set->count(); ++i)
        sum += set->at(i);
    return sum;
}

} // namespace

// init() prepares the clock, the ledger and the scripted dialogs, but not the main window. A test
// fills the ledger first and then calls Open() or OpenCharts(), so the window starts on the
// finished data.
class TestChartWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonSitsInTheToolRow();
    void emptyListingGivesTheNoticeOnly();
    void showsTheListedRangeOnFourTabs();
    void secondClickUpdatesTheSameWindow();
    void longRangesGoByQuarterOrYear_data();
    void longRangesGoByQuarterOrYear();
    void hoverShowsExactValues();
    void eachTabPaintsItsChart_data();
    void eachTabPaintsItsChart();
    void savesTheChartOnView_data();
    void savesTheChartOnView();
    void unwritableFolderShowsTheError();
    void longReadingShowsProgressAndCancels();
    void printingStillHasTheListing();
    void budgetTabShowsTheMonthsBudgets();
    void everyTabShowsItsFiguresAsATable();

private:
    void Open();
    void List(const QDate& from, const QDate& to);
    // Runs the queued handlers after the click, so a test can check the result on its next line.
    void Click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        RunQueuedHandlers();
    }
    // Null until the first successful click on the chart button. The window is a child of the main
    // form and is still found after it was closed.
    TChartForm* Charts() const { return form_->findChild<TChartForm*>(); }
    TChartForm* OpenCharts(const QDate& from, const QDate& to);

    // The form is declared last and works on the other two. Members are destroyed in reverse
    // order, so it goes first even without cleanup().
    std::unique_ptr<LedgerFixture> ledger_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<TMainForm> form_;
};

void TestChartWindow::init() {
    SetClockForTesting([] { return kNow; });
    ledger_ = std::make_unique<LedgerFixture>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
}

// The form goes before the dialogs and the ledger it uses. Resetting it also matters to
// OpenCharts(), which opens a new main window only when form_ is null.
void TestChartWindow::cleanup() {
    form_.reset();
    dialogs_.reset();
    ledger_.reset();
    SetClockForTesting({});
}

void TestChartWindow::Open() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    // A failure here returns from Open() only; the calling test goes on but is marked failed.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    Click(form_->SpeedButton3);
    // The chart button is on the query page, so each test that uses it has to start from there.
    QCOMPARE(form_->PageControl1->currentWidget(), form_->TabSheet3);
}

// Setting the pickers alone changes nothing in the listing; the click on the query button makes
// the range the listed one.
void TestChartWindow::List(const QDate& from, const QDate& to) {
    form_->DateTimePicker1->SetDateTime(DateToDateTime(from));
    form_->DateTimePicker2->SetDateTime(DateToDateTime(to));
    Click(form_->CXButton);
}

// Opens the main window if the test has not done so, lists the range and asks for the charts. Null
// means that no chart window came up, so callers check the result.
TChartForm* TestChartWindow::OpenCharts(const QDate& from, const QDate& to) {
    if (!form_) Open();
    List(from, to);
    Click(form_->ChartButton);
    return Charts();
}

void TestChartWindow::buttonSitsInTheToolRow() {
    Open();
    QPushButton* chart = form_->ChartButton;
    QCOMPARE(chart->text(), QStringLiteral("图表"));
    QCOMPARE(chart->parentWidget(), form_->Panel5);
    // The exact place in the row, as a shift of a few pixels would be hard to notice otherwise.
    QCOMPARE(chart->geometry(), QRect(601, 4, 45, 25));
    QCOMPARE(chart->height(), form_->BrowseButton->height());
    QCOMPARE(chart->font(), form_->BrowseButton->font());
    // Tab from "打印预览" reaches it through the tool row's later buttons only,
    // before "删除".
    form_->BrowseButton->setFocus();
    QWidget* focus = form_->BrowseButton;
    // Walks the focus chain one Tab at a time. Each stop must lie in the tool row and to the right
    // of the starting button, so a chain that leaves the row, or comes back to its start, fails
    // instead of looping on.
    while (focus != chart) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        // Reaching the delete button first would mean that the chart button comes too late in the
        // order.
        QVERIFY(focus && focus != form_->DelButton);
        QCOMPARE(focus->parentWidget(), form_->Panel5);
        QVERIFY(focus->x() > form_->BrowseButton->x());
    }
    QTest::keyClick(focus, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->DelButton);
}

void TestChartWindow::emptyListingGivesTheNoticeOnly() {
    // The entries end with 2023, so the February 2024 listed below is empty although the ledger is
    // not.
    FillGeneratedLedger(*ledger_, QDate(2023, 1, 1), QDate(2023, 12, 31));
    Open();
    List(QDate(2024, 2, 1), QDate(2024, 2, 29)); // nothing in February
    Click(form_->ChartButton);
    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Notice);
    QCOMPARE(dialogs_->shown.front().text, QStringLiteral("没有可显示的记录。"));
    // Besides showing the notice, the click must not create a window, not even a hidden one.
    QVERIFY(!Charts());
}

void TestChartWindow::showsTheListedRangeOnFourTabs() {
    // The ledger begins a month before the listed range. Bars that took in everything would
    // therefore differ from the page's totals.
    FillGeneratedLedger(*ledger_, QDate(2022, 12, 1), kNow.date());
    Open();
    // This click on the query button fixes the range for the whole test.
    List(QDate(2023, 1, 1), kNow.date());
    // A picker changed without "统计" is not the listed range.
    form_->DateTimePicker1->SetDateTime(DateToDateTime(QDate(2024, 3, 1)));
    Click(form_->ChartButton);
    TChartForm* charts = Charts();
    QVERIFY(charts);
    QVERIFY(charts->isVisible());
    QVERIFY(charts->isWindow());
    QVERIFY(!charts->isModal());
    QCOMPARE(charts->windowTitle(), QStringLiteral("收支图表"));
    QCOMPARE(charts->size(), QSize(900, 560));
    // The first tab's name depends on the length of the range; fifteen months are still shown
    // month by month.
    QStringList tabs;
    for (int i = 0; i < charts->ChartTabs->count(); ++i)
        tabs << charts->ChartTabs->tabText(i);
    QCOMPARE(tabs, (QStringList{QStringLiteral("月度收支"), QStringLiteral("支出构成"),
                                QStringLiteral("收入构成"), QStringLiteral("余额走势"),
                                QStringLiteral("预算执行")}));

    // 2023-01 to 2024-03: fifteen months of grouped bars and a net line.
    const QList<QBarSeries*> bars = SeriesOf<QBarSeries>(charts->PeriodChartView);
    const QList<QLineSeries*> net = SeriesOf<QLineSeries>(charts->PeriodChartView);
    // Two series in all: one for the grouped bars and one for the net line.
    QCOMPARE(charts->PeriodChartView->chart()->series().size(), 2);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.front()->count(), 2);
    // Income is the first set and expense the second; the other tests rely on the same order.
    QBarSet* income = bars.front()->barSets().at(0);
    QBarSet* expense = bars.front()->barSets().at(1);
    QCOMPARE(income->label(), QStringLiteral("收入"));
    QCOMPARE(income->color(), IncomeColour());
    QCOMPARE(expense->color(), ExpenseColour());
    // Twelve months of 2023 and three of 2024, the unfinished March included.
    QCOMPARE(income->count(), 15);
    QCOMPARE(net.size(), 1);
    QCOMPARE(net.front()->count(), 15);
    QCOMPARE(PeriodLabels(charts).front(), QStringLiteral("2023-01"));
    QCOMPARE(PeriodLabels(charts).back(), QStringLiteral("2024-03"));
    QCOMPARE(PeriodLabels(charts).size(), 15);
    // The bars add up to the page's totals, to the cent.
    QCOMPARE(qRound64(SumOf(income) * 100), qRound64(TotalOf(form_->SRLabel) * 100));
    // Both sides are rounded to whole cents, because the bars' sum is built from doubles while the
    // label holds a rounded text.
    QCOMPARE(qRound64(SumOf(expense) * 100), qRound64(TotalOf(form_->ZCLabel) * 100));
    // Index 3 is April 2023. The net line is income less expense for the same month.
    QCOMPARE(net.front()->at(3).y(), income->at(3) - expense->at(3));

    const QList<QPieSeries*> spent = SeriesOf<QPieSeries>(charts->ExpenseChartView);
    QCOMPARE(spent.size(), 1);
    // Ten items and one slice that gathers the rest. The gathering slice comes last, whatever its
    // size.
    QCOMPARE(spent.front()->count(), 11);
    QVERIFY(spent.front()->slices().back()->label().startsWith(QStringLiteral("其他 ")));
    // A hole makes the pie a ring.
    QCOMPARE(spent.front()->holeSize(), 0.45);
    const QList<QPieSeries*> earned = SeriesOf<QPieSeries>(charts->IncomeChartView);
    QCOMPARE(earned.front()->count(), 4);
    const QPieSlice* first = earned.front()->slices().front();
    // A label carries the amount with its unit and then the share, which ends the text.
    QVERIFY2(first->label().contains(QStringLiteral(" 元 ")) && first->label().endsWith(u'%'),
             qPrintable(first->label()));

    const QList<QLineSeries*> balance = SeriesOf<QLineSeries>(charts->BalanceChartView);
    QCOMPARE(balance.size(), 1);
    // One point for each day, both ends included: 439 days lie between the two dates, so there are
    // 440 points.
    QCOMPARE(balance.front()->count(), int(QDate(2023, 1, 1).daysTo(kNow.date())) + 1);
    // The range ends today, so the last point has to agree with the balance the ledger stores in
    // Base_ZT.
    QCOMPARE(balance.front()->at(balance.front()->count() - 1).y(),
             ledger_->Scalar(QStringLiteral("select JE from Base_ZT")).toDouble());
    QCOMPARE(charts->PeriodChartView->chart()->titleFont().family(), form_->font().family());
    // The titles give the page's own totals, to the cent.
    const QString range = QStringLiteral("2023-01-01至2024-03-15");
    const QString earnedTotal = QStringLiteral("  合计收入：") + form_->SRLabel->text();
    const QString spentTotal = QStringLiteral("  合计支出：") + form_->ZCLabel->text();
    QCOMPARE(charts->PeriodChartView->chart()->title(), range + earnedTotal + spentTotal);
    // Each pie names its own total only, and the balance chart names none.
    QCOMPARE(charts->ExpenseChartView->chart()->title(), range + spentTotal);
    QCOMPARE(charts->IncomeChartView->chart()->title(), range + earnedTotal);
    QCOMPARE(charts->BalanceChartView->chart()->title(), range);
}

void TestChartWindow::secondClickUpdatesTheSameWindow() {
    FillGeneratedLedger(*ledger_, QDate(2023, 1, 1), kNow.date());
    // Three months at first, so the twelve bars below can only come from the second click.
    TChartForm* charts = OpenCharts(QDate(2023, 6, 1), QDate(2023, 8, 31));
    QVERIFY(charts);
    // Puts the window behind the others; the next click has to bring it forward again.
    charts->lower();
    List(QDate(2023, 1, 1), QDate(2023, 12, 31));
    Click(form_->ChartButton);
    QCOMPARE(form_->findChildren<TChartForm*>().size(), 1);
    // The same object as before, which means the window was filled anew and not replaced.
    QCOMPARE(Charts(), charts);
    // Activation is up to the window system and may come later, hence the retrying check.
    QTRY_VERIFY(charts->isActiveWindow());
    QCOMPARE(SeriesOf<QBarSeries>(charts->PeriodChartView).front()->barSets().front()->count(), 12);
    // Closed and asked again: the window comes back.
    charts->close();
    Click(form_->ChartButton);
    // Closing only hid the window; the pointer is still good and its object is used again.
    QCOMPARE(Charts(), charts);
    QVERIFY(charts->isVisible());
}

void TestChartWindow::longRangesGoByQuarterOrYear_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("periods");
    // April 2021 to March 2024 is 9 + 12 + 12 + 3 = 36 months, the longest range still shown by
    // month.
    QTest::newRow("36 months") << QDate(2021, 4, 1) << QStringLiteral("月度收支")
                               << QStringLiteral("2021-04") << 36;
    // One month more changes the grouping. From the first quarter of 2021 to that of 2024 there
    // are 3 x 4 + 1 = 13 quarters, the first of which holds only March.
    QTest::newRow("37 months") << QDate(2021, 3, 1) << QStringLiteral("季度收支")
                               << QStringLiteral("2021-Q1") << 13;
    // February 2012 to March 2024 is 146 months, two more than twelve years. The years 2012 to
    // 2024 make 13 bars, the first and the last incomplete.
    QTest::newRow("over 12 years")
        << QDate(2012, 2, 1) << QStringLiteral("年度收支") << QStringLiteral("2012") << 13;
}

void TestChartWindow::longRangesGoByQuarterOrYear() {
    QFETCH(QDate, from);
    QFETCH(QString, tab);
    QFETCH(QString, first);
    QFETCH(int, periods);
    FillGeneratedLedger(*ledger_, from, kNow.date(), 3, 1);
    TChartForm* charts = OpenCharts(from, kNow.date());
    QVERIFY(charts);
    // The grouping shows in the tab's name as well as in the axis labels.
    QCOMPARE(charts->ChartTabs->tabText(0), tab);
    QCOMPARE(PeriodLabels(charts).front(), first);
    QCOMPARE(SeriesOf<QBarSeries>(charts->PeriodChartView).front()->barSets().front()->count(),
             periods);
}

void TestChartWindow::hoverShowsExactValues() {
    // The two expenses fall on one day because 0.1 + 0.2 is not exactly 0.3 in a double; the hover
    // text must still read 0.3. The rows are inserted by plain SQL, without a save through the
    // store.
    ledger_->Exec(QStringLiteral("insert into Base_SZ(DH,InDate,SZType,SZItem,JE) values "
                                 "('SR240301001','2024-03-01','收入','工资',1234.56),"
                                 "('ZC240302001','2024-03-02','支出','餐饮',0.1),"
                                 "('ZC240302002','2024-03-02','支出','餐饮',0.2)"));
    TChartForm* charts = OpenCharts(QDate(2024, 3, 1), kNow.date());
    QVERIFY(charts);
    QBarSet* income = SeriesOf<QBarSeries>(charts->PeriodChartView).front()->barSets().at(0);
    QBarSet* expense = SeriesOf<QBarSeries>(charts->PeriodChartView).front()->barSets().at(1);
    // The series' own signal is sent instead of moving a mouse, so the test does not depend on
    // where a bar is painted. The arguments are "entered" and the index of the period.
    emit income->hovered(true, 0);
    // The hover text may appear a moment later, so the check retries.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("2024-03\n收入：1234.56 元"));
    emit expense->hovered(true, 0);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("2024-03\n支出：0.3 元"));
    QLineSeries* net = SeriesOf<QLineSeries>(charts->PeriodChartView).front();
    // The pointer is seldom exactly on a point of the line. The text must give the period's net,
    // 1234.56 - 0.3 = 1234.26, and not the 600 under the pointer.
    emit net->hovered(QPointF(0.2, 600), true);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("2024-03\n结余：1234.26 元"));
    QPieSlice* slice = SeriesOf<QPieSeries>(charts->ExpenseChartView).front()->slices().front();
    emit slice->hovered(true);
    // The only expense item, so its share is the whole.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("餐饮\n0.3 元\n100.0%"));
    // The slice under the pointer moves out of the ring.
    QVERIFY(slice->isExploded());
    QLineSeries* balance = SeriesOf<QLineSeries>(charts->BalanceChartView).front();
    emit balance->hovered(balance->at(1), true);
    // Point 1 is the second day of the range. The expected balance is 0 and not the 1234.26 the
    // rows add up to, which fits a line tied to the stored balance, as
    // showsTheListedRangeOnFourTabs checks it.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("2024-03-02\n余额：0 元"));
}

// Each tab shows its chart; with PURSO_CHART_SHOTS set, the pictures are left there to look at.
void TestChartWindow::eachTabPaintsItsChart_data() {
    QTest::addColumn<QDate>("from");
    QTest::newRow("months") << QDate(2023, 1, 1);
    // January 2014 to March 2024 is 123 months: too long for months, not yet long enough for
    // years.
    QTest::newRow("quarters") << QDate(2014, 1, 1);
}

void TestChartWindow::eachTabPaintsItsChart() {
    QFETCH(QDate, from);
    FillGeneratedLedger(*ledger_, from, kNow.date());
    TChartForm* charts = OpenCharts(from, kNow.date());
    QVERIFY(charts);
    // Empty unless the variable is set, and then no picture is written. The folder has to exist,
    // as saving an image does not create it.
    const QString shots = qEnvironmentVariable("PURSO_CHART_SHOTS");
    for (int i = 0; i < charts->ChartTabs->count(); ++i) {
        // Each tab is brought to the front and painted in any case, so a chart that fails while
        // drawing shows up without the variable too.
        charts->ChartTabs->setCurrentIndex(i);
        QVERIFY(QTest::qWaitForWindowExposed(charts));
        const QImage picture = charts->grab().toImage();
        // The data row's name goes into the file name, for example "months-tab0.png", so the two
        // runs do not overwrite each other.
        if (!shots.isEmpty())
            picture.save(QStringLiteral("%1/%2-tab%3.png")
                             .arg(shots, QString::fromLatin1(QTest::currentDataTag()))
                             .arg(i));
        // Only the first tab has its colours counted.
        if (i != 0) continue;
        // The chart view alone is taken, so that coloured parts elsewhere in the window cannot
        // count as bars.
        const QImage chart =
            charts->PeriodChartView->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int green = 0;
        int red = 0;
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x) {
                // Exact matches only; blended edge pixels do not count. More than 100 of each
                // colour is enough to show that bars of both kinds were painted.
                green += chart.pixelColor(x, y) == IncomeColour();
                red += chart.pixelColor(x, y) == ExpenseColour();
            }
        QVERIFY2(green > 100 && red > 100,
                 qPrintable(QStringLiteral("%1 green, %2 red").arg(green).arg(red)));
    }
}

void TestChartWindow::savesTheChartOnView_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("answer"); // a name in the test's folder, empty for Cancel
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("suggested");
    // The suggested name is made of the tab's title and the listed range, its dates written
    // without dashes.
    QTest::newRow("monthly") << 0 << QStringLiteral("months.png") << QStringLiteral("months.png")
                             << QStringLiteral("月度收支_20240301-20240315.png");
    // The suffix is added when the user typed none.
    QTest::newRow("balance, no suffix typed")
        << 3 << QStringLiteral("balance") << QStringLiteral("balance.png")
        << QStringLiteral("余额走势_20240301-20240315.png");
    // The dialog is still asked, so its suggestion is checked here too.
    QTest::newRow("cancelled") << 1 << QString() << QString()
                               << QStringLiteral("支出构成_20240301-20240315.png");
}

void TestChartWindow::savesTheChartOnView() {
    QFETCH(int, tab);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(QString, suggested);
    QTemporaryDir folder;
    // Set before the click, because the save dialog is answered while the click is being handled.
    // An empty path stands for Cancel.
    dialogs_->AnswerNextSave(answer.isEmpty() ? QString() : folder.filePath(answer));
    FillGeneratedLedger(*ledger_, QDate(2024, 3, 1), kNow.date());
    TChartForm* charts = OpenCharts(QDate(2024, 3, 1), kNow.date());
    QVERIFY(charts);
    charts->ChartTabs->setCurrentIndex(tab);
    Click(charts->SaveButton);
    const QList<SaveFileRequest>& asked = dialogs_->saveRequests;
    // Asked once, also when the user cancels.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().Caption, QStringLiteral("保存图片"));
    QCOMPARE(asked.front().Filters, QStringList{QStringLiteral("PNG 图片 (*.png)")});
    // The documents folder, or home where there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested folder depends on the machine, so the expectation is worked out in the same
    // way on each one.
    const QDir start(QDir(documents).exists() ? documents : QDir::homePath());
    // Folder and name are joined before comparing, so only the full path matters.
    QCOMPARE(QDir(asked.front().Folder).filePath(asked.front().FileName),
             start.filePath(suggested));
    // Neither a finished save nor a cancelled one shows a message.
    QVERIFY(dialogs_->shown.isEmpty());
    if (written.isEmpty()) {
        QVERIFY(QDir(folder.path()).isEmpty());
        return;
    }
    // Exactly one file, under the expected name.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    QImage image;
    // Naming the format makes the load depend on the file's content being PNG, not on its suffix.
    QVERIFY(image.load(folder.filePath(written), "png"));
    // The picture has the page's size in device pixels: at a scale of 2, a page 400 wide gives an
    // image 800 wide.
    QCOMPARE(image.size(), charts->ChartTabs->currentWidget()->size() * charts->devicePixelRatio());
}

// A file where the folder should be: no user can write there.
void TestChartWindow::unwritableFolderShowsTheError() {
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file as if it were a folder. That fails whatever rights the
    // user running the test has.
    dialogs_->AnswerNextSave(folder.filePath(QStringLiteral("blocker/chart.png")));
    FillGeneratedLedger(*ledger_, QDate(2024, 3, 1), kNow.date());
    TChartForm* charts = OpenCharts(QDate(2024, 3, 1), kNow.date());
    QVERIFY(charts);
    Click(charts->SaveButton);
    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Error);
    const QString text = dialogs_->shown.front().text;
    // Only the text up to the bracket is compared, since the reason inside it may differ between
    // systems.
    QVERIFY2(text.startsWith(QStringLiteral("保存图片失败：无法写入“%1”（")
                                 .arg(QDir::toNativeSeparators(
                                     folder.filePath(QStringLiteral("blocker/chart.png"))))),
             qPrintable(text));
    // Nothing half-written may stay behind; hidden files are listed too, so a leftover temporary
    // file would show.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("blocker")});
}

// Beyond ten thousand listed rows the reading shows "正在统计…"; "取消" leaves no window.
void TestChartWindow::longReadingShowsProgressAndCancels() {
    // i runs from 0 to 10000, which makes 10001 rows of 1 each. i % 60 spreads them over 60 days,
    // from 1 January to 29 February 2024, all inside the range listed below.
    ledger_->Exec(QStringLiteral(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<10000) "
        "insert into Base_SZ(DH,InDate,SZType,SZItem,JE) select "
        "'ZC'||(i%60),date('2024-01-01', '+'||(i%60)||' days'),'支出','餐饮',1 from n"));
    Open();
    List(QDate(2024, 1, 1), QDate(2024, 3, 15));
    // The grid counts its header as a row. 10001 is the first number past ten thousand.
    QCOMPARE(form_->SZCXStringGrid->RowCount() - 1, 10001);
    // Filled by the watcher and read after the click. It doubles as the sign that the dialog was
    // already seen.
    QStringList seen;
    bool cancel = true;
    // Looks once per click, while the dialog is up.
    const auto watch = [&] {
        // Looked up by object name, so another progress dialog would not be taken for it.
        auto* progress = form_->findChild<QProgressDialog*>(QStringLiteral("ChartProgress"));
        // Returns at once while no dialog is up, and after the first look, so that a dialog is
        // cancelled only once.
        if (!progress || !seen.isEmpty()) return;
        seen << progress->labelText();
        QVERIFY(progress->isVisible());
        QVERIFY(progress->isModal());
        if (cancel) progress->cancel();
    };
    // The click returns only when the reading is over, so the dialog has to be watched from inside
    // it. A timer of 0 ms fires each time events are processed during the reading.
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, watch);
    timer.start(0);
    Click(form_->ChartButton);
    // Without this a reading that never showed the dialog would pass unnoticed.
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.front(), QStringLiteral("正在统计…"));
    QVERIFY(!Charts());
    // Cancelling is the user's own choice and brings no message.
    QVERIFY(dialogs_->shown.isEmpty());

    cancel = false;
    // Emptied so that the watcher looks again, this time without cancelling.
    seen.clear();
    Click(form_->ChartButton);
    timer.stop();
    QVERIFY(!seen.isEmpty());
    QVERIFY(Charts());
    const QBarSet* expense =
        SeriesOf<QBarSeries>(Charts()->PeriodChartView).front()->barSets().at(1);
    // Whole numbers of this size are exact in a double, so no rounding is needed.
    QCOMPARE(SumOf(expense), 10001.0);
    QCOMPARE(TotalOf(form_->ZCLabel), 10001.0);
}

// The statement prints the listing the shared query holds; the charts read beside it.
void TestChartWindow::printingStillHasTheListing() {
    FillGeneratedLedger(*ledger_, QDate(2023, 1, 1), kNow.date());
    Open();
    List(QDate(2024, 3, 1), kNow.date());
    // Taken before the charts are read, to compare with the same query afterwards.
    const int listed = DM->ADOQuery1.RecordCount();
    Click(form_->ChartButton);
    QVERIFY(Charts());
    QVERIFY(DM->ADOQuery1.Active());
    QCOMPARE(DM->ADOQuery1.RecordCount(), listed);
    // The listing's seven fields. A query reused for the charts' sums would have other columns
    // even if its row count happened to agree.
    QCOMPARE(DM->ADOQuery1.FieldCount(), 7);
}

// The budget tab: the range's last month at first, each item's budget and
// spending as a pair of bars, the spending past its budget picked out in red.
void TestChartWindow::budgetTabShowsTheMonthsBudgets() {
    // In March 餐饮 comes to 812.5, past its 800, and 交通 to 40 without a budget. The February row is
    // there for the change of month below.
    ledger_->Exec(QStringLiteral("insert into Base_SZ(DH,InDate,SZType,SZItem,JE) values "
                                 "('ZC240302001','2024-03-02','支出','餐饮',812.5),"
                                 "('ZC240303001','2024-03-03','支出','交通',40),"
                                 "('ZC240203001','2024-02-03','支出','交通',70)"));
    purso::SetBudget(QStringLiteral("餐饮"), purso::kStandingMonth, 800);
    // Set for March alone, so this budget is gone when February is shown.
    purso::SetBudget(QStringLiteral("居住"), QStringLiteral("2024-03"), 1500);
    purso::SetBudget(purso::kTotalBudget, purso::kStandingMonth, 3000);
    TChartForm* charts = OpenCharts(QDate(2024, 3, 1), kNow.date());
    QVERIFY(charts);
    QCOMPARE(charts->ChartTabs->tabText(4), QStringLiteral("预算执行"));
    // The month is held as its first day, although the listed range ends on the 15th.
    QCOMPARE(charts->BudgetMonthEdit->date(), QDate(2024, 3, 1));
    QChart* chart = charts->BudgetChartView->chart();
    // 812.5 + 40 = 852.5, set against the budget for all expense.
    QCOMPARE(chart->title(), QStringLiteral("2024-03 预算执行  已用：852.5 元  总预算：3000 元"));
    const QList<QHorizontalBarSeries*> bars =
        SeriesOf<QHorizontalBarSeries>(charts->BudgetChartView);
    QCOMPARE(bars.size(), 1);
    QBarSet* budget = bars.front()->barSets().at(0);
    QBarSet* spent = bars.front()->barSets().at(1);
    QCOMPARE(budget->label(), QStringLiteral("预算"));
    QCOMPARE(spent->label(), QStringLiteral("已用"));
    // In the catalogue's order from the top, so from the bottom up: 居住, 交通, 餐饮.
    QCOMPARE(qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).front())->categories(),
             (QStringList{QStringLiteral("居住"), QStringLiteral("交通"), QStringLiteral("餐饮")}));
    // Index 2 is the last category, 餐饮, and index 0 is 居住; both sets follow the order of the axis.
    QCOMPARE(budget->at(2), 800.0);
    QCOMPARE(spent->at(2), 812.5);
    QCOMPARE(budget->at(0), 1500.0);
    // An item with a budget keeps its place without any spending.
    QCOMPARE(spent->at(0), 0.0);
    // Only the bar past its budget is selected, which gives it the other colour. 交通 has spending
    // but no budget to exceed.
    QCOMPARE(spent->selectedBars(), QList<int>{2});
    // The tab has to be in front before its chart is painted and its pixels counted.
    charts->ChartTabs->setCurrentIndex(4);
    QVERIFY(QTest::qWaitForWindowExposed(charts));
    const QImage picture =
        charts->BudgetChartView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    // Compares with the colour the set itself reports for selected bars.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            red += picture.pixelColor(x, y) == spent->selectedColor();
    QVERIFY2(red > 50, qPrintable(QString::number(red)));
    // Another month: the chart and its table follow.
    QTest::mouseClick(charts->ViewToggle, Qt::LeftButton);
    QCOMPARE(charts->BudgetTable->rowCount(), 4); // the total, 餐饮, 交通, 居住
    charts->BudgetMonthEdit->setDate(QDate(2024, 2, 1));
    // The standing total of 3000 holds in February as well, against that month's 70.
    QCOMPARE(charts->BudgetChartView->chart()->title(),
             QStringLiteral("2024-02 预算执行  已用：70 元  总预算：3000 元"));
    // 居住 drops out, having neither a budget nor spending in February.
    QCOMPARE(charts->BudgetTable->rowCount(), 3); // the total, 餐饮 (a budget), 交通 (spending)
    QCOMPARE(charts->BudgetTable->item(1, 0)->text(), QStringLiteral("餐饮"));
    QCOMPARE(charts->BudgetTable->item(2, 2)->text(), QStringLiteral("70"));
}

// "图 / 表" turns every tab to its table and back; Ctrl+C copies a table as
// tab-separated lines; the spin box sets how many items come before "其他".
void TestChartWindow::everyTabShowsItsFiguresAsATable() {
    FillGeneratedLedger(*ledger_, QDate(2023, 1, 1), kNow.date());
    TChartForm* charts = OpenCharts(QDate(2023, 1, 1), kNow.date());
    QVERIFY(charts);
    QVERIFY(charts->PeriodChartView->isVisible());
    QTest::mouseClick(charts->ViewToggle, Qt::LeftButton);
    QVERIFY(charts->ViewToggle->isChecked());
    QVERIFY(charts->PeriodTable->isVisible());
    QVERIFY(!charts->PeriodChartView->isVisible());
    // The save button writes a picture of the chart, so it is off while the table shows.
    QVERIFY(!charts->SaveButton->isEnabled());
    QCOMPARE(charts->PeriodTable->rowCount(), 15);
    QCOMPARE(charts->PeriodTable->item(0, 0)->text(), QStringLiteral("2023-01"));
    // The hidden chart keeps its series, so the table can be compared with it. Row 3 and point 3
    // are both April 2023, and column 1 is income.
    QBarSet* income = SeriesOf<QBarSeries>(charts->PeriodChartView).front()->barSets().at(0);
    QCOMPARE(charts->PeriodTable->item(3, 1)->text(), FloatToStr(income->at(3)));
    // One row a day with both ends included, 440 in all, as many as the balance line has points.
    QCOMPARE(charts->BalanceTable->rowCount(), int(QDate(2023, 1, 1).daysTo(kNow.date())) + 1);
    // One click switched all the tabs, including those not yet looked at.
    for (int i = 0; i < charts->ChartTabs->count(); ++i) {
        charts->ChartTabs->setCurrentIndex(i);
        const auto* table = charts->ChartTabs->currentWidget()->findChild<FiguresTableView*>();
        QVERIFY2(table->isVisible(), qPrintable(table->objectName()));
    }

    charts->ChartTabs->setCurrentIndex(1);
    // Ten items and the row for the rest, the same division as in the ring.
    QCOMPARE(charts->ExpenseTable->rowCount(), 11);
    QCOMPARE(charts->ExpenseTable->item(10, 0)->text(), QStringLiteral("其他"));
    // The keys go to the table; with nothing chosen in it, the whole table is copied.
    charts->ExpenseTable->setFocus();
    QTest::keyClick(charts->ExpenseTable, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.front(), QStringLiteral("项目\t金额\t占比"));
    // The text ends with a line break, so splitting it yields one empty piece after the last row:
    // 1 + 11 + 1.
    QCOMPARE(lines.size(), 13); // the header, eleven rows, the last line's end
    QCOMPARE(lines[1].split(u'\t').size(), 3);
    // Chosen cells alone.
    charts->ExpenseTable->setCurrentCell(2, 1);
    // One chosen cell is copied without the header, though still with a line break at its end.
    QTest::keyClick(charts->ExpenseTable, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             charts->ExpenseTable->item(2, 1)->text() + u'\n');

    // Three items and the rest make four rows. The number applies to both pies and to their tables
    // without asking for the charts again.
    charts->ItemCountSpin->setValue(3);
    QCOMPARE(charts->ExpenseTable->rowCount(), 4);
    QCOMPARE(SeriesOf<QPieSeries>(charts->ExpenseChartView).front()->count(), 4);
    QCOMPARE(SeriesOf<QPieSeries>(charts->IncomeChartView).front()->count(), 4);
    QVERIFY(SeriesOf<QPieSeries>(charts->ExpenseChartView)
                .front()
                ->slices()
                .back()
                ->label()
                .startsWith(QStringLiteral("其他 ")));

    // The second click brings back the chart, and saving with it.
    QTest::mouseClick(charts->ViewToggle, Qt::LeftButton);
    QVERIFY(charts->ExpenseChartView->isVisible());
    QVERIFY(charts->SaveButton->isEnabled());
}

// Supplies main() with a QApplication. The moc file follows because the Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(TestChartWindow)
#include "test_chart_window.moc"
