#pragma once
// The bar of a budget's use: how far the month's spending has come, in green,
// amber past 80 % and red past 100 %, drawn in a table's cell behind its
// percentage.
#include <QColor>
#include <QStyledItemDelegate>

enum class BudgetLevel { Within, Near, Over };
// The level of a share of the budget spent (1 is all of it).
BudgetLevel LevelOf(double share);
QColor LevelColour(BudgetLevel level);

// The cell's share of the budget is kept under this role (a double); none
// leaves the cell without a bar.
inline constexpr int kBudgetShareRole = Qt::UserRole + 1;

class BudgetBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
