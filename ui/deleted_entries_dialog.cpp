/*
 * Lists the deletions it is given and lets the user choose some, but restores nothing itself. "恢复"
 * merely accepts the dialog; the ids to restore are then read with ChosenIds, while the dialog
 * still exists. Table row n stands for kept_[n] throughout: the rows are filled in list order and
 * sorting is not turned on. Turning it on would make ChosenIds return the ids of other entries.
 */
#include "ui/deleted_entries_dialog.h"

#include "common/core/numbers.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The columns of the query page's grid, after the deletion's time.
QStringList Cells(const purso::DeletedEntry& kept) {
    const TSZItem& entry = kept.Entry;
    // The order must match the headers in the constructor, as cells are placed by position alone.
    return {kept.DeletedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            entry.DH,
            FormatYMD(entry.InDate),
            entry.SZType,
            entry.SZItem,
            FloatToStr(entry.JE),
            entry.Remark};
}

} // namespace

TDeletedEntriesDialog::TDeletedEntriesDialog(const QList<purso::DeletedEntry>& kept,
                                             QWidget* parent)
    : QDialog(parent), kept_(kept), table_(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("已删除的记录"));
    setSizeGripEnabled(true);
    resize(760, 360);
    table_->setObjectName(QStringLiteral("DeletedEntriesTable"));
    table_->setAccessibleName(QStringLiteral("已删除的记录"));
    const QStringList headers{QStringLiteral("删除时间"), QStringLiteral("收支单号"),
                              QStringLiteral("日期"),     QStringLiteral("收支类型"),
                              QStringLiteral("收支项目"), QStringLiteral("收支金额"),
                              QStringLiteral("备注")};
    table_->setColumnCount(int(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(int(kept.size()));
    // Whole rows are selected, which ChosenIds depends on: isRowSelected is true only when all of
    // a row's cells are.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < kept.size(); ++row) {
        const QStringList cells = Cells(kept[row]);
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table_->resizeColumnsToContents();
    // The first row starts out chosen, so "恢复" can be pressed at once; an empty list has no row to
    // select.
    if (!kept.isEmpty()) table_->selectRow(0);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* restore = buttons->addButton(QStringLiteral("恢复"), QDialogButtonBox::AcceptRole);
    restore->setObjectName(QStringLiteral("RestoreButton"));
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CloseButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing to restore without a row chosen.
    const auto follow = [this, restore] {
        restore->setEnabled(table_->selectionModel()->hasSelection());
    };
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
    // The row above was selected before the connection was made, so the button's first state has
    // to be set by hand. With an empty list this disables it.
    follow();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
}

// Goes through the rows from the top, so the order of clicking does not matter: with ids 9, 7 and
// 5 listed and the third row chosen before the first, the result is 9, 5. No selection gives an
// empty list.
QList<qint64> TDeletedEntriesDialog::ChosenIds() const {
    QList<qint64> ids;
    for (int row = 0; row < kept_.size(); ++row)
        if (table_->selectionModel()->isRowSelected(row)) ids.append(kept_[row].Id);
    return ids;
}
