#include "ui/chart_builders.h"

#include "common/core/numbers.h"
#include "ui/balance_colours.h"

#include <QCursor>
#include <QDateTime>
#include <QFontInfo>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace {

const QColor kNetColour(0, 64, 160);
const QColor kBudgetColour(150, 170, 200);
const QColor kOverBudgetColour(211, 47, 47);
constexpr qint64 kMsecsPerDay = qint64{24} * 60 * 60 * 1000;
// Beyond this many periods the axis labels stand upright, so that none overlap,
// and beyond twice that many only every second (third...) period is labelled,
// so that each label has room.
constexpr int kLevelLabels = 12;
constexpr int kUprightLabels = 24;
// Lines of fewer points show each point, so that a short range reads day by day.
constexpr int kMarkedPoints = 62;
constexpr qreal kMarkerPixels = 7;
// The balance's date axis has at most this many ticks, evenly spaced; it
// names months only once the ticks stand a month or more apart, so that no
// month is named twice.
constexpr std::size_t kMostDayTicks = 8;
constexpr std::size_t kDayLabelsUpTo = (kMostDayTicks - 1) * 31; // days

void Tip(bool shown, const QString& text) {
    if (shown)
        QToolTip::showText(QCursor::pos(), text);
    else
        QToolTip::hideText();
}

QString ValueTip(const QString& where, const QString& what, double amount) {
    return where + u'\n' + what + QStringLiteral("：") + AmountText(amount);
}

QChart* NewChart(const QString& title, const QFont& font) {
    auto* chart = new QChart;
    // Two pixels larger than the window's text, whether that is set in pixels
    // (the main window's) or in points (a window of the platform's font).
    QFont titleFont = font;
    titleFont.setPixelSize(QFontInfo(font).pixelSize() + 2);
    titleFont.setBold(true);
    chart->setTitle(title);
    chart->setTitleFont(titleFont);
    chart->legend()->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// The amounts' axis on the left, over low..high widened to round numbers.
QValueAxis* AmountAxis(QChart* chart, const QFont& font, double low, double high) {
    if (low == high) high = low + 1;
    auto* axis = new QValueAxis;
    axis->setLabelsFont(font);
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    axis->setLabelFormat(high - low >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    chart->addAxis(axis, Qt::AlignLeft);
    return axis;
}

QBarSet* Bars(const QString& name, const QColor& colour) {
    auto* set = new QBarSet(name);
    set->setColor(colour);
    set->setBorderColor(colour);
    return set;
}

void TipOnHover(QBarSet* set, QChart* chart, const std::vector<PeriodTotals>& periods,
                double PeriodTotals::*side) {
    QObject::connect(set, &QBarSet::hovered, chart, [set, periods, side](bool shown, int index) {
        const PeriodTotals& period = periods[std::size_t(index)];
        Tip(shown, ValueTip(period.Label, set->label(), period.*side));
    });
}

// Period i sits at x = i; its label stands on that value.
QCategoryAxis* PeriodAxis(const QStringList& labels, const QFont& font) {
    const int count = int(labels.size());
    auto* axis = new QCategoryAxis;
    axis->setLabelsFont(font);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(-0.5, count - 0.5);
    axis->setStartValue(-0.5);
    const int step = count > kLevelLabels ? (count + kUprightLabels - 1) / kUprightLabels : 1;
    for (int i = 0; i < count; i += step)
        axis->append(labels[i], i);
    if (count > kLevelLabels) axis->setLabelsAngle(-90);
    return axis;
}

QString PercentText(double share) {
    return QString::number(share * 100, 'f', 1) + u'%';
}

qint64 MsecsOf(TDateTime day) {
    return QDateTime(DateTimeToDate(day), QTime(0, 0)).toMSecsSinceEpoch();
}

// A long range's axis names months, a shorter one days; a single day still
// gets a span to stand in.
QDateTimeAxis* DayAxis(const std::vector<BalancePoint>& points, const QFont& font) {
    auto* axis = new QDateTimeAxis;
    axis->setLabelsFont(font);
    axis->setFormat(points.size() > kDayLabelsUpTo ? QStringLiteral("yyyy-MM")
                                                   : QStringLiteral("yyyy-MM-dd"));
    axis->setTickCount(int(std::clamp<std::size_t>(points.size(), 2, kMostDayTicks)));
    if (!points.empty()) {
        const qint64 pad = points.size() == 1 ? kMsecsPerDay / 2 : 0;
        axis->setRange(QDateTime::fromMSecsSinceEpoch(MsecsOf(points.front().Day) - pad),
                       QDateTime::fromMSecsSinceEpoch(MsecsOf(points.back().Day) + pad));
    }
    return axis;
}

// The point of a line nearest to a position along it, counted in points.
std::size_t NearestIndex(double position, std::size_t count) {
    return std::size_t(std::clamp(qRound(position), 0, int(count) - 1));
}

} // namespace

QString AmountText(double amount) {
    return FloatToStr(amount) + QStringLiteral(" 元");
}

QChart* PeriodChart(const std::vector<PeriodTotals>& periods, const QString& title,
                    const QFont& font) {
    QChart* chart = NewChart(title, font);
    QBarSet* income = Bars(QStringLiteral("收入"), IncomeColour());
    QBarSet* expense = Bars(QStringLiteral("支出"), ExpenseColour());
    auto* net = new QLineSeries;
    net->setName(QStringLiteral("结余"));
    net->setColor(kNetColour);
    net->setPointsVisible(true);
    net->setMarkerSize(kMarkerPixels); // a single period's net is a point alone
    QStringList labels;
    double low = 0;
    double high = 0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const PeriodTotals& period = periods[i];
        income->append(period.Income);
        expense->append(period.Expense);
        net->append(double(i), period.Net());
        labels << period.Label;
        low = std::min(low, period.Net());
        high = std::max({high, period.Income, period.Expense, period.Net()});
    }
    auto* bars = new QBarSeries;
    bars->append(income);
    bars->append(expense);
    chart->addSeries(bars);
    chart->addSeries(net);
    QCategoryAxis* periodAxis = PeriodAxis(labels, font);
    chart->addAxis(periodAxis, Qt::AlignBottom);
    QValueAxis* amountAxis = AmountAxis(chart, font, low, high);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(net)}) {
        series->attachAxis(periodAxis);
        series->attachAxis(amountAxis);
    }
    TipOnHover(income, chart, periods, &PeriodTotals::Income);
    TipOnHover(expense, chart, periods, &PeriodTotals::Expense);
    QObject::connect(net, &QLineSeries::hovered, chart, [periods](const QPointF& at, bool shown) {
        const PeriodTotals& period = periods[NearestIndex(at.x(), periods.size())];
        Tip(shown, ValueTip(period.Label, QStringLiteral("结余"), period.Net()));
    });
    return chart;
}

