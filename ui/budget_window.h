#pragma once
// "预算": a month's budgets, one row per expense item and one for all expense
// together: 预算, where it comes from, 已用, 剩余 and a bar of its use. The
// budget is edited in its cell, either for the month shown alone or as the
// standing amount of every month, as the choice above the table says;
// "复制上月预算" takes the month before's own budgets over. A window of its
// own beside the main one, not modal; Esc closes it.
#include "store/budgets.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QueuedHandlers;

class TBudgetForm : public QWidget {
    Q_OBJECT
public:
    explicit TBudgetForm(QWidget* parent = nullptr);

    void ShowMonth(const QDate& day);
    QString Month() const; // "yyyy-MM"
    void CopyButtonClick();

    // The table's columns.
    enum Column {
        kItemColumn,
        kBudgetColumn,
        kSourceColumn,
        kSpentColumn,
        kLeftColumn,
        kBarColumn
    };

    QDateEdit* MonthEdit;
    QRadioButton* MonthOnlyButton;
    QRadioButton* StandingButton;
    QTableWidget* BudgetTable;
    QLabel* NoteLabel;
    QPushButton* CopyButton;
    QPushButton* CloseButton;

signals:
    // A budget was set, cleared or copied.
    void BudgetsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Reload();
    void FillRow(int row, const purso::BudgetLine& line);
    void BudgetEdited(QTableWidgetItem* cell);
    void StoreBudget(const QString& item, const QString& text);

    QueuedHandlers* handlers_;
    purso::MonthBudgets shown_;
    bool filling_ = false;
};
