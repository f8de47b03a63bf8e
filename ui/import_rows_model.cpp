/*
 * Serves the import plan to a table view one cell at a time, laying the user's choices over the
 * planned items. A row's item is resolved on each request: its own choice first, then its
 * category's, then the plan's. Choices are stored separately and the plan is only read, so
 * dropping a category's choice uncovers the planned item again. The delegate offers a row's
 * choices in a combo box and writes the pick back through setData, which stores it and signals the
 * cells that depend on it.
 */
#include "ui/import_rows_model.h"

#include "common/core/dates.h"
#include "common/core/numbers.h"
#include "ui/import_dialog.h"

#include <QComboBox>

// The plan is held by reference, so it must outlive the model and keep its rows in place: choices
// made by hand are keyed by row number.
ImportRowsModel::ImportRowsModel(const ImportPlan& plan, QObject* parent)
    : QAbstractTableModel(parent), plan_(plan) {
    for (const ImportCategory& category : plan.Categories)
        catalogue_.insert(category.Type, category.Items);
}

// Turns a typed or picked name into a choice by hand. It counts as new until the type's catalogue
// has a match ignoring case, and then takes the catalogue's spelling: with "Food" listed, "food"
// becomes "Food" and is not new. The loop runs to the end, so of several matches the last one
// wins.
PlannedItem ImportRowsModel::Chosen(const QString& type, const QString& item) const {
    PlannedItem chosen{item, ItemBasis::ByHand, {}};
    chosen.New = true;
    for (const QString& existing : catalogue_.value(type))
        if (existing.compare(item, Qt::CaseInsensitive) == 0) {
            chosen.Item = existing;
            chosen.New = false;
        }
    return chosen;
}

namespace {
// The line break keeps the two parts apart: "a" with "bc" and "ab" with "c" would otherwise share
// the key "abc".
QString CategoryKey(const QString& type, const QString& category) {
    return type + u'\n' + category;
}
} // namespace

PlannedItem ImportRowsModel::RowItem(qsizetype row) const {
    const auto byHand = byHand_.constFind(row);
    if (byHand != byHand_.cend()) return *byHand;
    // Spares building a key for each cell while no category has a choice.
    if (!byCategory_.isEmpty()) {
        const auto chosen =
            byCategory_.constFind(CategoryKey(plan_.Rows.Type(row), plan_.Rows.Category(row)));
        if (chosen != byCategory_.cend()) return *chosen;
    }
    return plan_.Items[row];
}

void ImportRowsModel::SetCategoryItem(const QString& type, const QString& category,
                                      const QString& item) {
    // Removing the entry, rather than storing an empty item, lets RowItem fall through to the plan
    // again.
    if (item.isEmpty())
        byCategory_.remove(CategoryKey(type, category));
    else
        byCategory_.insert(CategoryKey(type, category), Chosen(type, item));
    // The category's rows may lie anywhere, so the whole span from item to basis is refreshed.
    // Without rows the last index would be row -1, hence the check.
    if (!plan_.Rows.isEmpty()) emit dataChanged(index(0, kItem), index(rowCount() - 1, kBasis));
}

QStringList ImportRowsModel::Choices(qsizetype row) const {
    QStringList choices = catalogue_.value(plan_.Rows.Type(row));
    // A new item is missing from the catalogue; without this the row's combo box could not show
    // its current value.
    if (const PlannedItem item = RowItem(row); item.New) choices.append(item.Item);
    return choices;
}

int ImportRowsModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(plan_.Rows.size());
}

int ImportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kBasis + 1;
}

QVariant ImportRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const BillRows& rows = plan_.Rows;
    const qsizetype row = index.row();
    switch (index.column()) {
    case 0:
        return FormatYMD(DateToDateTime(rows.Day(row)));
    case 1:
        return rows.Type(row);
    case 2:
        return rows.Category(row);
    case kItem: {
        const PlannedItem item = RowItem(row);
        // Only the display text marks an item as new. The edit role gives the bare name, which is
        // what Choices lists and setEditorData looks up.
        return role == Qt::DisplayRole && item.New ? NewItemChoiceText(item.Item) : item.Item;
    }
    case 4:
        return FloatToStr(rows.Amount(row));
    case 5: {
        const QString remark = rows.Text(row, BillRowText::Remark);
        return QString(remark.constData(), remark.size()); // a copy: the view may keep it
    }
    default:
        return BasisText(RowItem(row));
    }
}

bool ImportRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kItem || role != Qt::EditRole) return false;
    const QString item = value.toString().trimmed();
    // Closing the editor on the unchanged item must not turn a planned row into one set by hand.
    // The comparison minds case, so a change of case alone goes on to Chosen.
    if (item.isEmpty() || item == RowItem(index.row()).Item) return false;
    byHand_.insert(index.row(), Chosen(plan_.Rows.Type(index.row()), item));
    // The basis changes along with the item, so the signal reaches from column 3 to column 6.
    emit dataChanged(this->index(index.row(), kItem), this->index(index.row(), kBasis));
    return true;
}

Qt::ItemFlags ImportRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.column() == kItem ? flags | Qt::ItemIsEditable : flags;
}

QVariant ImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList titles{QStringLiteral("日期"),     QStringLiteral("收入/支出"),
                                    QStringLiteral("来源类别"), QStringLiteral("收支项目"),
                                    QStringLiteral("金额"),     QStringLiteral("备注"),
                                    QStringLiteral("依据")};
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1; a section beyond the titles gets an empty text.
    return orientation == Qt::Horizontal ? QVariant(titles.value(section)) : QVariant(section + 1);
}

QWidget* ImportItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("RowItemCombo"));
    combo->setAccessibleName(QStringLiteral("收支项目"));
    // The cast holds only while the view shows an ImportRowsModel directly; a proxy model in
    // between would break it.
    const auto* rows = static_cast<const ImportRowsModel*>(index.model());
    combo->addItems(rows->Choices(index.row()));
    // activated comes from the user's pick, not from setEditorData's setCurrentIndex, so filling
    // the box commits nothing. The value is committed before the editor closes. createEditor is
    // const but the signals are not, hence the cast.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto* self = const_cast<ImportItemDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void ImportItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void ImportItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}
