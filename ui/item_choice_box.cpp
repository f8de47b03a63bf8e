/*
 * Keeps a check state for each entry of a combo box's list and paints a summary of the checked
 * ones in place of the current entry. The states live in the box's own item model, and
 * CheckedItems reads them afresh from there. Mouse and Space reach Toggle through the event
 * filter; its change, like one from SetChecked, comes back as itemChanged, which updates the
 * description, repaints and tells listeners. SetItems silences that path while it rebuilds the
 * list and does the same work once at the end.
 */
#include "ui/item_choice_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QStandardItemModel>
#include <QStylePainter>

ItemChoiceBox::ItemChoiceBox(QWidget* parent)
    : QComboBox(parent), items_(new QStandardItemModel(this)) {
    setModel(items_);
    // Mouse events go to the view's viewport and key events to the view itself, so both are
    // watched.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    connect(items_, &QStandardItemModel::itemChanged, this, [this] {
        setAccessibleDescription(Summary());
        update();
        emit CheckedItemsChanged();
    });
    setAccessibleDescription(Summary());
}

// States are carried over by name, since the old items are destroyed by clear.
void ItemChoiceBox::SetItems(const QStringList& items) {
    const QStringList checkedBefore = CheckedItems();
    const QSet<QString> kept(checkedBefore.begin(), checkedBefore.end());
    // Without the blocker, listeners could hear of half-built lists.
    const QSignalBlocker quiet(items_);
    items_->clear();
    for (const QString& name : items) {
        auto* item = new QStandardItem(name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(kept.contains(name) ? Qt::Checked : Qt::Unchecked);
        items_->appendRow(item);
    }
    setAccessibleDescription(Summary());
    update();
    // The lists are compared in order. With A and B checked, new items B and C leave only B, which
    // is a change; so is offering the same two as B, A.
    if (CheckedItems() != checkedBefore) emit CheckedItemsChanged();
}

QStringList ItemChoiceBox::CheckedItems() const {
    QStringList checked;
    for (int row = 0; row < items_->rowCount(); ++row)
        if (items_->item(row)->checkState() == Qt::Checked) checked << items_->item(row)->text();
    return checked;
}

void ItemChoiceBox::SetChecked(const QString& item, bool checked) {
    // Goes through every row, so entries with equal names change together.
    for (int row = 0; row < items_->rowCount(); ++row)
        if (items_->item(row)->text() == item)
            items_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QString ItemChoiceBox::Summary() const {
    const QStringList checked = CheckedItems();
    return checked.isEmpty() ? QStringLiteral("全部项目") : checked.join(u'、');
}

void ItemChoiceBox::Toggle(int row) {
    QStandardItem* item = items_->item(row);
    // Space with no current entry arrives here as row -1, for which the model has no item.
    if (!item) return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// The list would take a click or Enter on an item as the one choice and
// close; a click and Space check the item instead, and the list stays open.
bool ItemChoiceBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(mouse->position().toPoint());
        if (index.isValid()) Toggle(index.row());
        // The release is swallowed even where it hits no item, so the list never sees it and stays
        // open.
        return true;
    }
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        Toggle(view()->currentIndex().row());
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void ItemChoiceBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style option must be initialised first: the width of the edit field is worked out from
    // it. The summary is then shortened to that width.
    option.currentText = fontMetrics().elidedText(
        Summary(), Qt::ElideRight,
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
            .width());
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
