#pragma once
// The chart window's figures as tables, one for each chart: the same figures,
// to read exactly or copy into a spreadsheet (Ctrl+C copies the cells chosen,
// or the whole table with its header when none is, as tab-separated lines).
#include "store/chart_buckets.h"

#include <QList>
#include <QStringList>
#include <QTableWidget>
#include <vector>

struct FigureTable {
    QStringList Header;
    QList<QStringList> Rows;
};

FigureTable PeriodFigures(const std::vector<PeriodTotals>& periods); // 期间, 收入, 支出, 结余
FigureTable ShareFigures(const std::vector<ItemTotal>& items);       // 项目, 金额, 占比
FigureTable BalanceFigures(const std::vector<BalancePoint>& points); // 日期, 余额
// 项目, 预算, 已用, 剩余, 执行: the total first, then the items with a budget or spending.
FigureTable BudgetFigures(const purso::MonthBudgets& budgets);

class FiguresTableView : public QTableWidget {
public:
    explicit FiguresTableView(QWidget* parent = nullptr);
    void Show(const FigureTable& table);
    // What Ctrl+C puts on the clipboard.
    QString CopiedText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
