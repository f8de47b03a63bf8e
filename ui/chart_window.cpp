#include "ui/chart_window.h"

#include "common/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "store/chart_buckets.h"
#include "ui/chart_builders.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QPushButton>
#include <QSaveFile>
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
    const bool written = file.open(QIODevice::WriteOnly) && writer.write(image) && file.commit();
    if (!written) {
        const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                            : file.errorString();
        throw Exception(QStringLiteral("保存图片失败：无法写入“%1”（%2）")
                            .arg(QDir::toNativeSeparators(path), reason));
    }
}

} // namespace

TChartForm::TChartForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ChartForm"));
    setWindowTitle(QStringLiteral("收支图表"));
    if (parent) setFont(parent->font());
    ChartTabs = new QTabWidget(this);
    ChartTabs->setObjectName(QStringLiteral("ChartTabs"));
    PeriodChartView = AddView("PeriodChartView", QStringLiteral("月度收支"));
    ExpenseChartView = AddView("ExpenseChartView", QStringLiteral("支出构成"));
    IncomeChartView = AddView("IncomeChartView", QStringLiteral("收入构成"));
    BalanceChartView = AddView("BalanceChartView", QStringLiteral("余额走势"));
    SaveButton = new QPushButton(QStringLiteral("保存图片"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ChartTabs, 1);
    layout->addLayout(buttons);
    ConnectGuarded(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    resize(900, 560);
}

QChartView* TChartForm::AddView(const char* name, const QString& caption) {
    auto* view = new QChartView(ChartTabs);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    ChartTabs->addTab(view, caption);
    return view;
}

// The view takes the new chart and lets go of the old one, which goes here.
void TChartForm::ShowChart(QChartView* view, QChart* chart) {
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

void TChartForm::ShowFigures(const ChartFigures& figures) {
    // The titles carry the range and its totals, as the query page shows them.
    const QString range = FormatYMD(figures.From) + QStringLiteral("至") + FormatYMD(figures.To);
    const QString income = QStringLiteral("  合计收入：") + AmountText(TotalIncome(figures));
    const QString expense = QStringLiteral("  合计支出：") + AmountText(TotalExpense(figures));
    rangeName_ = CompactDate(figures.From) + u'-' + CompactDate(figures.To);
    const ChartGrain grain = GrainOf(figures.From, figures.To);
    const QFont chartFont = font();
    ShowChart(PeriodChartView,
              PeriodChart(TotalsByPeriod(figures, grain), range + income + expense, chartFont));
    ShowChart(ExpenseChartView,
              ShareChart(LargestItems(figures.ExpenseItems), range + expense, chartFont));
    ShowChart(IncomeChartView,
              ShareChart(LargestItems(figures.IncomeItems), range + income, chartFont));
    ShowChart(BalanceChartView, BalanceChart(DailyBalances(figures), range, chartFont));
    ChartTabs->setTabText(ChartTabs->indexOf(PeriodChartView), PeriodCaption(grain));
}

void TChartForm::SaveButtonClick() {
    auto* view = static_cast<QChartView*>(ChartTabs->currentWidget());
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
