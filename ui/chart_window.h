#pragma once
// "收支图表": the listed range as five charts on tabs, and "保存图片", which
// saves the chart on view as a PNG file. "图 / 表" shows each tab's figures
// as a table instead; the composition tabs show as many items as the spin
// box says before "其他"; the budget tab shows a month of its own choosing,
// the range's last at first. A window of its own beside the main one, not
// modal; the main window keeps one and shows it again.
#include "store/chart_figures.h"

#include <QWidget>
#include <optional>
#include <vector>

class FiguresTableView;
class QChart;
class QChartView;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

class TChartForm : public QWidget {
    Q_OBJECT
public:
    explicit TChartForm(QWidget* parent = nullptr);

    // Builds the charts anew for the range's figures.
    void ShowFigures(const ChartFigures& figures);
    void SaveButtonClick();

    QTabWidget* ChartTabs;
    QChartView* PeriodChartView;
    QChartView* ExpenseChartView;
    QChartView* IncomeChartView;
    QChartView* BalanceChartView;
    QChartView* BudgetChartView;
    FiguresTableView* PeriodTable;
    FiguresTableView* ExpenseTable;
    FiguresTableView* IncomeTable;
    FiguresTableView* BalanceTable;
    FiguresTableView* BudgetTable;
    QDateEdit* BudgetMonthEdit;
    QPushButton* ViewToggle; // checked: the tables
    QSpinBox* ItemCountSpin; // the items shown before "其他"
    QPushButton* SaveButton;

private:
    // A tab of the chart and its table, one above the other.
    void AddTab(const char* view, const char* table, const QString& caption, QChartView*& chartView,
                FiguresTableView*& tableView);
    QStackedWidget* FiguresStack(QWidget* parent, const char* view, const char* table,
                                 const QString& caption, QChartView*& chartView,
                                 FiguresTableView*& tableView);
    static void ShowChart(QChartView* view, QChart* chart);
    void ShowShares();
    void ShowBudgets();
    void ShowTables(bool tables);
    void FillTables();
    QString TotalTitle(bool income) const;
    std::optional<ChartFigures> figures_;
    QString range_;     // "yyyy-MM-dd至yyyy-MM-dd", in the titles
    QString rangeName_; // "yyyyMMdd-yyyyMMdd", in the saved files' names
    std::vector<QStackedWidget*> stacks_;
};
