/*
 * Turns the charts' figures into rows of display text and shows them in a read-only table that can
 * be copied out. Four functions each build a FigureTable from the figures of one chart, with all
 * numbers and dates already formatted; Show then puts such a table in the widget in place of the
 * one before. From there on the widget's own cells are the source: the copy key goes through
 * keyPressEvent to CopiedText, which reads the selection and the cells back as text.
 */
#include "ui/chart_tables.h"

#include "common/core/numbers.h"
#include "store/listing.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace {

// Takes a fraction of one, not a percentage: 0.1234 gives "12.3%".
QString Percent(double share) {
    return QString::number(share * 100, 'f', 1) + u'%';
}

// Without a budget the amount and the rest are empty text rather than 0, which would read as a
// budget of nothing. The cells must keep the order of the header in BudgetFigures.
QStringList BudgetRow(const QString& name, const purso::BudgetLine& line) {
    const std::optional<double> share = line.Share();
    return {name, line.Amount ? FloatToStr(*line.Amount) : QString(), CentText(line.Spent),
            line.Amount ? CentText(line.Left()) : QString(), share ? Percent(*share) : QString()};
}

} // namespace

FigureTable PeriodFigures(const std::vector<PeriodTotals>& periods) {
    FigureTable table{{QStringLiteral("期间"), QStringLiteral("收入"), QStringLiteral("支出"),
                       QStringLiteral("结余")},
                      {}};
    for (const PeriodTotals& period : periods)
        table.Rows.append({period.Label, FloatToStr(period.Income), FloatToStr(period.Expense),
                           FloatToStr(period.Net())});
    return table;
}

FigureTable ShareFigures(const std::vector<ItemTotal>& items) {
    FigureTable table{{QStringLiteral("项目"), QStringLiteral("金额"), QStringLiteral("占比")}, {}};
    // Only positive amounts count towards the whole, so the percentages add up to 100 but for
    // rounding. Amounts of 60, 30 and -10 make a total of 90 and give 66.7%, 33.3% and an empty
    // share. With no positive amount the total stays 0, and the test before the division leaves
    // the shares empty.
    double total = 0;
    for (const ItemTotal& item : items)
        total += std::max(item.Amount, 0.0);
    for (const ItemTotal& item : items)
        table.Rows.append(
            {item.Item, FloatToStr(item.Amount),
             total > 0 && item.Amount > 0 ? Percent(item.Amount / total) : QString()});
    return table;
}

FigureTable BalanceFigures(const std::vector<BalancePoint>& points) {
    FigureTable table{{QStringLiteral("日期"), QStringLiteral("余额")}, {}};
    for (const BalancePoint& point : points)
        table.Rows.append({FormatYMD(point.Day), FloatToStr(point.Balance)});
    return table;
}

FigureTable BudgetFigures(const purso::MonthBudgets& budgets) {
    FigureTable table{{QStringLiteral("项目"), QStringLiteral("预算"), QStringLiteral("已用"),
                       QStringLiteral("剩余"), QStringLiteral("执行")},
                      {}};
    table.Rows.append(BudgetRow(QStringLiteral("全部支出（总预算）"), budgets.Total));
    for (const purso::BudgetLine& line : BudgetedItems(budgets))
        table.Rows.append(BudgetRow(line.Item, line));
    return table;
}

FiguresTableView::FiguresTableView(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void FiguresTableView::Show(const FigureTable& table) {
    // Drops the old header texts along with the cells, so the labels have to be set again below,
    // once the column count is known.
    clear();
    setColumnCount(int(table.Header.size()));
    setHorizontalHeaderLabels(table.Header);
    setRowCount(int(table.Rows.size()));
    for (int row = 0; row < table.Rows.size(); ++row)
        for (int column = 0; column < table.Rows[row].size(); ++column) {
            auto* cell = new QTableWidgetItem(table.Rows[row][column]);
            if (column > 0) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(row, column, cell);
        }
    resizeColumnsToContents();
}

// A selection is copied as the smallest rectangle around it, with the cells not chosen left empty
// so that the columns still line up when pasted. With "a" chosen at row 0, column 1 and "b" at row
// 2, column 2, the lines are "a" and a tab, a lone tab, then a tab and "b".
QString FiguresTableView::CopiedText() const {
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    QStringList lines;
    if (chosen.isEmpty()) {
        QStringList header;
        for (int column = 0; column < columnCount(); ++column)
            header << horizontalHeaderItem(column)->text();
        lines << header.join(u'\t');
    }
    int top = 0;
    int bottom = rowCount() - 1;
    int left = 0;
    int right = columnCount() - 1;
    if (!chosen.isEmpty()) {
        const auto [low, high] = std::minmax_element(
            chosen.begin(), chosen.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        const auto [first, last] = std::minmax_element(
            chosen.begin(), chosen.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.column() < b.column(); });
        top = low->row();
        bottom = high->row();
        left = first->column();
        right = last->column();
    }
    for (int row = top; row <= bottom; ++row) {
        QStringList cells;
        for (int column = left; column <= right; ++column) {
            const bool taken =
                chosen.isEmpty() || selectionModel()->isSelected(model()->index(row, column));
            const QTableWidgetItem* cell = item(row, column);
            cells << (taken && cell ? cell->text() : QString());
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void FiguresTableView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(CopiedText());
        // Not passed on: the base class's own copy takes just the current cell and would overwrite
        // the text.
        return;
    }
    QTableWidget::keyPressEvent(event);
}
