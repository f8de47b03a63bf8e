#pragma once
// The import preview's rows as a virtual table: each row's item, by the
// rules, by its category's box, or set by hand in its own box, and the reason
// ("依据") for it. Only the rows on view are asked for, and each row's cells
// are formatted when asked.
#include "exchange/bill_import.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStyledItemDelegate>

class ImportRowsModel : public QAbstractTableModel {
public:
    static constexpr int kItem = 3;
    static constexpr int kBasis = 6;

    ImportRowsModel(const ImportPlan& plan, QObject* parent);

    // Every row of the category not set by hand gets item; "" gives them
    // back their planned items.
    void SetCategoryItem(const QString& type, const QString& category, const QString& item);
    PlannedItem RowItem(qsizetype row) const;
    bool SetByHand(qsizetype row) const { return byHand_.contains(row); }
    bool ChosenByUser(qsizetype row) const { return RowItem(row).Basis == ItemBasis::ByHand; }
    // The catalogue's items of type, with the row's own item when it is new.
    QStringList Choices(qsizetype row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PlannedItem Chosen(const QString& type, const QString& item) const;

    // Only what the user chose is kept beside the plan: the rows set by hand,
    // and the categories given an item in their boxes.
    const ImportPlan& plan_;
    QHash<qsizetype, PlannedItem> byHand_;
    QHash<QString, PlannedItem> byCategory_; // by type and category
    QHash<QString, QStringList> catalogue_;  // by type
};

// The item box of a row: a combo box over the row's choices, committed when picked.
class ImportItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};
