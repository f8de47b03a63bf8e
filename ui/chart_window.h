#pragma once
// "收支图表": the listed range as four charts on tabs, and "保存图片", which
// saves the chart on view as a PNG file. A window of its own beside the main
// one, not modal; the main window keeps one and shows it again.
#include "store/chart_figures.h"

#include <QWidget>

class QChart;
class QChartView;
class QPushButton;
class QTabWidget;

class TChartForm : public QWidget {
    Q_OBJECT
public:
    explicit TChartForm(QWidget* parent = nullptr);

    // Builds the four charts anew for the range's figures.
    void ShowFigures(const ChartFigures& figures);
    void SaveButtonClick();

    QTabWidget* ChartTabs;
    QChartView* PeriodChartView;
    QChartView* ExpenseChartView;
    QChartView* IncomeChartView;
    QChartView* BalanceChartView;
    QPushButton* SaveButton;

private:
    QChartView* AddView(const char* name, const QString& caption);
    static void ShowChart(QChartView* view, QChart* chart);
    QString rangeName_; // "yyyyMMdd-yyyyMMdd", in the saved files' names
};
