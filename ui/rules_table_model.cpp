/*
 * Serves the classification rules to a Qt table view from two copies taken together: the rule list
 * and the case-folded item names by type. Reload fills both inside a model reset, and from then on
 * the rows are answered from them. One thing can be edited, the check box of a shipped rule; that
 * change goes to the store, then into the copy, then out as dataChanged.
 */
#include "ui/rules_table_model.h"

#include "exchange/rule_matcher.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "ui/import_dialog.h"

#include <QBrush>
#include <QPalette>

using purso::ClassifyRule;

RulesTableModel::RulesTableModel(QObject* parent) : QAbstractTableModel(parent) {
    Reload();
}

void RulesTableModel::Reload() {
    beginResetModel();
    rules_ = AllRules();
    catalogue_.clear();
    for (const QString& type : {purso::kIncomeType, purso::kExpenseType}) {
        QSet<QString>& names = catalogue_[type];
        for (const QString& name : SZItemNames(type))
            names.insert(name.toCaseFolded());
    }
    endResetModel();
}

bool RulesTableModel::ItemInCatalogue(const ClassifyRule& rule) const {
    // A type that Reload did not fill gives an empty set here, so its rules count as missing their
    // item.
    return catalogue_.value(rule.Type).contains(rule.Item.toCaseFolded());
}

int RulesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rules_.size());
}

int RulesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant RulesTableModel::Text(const ClassifyRule& rule, int column) const {
    switch (column) {
    case kOrigin:
        return rule.Shipped ? QStringLiteral("内置") : QStringLiteral("家庭");
    case kField:
        return purso::RuleFieldText(rule.Field);
    case kMatch:
        return purso::RuleMatchText(rule.Match);
    case kPattern:
        return rule.Pattern;
    case kType:
        return rule.Type;
    case kItem:
        return ItemInCatalogue(rule) ? rule.Item : NewItemChoiceText(rule.Item);
    default:
        return rule.Enabled ? QStringLiteral("启用") : QStringLiteral("停用");
    }
}

QVariant RulesTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The row is not checked, so an index kept across a Reload that shortened the list must not be
    // passed in.
    const ClassifyRule& rule = rules_[index.row()];
    const bool missingItem = index.column() == kItem && !ItemInCatalogue(rule);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return Text(rule, index.column());
    case Qt::CheckStateRole:
        if (index.column() != kEnabled) return {};
        return rule.Enabled ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        if (!missingItem) return {};
        return QStringLiteral("收支项目中没有“%1”，导入时将新建").arg(rule.Item);
    case Qt::ForegroundRole:
        // Red comes before the grey of a switched-off rule, which then shows red in this column
        // and grey in the others.
        if (missingItem) return QBrush(Qt::darkRed);
        if (!rule.Enabled) return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

bool RulesTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kEnabled || role != Qt::CheckStateRole) return false;
    ClassifyRule& rule = rules_[index.row()];
    if (!rule.Shipped) return false;
    const bool enabled = value.toInt() == Qt::Checked;
    if (enabled == rule.Enabled) return false;
    // The store is written before the copy, so an exception from it leaves the row as it was.
    purso::SetShippedRuleEnabled(rule, enabled);
    rule.Enabled = enabled;
    // The whole row is announced because the grey text of its other cells follows from Enabled
    // too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1));
    return true;
}

Qt::ItemFlags RulesTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A family rule shows a box as well, since data gives its state, but without this flag it
    // cannot be clicked.
    if (index.isValid() && index.column() == kEnabled && rules_[index.row()].Shipped)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RulesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList titles{QStringLiteral("来源"), QStringLiteral("字段"),
                                    QStringLiteral("方式"), QStringLiteral("文字"),
                                    QStringLiteral("类型"), QStringLiteral("收支项目"),
                                    QStringLiteral("启用")};
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? QVariant(titles.value(section)) : QVariant(section + 1);
}
