/*
 * Grades the share of a budget spent, gives the grade its colour, and paints that colour as a bar
 * under the cell's usual contents.
 */
#include "ui/budget_bar.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr double kNearShare = 0.8;
constexpr int kBarMargin = 3;

} // namespace

BudgetLevel LevelOf(double share) {
    // Both limits are strict: a share of exactly 1 is still Near, 1.01 is Over.
    if (share > 1) return BudgetLevel::Over;
    if (share > kNearShare) return BudgetLevel::Near;
    return BudgetLevel::Within;
}

QColor LevelColour(BudgetLevel level) {
    switch (level) {
    case BudgetLevel::Over:
        return {211, 47, 47};
    case BudgetLevel::Near:
        return {255, 179, 0};
    case BudgetLevel::Within:
        break;
    }
    return {76, 175, 80};
}

void BudgetBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QVariant share = index.data(kBudgetShareRole);
    if (share.isValid()) {
        const double value = share.toDouble();
        QRect bar = option.rect.adjusted(kBarMargin, kBarMargin, -kBarMargin, -kBarMargin);
        // Clamped, so that overspending stays inside the cell: of 100 pixels, 0.5 fills 50 and 1.3
        // fills 100.
        bar.setWidth(int(bar.width() * std::clamp(value, 0.0, 1.0)));
        painter->fillRect(bar, LevelColour(LevelOf(value)));
    }
    QStyledItemDelegate::paint(painter, option, index);
}
