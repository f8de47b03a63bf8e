/*
 * Keeps one copy of the figures in figures_ and draws both the charts and the tables from it.
 * ShowFigures replaces the copy and redraws everything; the spin box redraws the two composition
 * charts, and the month box swaps only the budgets within the copy. Each of these paths ends in
 * FillTables, so tables on view follow the charts. Every tab has a stack with its chart at index 0
 * and its table at index 1, and stacks_ holds the stacks in the order of the tabs, which saving
 * relies on.
 */
#include "ui/chart_window.h"

#include "common/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "store/chart_buckets.h"
#include "ui/chart_builders.h"
#include "ui/chart_tables.h"

#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

namespace {

QString PeriodCaption(ChartGrain grain) {
    switch (grain) {
    case ChartGrain::Month:
        return QStringLiteral("月度收支");
    case ChartGrain::Quarter:
        return QStringLiteral("季度收支");
    case ChartGrain::Year:
        break;
    }
    return QStringLiteral("年度收支");
}

QString CompactDate(TDateTime day) {
    return DateTimeToDate(day).toString(QStringLiteral("yyyyMMdd"));
}

// The user's documents folder, or the home folder where there is none.
QString StartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// "a.PNG" stays as it is, while "a.jpg" becomes "a.jpg.png", since the content is PNG in either
// case.
QString WithPngSuffix(const QString& path) {
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)
               ? path
               : path + QStringLiteral(".png");
}

// Written beside the target under a temporary name and put in its place when
// complete, so that a failed write never leaves half a picture behind.
void WritePng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    // The chain stops at the first failure, so commit() is reached only after the whole picture is
    // written. Without a commit QSaveFile discards the temporary file and leaves the target as it
    // was.
    const bool written = file.open(QIODevice::WriteOnly) && writer.write(image) && file.commit();
    if (!written) {
        // When the file could not be opened, the writer was never used and still reports
        // UnknownError; the reason is then the file's own.
        const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                            : file.errorString();
        throw Exception(QStringLiteral("保存图片失败：无法写入“%1”（%2）")
                            .arg(QDir::toNativeSeparators(path), reason));
    }
}

// The items a composition tab shows before "其他" at first.
constexpr int kSharedItems = 10;
constexpr int kMostSharedItems = 99;

} // namespace