QChart* ShareChart(const std::vector<ItemTotal>& items, const QString& title, const QFont& font) {
    QChart* chart = NewChart(title, font);
    double total = 0;
    for (const ItemTotal& item : items)
        total += std::max(item.Amount, 0.0);
    auto* donut = new QPieSeries;
    donut->setHoleSize(0.45);
    donut->setPieSize(0.7);
    // A share is of what was taken in or spent; a net refund has none.
    for (const ItemTotal& item : items) {
        if (item.Amount <= 0) continue;
        QPieSlice* slice = donut->append(item.Item + u' ' + AmountText(item.Amount) + u' ' +
                                             PercentText(item.Amount / total),
                                         item.Amount);
        slice->setLabelFont(font);
        slice->setLabelVisible(true);
        QObject::connect(slice, &QPieSlice::hovered, chart, [slice, item](bool shown) {
            slice->setExploded(shown);
            Tip(shown, item.Item + u'\n' + AmountText(item.Amount) + u'\n' +
                           PercentText(slice->percentage()));
        });
    }
    chart->addSeries(donut);
    chart->legend()->hide(); // the labels name the slices
    return chart;
}

QChart* BalanceChart(const std::vector<BalancePoint>& points, const QString& title,
                     const QFont& font) {
    QChart* chart = NewChart(title, font);
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("余额"));
    line->setColor(kNetColour);
    line->setPointsVisible(points.size() <= std::size_t(kMarkedPoints));
    double low = points.empty() ? 0 : points.front().Balance;
    double high = low;
    QList<QPointF> xy;
    xy.reserve(qsizetype(points.size()));
    for (const BalancePoint& point : points) {
        xy.append(QPointF(double(MsecsOf(point.Day)), point.Balance));
        low = std::min(low, point.Balance);
        high = std::max(high, point.Balance);
    }
    line->replace(xy);
    chart->addSeries(line);
    QDateTimeAxis* dayAxis = DayAxis(points, font);
    chart->addAxis(dayAxis, Qt::AlignBottom);
    QValueAxis* amountAxis = AmountAxis(chart, font, low, high);
    line->attachAxis(dayAxis);
    line->attachAxis(amountAxis);
    QObject::connect(line, &QLineSeries::hovered, chart, [points](const QPointF& at, bool shown) {
        if (points.empty()) return;
        const double fromFirst = (at.x() - double(MsecsOf(points.front().Day))) / kMsecsPerDay;
        const BalancePoint& point = points[NearestIndex(fromFirst, points.size())];
        Tip(shown, ValueTip(FormatYMD(point.Day), QStringLiteral("余额"), point.Balance));
    });
    return chart;
}

QChart* BudgetChart(const purso::MonthBudgets& budgets, const QString& title, const QFont& font) {
    QChart* chart = NewChart(title, font);
    const QList<purso::BudgetLine> lines = BudgetedItems(budgets);
    QBarSet* budget = Bars(QStringLiteral("预算"), kBudgetColour);
    QBarSet* spent = Bars(QStringLiteral("已用"), ExpenseColour());
    spent->setSelectedColor(kOverBudgetColour);
    QStringList items;
    double high = 0;
    // The first item stands at the top, as the table lists it.
    for (qsizetype i = lines.size(); i-- > 0;) {
        const purso::BudgetLine& line = lines[i];
        items << line.Item;
        budget->append(line.Amount.value_or(0));
        spent->append(line.Spent);
        if (line.Amount && line.Spent > *line.Amount) spent->selectBar(int(items.size()) - 1);
        high = std::max({high, line.Amount.value_or(0), line.Spent});
    }
    auto* bars = new QHorizontalBarSeries;
    bars->append(budget);
    bars->append(spent);
    chart->addSeries(bars);
    auto* itemAxis = new QBarCategoryAxis;
    itemAxis->setLabelsFont(font);
    itemAxis->append(items);
    chart->addAxis(itemAxis, Qt::AlignLeft);
    auto* amountAxis = new QValueAxis;
    amountAxis->setLabelsFont(font);
    amountAxis->setRange(0, high > 0 ? high : 1);
    amountAxis->applyNiceNumbers();
    amountAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(amountAxis, Qt::AlignBottom);
    bars->attachAxis(itemAxis);
    bars->attachAxis(amountAxis);
    QObject::connect(bars, &QHorizontalBarSeries::hovered, chart,
                     [items](bool shown, int index, QBarSet* set) {
                         Tip(shown, ValueTip(items[index], set->label(), set->at(index)));
                     });
    return chart;
}