TChartForm::TChartForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ChartForm"));
    setWindowTitle(QStringLiteral("收支图表"));
    // A widget that is a window does not inherit its parent's font by itself, and the charts are
    // drawn with font().
    if (parent) setFont(parent->font());
    ChartTabs = new QTabWidget(this);
    ChartTabs->setObjectName(QStringLiteral("ChartTabs"));
    // Each call appends to both ChartTabs and stacks_, so the two must grow in step: a tab added
    // without its stack would make SaveButtonClick pick another tab's chart.
    AddTab("PeriodChartView", "PeriodTable", QStringLiteral("月度收支"), PeriodChartView,
           PeriodTable);
    AddTab("ExpenseChartView", "ExpenseTable", QStringLiteral("支出构成"), ExpenseChartView,
           ExpenseTable);
    AddTab("IncomeChartView", "IncomeTable", QStringLiteral("收入构成"), IncomeChartView,
           IncomeTable);
    AddTab("BalanceChartView", "BalanceTable", QStringLiteral("余额走势"), BalanceChartView,
           BalanceTable);
    // The budget tab is the month's: its month box above its chart.
    auto* budgetPage = new QWidget(ChartTabs);
    // Built without AddTab because the tab's page is budgetPage and not the stack itself. The
    // stack still enters stacks_ fifth, as its tab is the fifth added below.
    QStackedWidget* budgetStack =
        FiguresStack(budgetPage, "BudgetChartView", "BudgetTable", QStringLiteral("预算执行"),
                     BudgetChartView, BudgetTable);
    auto* monthLabel = new QLabel(QStringLiteral("月份："), budgetPage);
    BudgetMonthEdit = new QDateEdit(budgetPage);
    BudgetMonthEdit->setObjectName(QStringLiteral("BudgetMonthEdit"));
    BudgetMonthEdit->setDisplayFormat(QStringLiteral("yyyy-MM"));
    BudgetMonthEdit->setAccessibleName(QStringLiteral("预算月份"));
    monthLabel->setBuddy(BudgetMonthEdit);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(monthLabel);
    monthRow->addWidget(BudgetMonthEdit);
    monthRow->addStretch();
    auto* budgetLayout = new QVBoxLayout(budgetPage);
    budgetLayout->setContentsMargins(0, 0, 0, 0);
    budgetLayout->addLayout(monthRow);
    budgetLayout->addWidget(budgetStack, 1);
    ChartTabs->addTab(budgetPage, QStringLiteral("预算执行"));

    ViewToggle = new QPushButton(QStringLiteral("图 / 表"), this);
    ViewToggle->setObjectName(QStringLiteral("ViewToggle"));
    ViewToggle->setCheckable(true);
    ViewToggle->setAccessibleName(QStringLiteral("以表格显示"));
    auto* countLabel = new QLabel(QStringLiteral("构成图显示项目数："), this);
    ItemCountSpin = new QSpinBox(this);
    ItemCountSpin->setObjectName(QStringLiteral("ItemCountSpin"));
    ItemCountSpin->setRange(1, kMostSharedItems);
    ItemCountSpin->setValue(kSharedItems);
    ItemCountSpin->setAccessibleName(QStringLiteral("构成图在“其他”前显示的项目数"));
    countLabel->setBuddy(ItemCountSpin);
    SaveButton = new QPushButton(QStringLiteral("保存图片"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ViewToggle);
    buttons->addWidget(countLabel);
    buttons->addWidget(ItemCountSpin);
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ChartTabs, 1);
    layout->addLayout(buttons);
    // The connections come after the starting values are set, so that setting those runs no
    // handler.
    ConnectGuarded(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(ViewToggle, &QPushButton::toggled, this, [this](bool tables) { ShowTables(tables); });
    ConnectGuarded(ItemCountSpin, &QSpinBox::valueChanged, this, [this] {
        ShowShares();
        FillTables();
    });
    ConnectGuarded(BudgetMonthEdit, &QDateEdit::dateChanged, this, [this] {
        // The date can change before the first ShowFigures, when there are no figures to put the
        // budgets into. The month read here lasts until the next ShowFigures, which brings its
        // own.
        if (!figures_) return;
        figures_->Budgets = purso::ReadMonthBudgets(purso::MonthKey(BudgetMonthEdit->date()));
        ShowBudgets();
        FillTables();
    });
    resize(900, 560);
}

void TChartForm::AddTab(const char* view, const char* table, const QString& caption,
                        QChartView*& chartView, FiguresTableView*& tableView) {
    ChartTabs->addTab(FiguresStack(ChartTabs, view, table, caption, chartView, tableView), caption);
}

// Makes a chart view and its table and hands both back through the reference parameters, which are
// the form's public members. The order of the two addWidget calls fixes the indexes 0 and 1 that
// ShowTables switches between.
QStackedWidget* TChartForm::FiguresStack(QWidget* parent, const char* view, const char* table,
                                         const QString& caption, QChartView*& chartView,
                                         FiguresTableView*& tableView) {
    auto* stack = new QStackedWidget(parent);
    chartView = new QChartView(stack);
    chartView->setObjectName(QString::fromLatin1(view));
    chartView->setRenderHint(QPainter::Antialiasing);
    tableView = new FiguresTableView(stack);
    tableView->setObjectName(QString::fromLatin1(table));
    tableView->setAccessibleName(caption + QStringLiteral("（表）"));
    stack->addWidget(chartView);
    stack->addWidget(tableView);
    stacks_.push_back(stack);
    return stack;
}

// The view takes the new chart and lets go of the old one, which goes here.
void TChartForm::ShowChart(QChartView* view, QChart* chart) {
    // The chart given must be a newly built one: passing the chart already on view would delete it
    // while it is shown. The old one is deleted only after the view has let go of it.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

// "  合计收入：…" or "  合计支出：…", the totals as the query page shows them.
QString TChartForm::TotalTitle(bool income) const {
    return income ? QStringLiteral("  合计收入：") + AmountText(TotalIncome(*figures_))
                  : QStringLiteral("  合计支出：") + AmountText(TotalExpense(*figures_));
}

void TChartForm::ShowFigures(const ChartFigures& figures) {
    // Set before anything is drawn, since TotalTitle, ShowShares, ShowBudgets and FillTables read
    // the member and not the parameter. The same goes for range_, which ShowShares puts in its
    // titles.
    figures_ = figures;
    // The titles carry the range and its totals.
    range_ = FormatYMD(figures.From) + QStringLiteral("至") + FormatYMD(figures.To);
    rangeName_ = CompactDate(figures.From) + u'-' + CompactDate(figures.To);
    const ChartGrain grain = GrainOf(figures.From, figures.To);
    ShowChart(PeriodChartView, PeriodChart(TotalsByPeriod(figures, grain),
                                           range_ + TotalTitle(true) + TotalTitle(false), font()));
    ShowShares();
    ShowChart(BalanceChartView, BalanceChart(DailyBalances(figures), range_, font()));
    {
        // The figures brought the month's budgets already.
        const QSignalBlocker quiet(BudgetMonthEdit);
        // With its signals on, the box would have its handler read the month from the store again
        // and draw the budget chart an extra time.
        BudgetMonthEdit->setDate(purso::MonthOfKey(figures.Budgets.Month));
    }
    ShowBudgets();
    // The view's parent is its stack, which is the page of this tab, so the tab is found without a
    // fixed index. The caption also goes into the name suggested for a saved picture.
    ChartTabs->setTabText(ChartTabs->indexOf(PeriodChartView->parentWidget()),
                          PeriodCaption(grain));
    FillTables();
}

// Only the number of items depends on the spin box. The totals in the titles are taken from the
// whole figures, so they stay the same when fewer items are kept.
void TChartForm::ShowShares() {
    if (!figures_) return;
    const int kept = ItemCountSpin->value();
    ShowChart(ExpenseChartView, ShareChart(LargestItems(figures_->ExpenseItems, kept),
                                           range_ + TotalTitle(false), font()));
    ShowChart(IncomeChartView, ShareChart(LargestItems(figures_->IncomeItems, kept),
                                          range_ + TotalTitle(true), font()));
}

// Expects figures_ to be set, which both callers make sure of. A month without a total budget
// leaves that part out of the title instead of showing 0.
void TChartForm::ShowBudgets() {
    const purso::MonthBudgets& budgets = figures_->Budgets;
    const purso::BudgetLine& total = budgets.Total;
    QString title = budgets.Month + QStringLiteral(" 预算执行  已用：") + AmountText(total.Spent);
    if (total.Amount) title += QStringLiteral("  总预算：") + AmountText(*total.Amount);
    ShowChart(BudgetChartView, BudgetChart(budgets, title, font()));
}

// The tables are filled only while they are shown: a long range's table of
// days would hold up the charts' first paint for nothing.
void TChartForm::FillTables() {
    if (!figures_ || !ViewToggle->isChecked()) return;
    const int kept = ItemCountSpin->value();
    // The grain is worked out from the same two dates as in ShowFigures, so the table has the
    // periods of the chart.
    PeriodTable->Show(
        PeriodFigures(TotalsByPeriod(*figures_, GrainOf(figures_->From, figures_->To))));
    ExpenseTable->Show(ShareFigures(LargestItems(figures_->ExpenseItems, kept)));
    IncomeTable->Show(ShareFigures(LargestItems(figures_->IncomeItems, kept)));
    BalanceTable->Show(BalanceFigures(DailyBalances(*figures_)));
    BudgetTable->Show(BudgetFigures(figures_->Budgets));
}

void TChartForm::ShowTables(bool tables) {
    // When toggled arrives the button already has its new state, so this fills the tables on the
    // way to them and does nothing on the way back. Filling comes before the switch, so that
    // figures left from an earlier range are not shown.
    FillTables();
    for (QStackedWidget* stack : stacks_)
        stack->setCurrentIndex(tables ? 1 : 0);
    // The picture saved is that of the chart, which is not on view while the tables are.
    SaveButton->setEnabled(!tables);
}

void TChartForm::SaveButtonClick() {
    // The empty name matches any, so this finds the one chart view directly inside the current
    // tab's stack.
    QChartView* view = stacks_[std::size_t(ChartTabs->currentIndex())]->findChild<QChartView*>(
        QString(), Qt::FindDirectChildrenOnly);
    const QString caption = ChartTabs->tabText(ChartTabs->currentIndex());
    const QString folder = StartFolder();
    const QString chosen = AskSaveFile({QStringLiteral("保存图片"),
                                        folder,
                                        caption + u'_' + rangeName_ + QStringLiteral(".png"),
                                        {QStringLiteral("PNG 图片 (*.png)")},
                                        {}})
                               .Path;
    if (chosen.isEmpty()) return;
    WritePng(view->grab().toImage(), WithPngSuffix(chosen));
}
