#pragma once
// The classification rules as the rules dialog lists them, in the order they
// apply: the family's first, then the shipped ones. A rule whose item the
// catalogue lacks is shown as the import would treat it (a new item); the
// shipped rules' "启用" box switches them off and on.
#include "store/classify_rules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>

class RulesTableModel : public QAbstractTableModel {
public:
    enum Column { kOrigin, kField, kMatch, kPattern, kType, kItem, kEnabled, kColumns };

    explicit RulesTableModel(QObject* parent);

    // Reads the rules and the catalogue's items again.
    void Reload();
    const QList<purso::ClassifyRule>& Rules() const { return rules_; }
    const purso::ClassifyRule& Rule(int row) const { return rules_[row]; }
    // The item is an item of the rule's type in the catalogue.
    bool ItemInCatalogue(const purso::ClassifyRule& rule) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant Text(const purso::ClassifyRule& rule, int column) const;

    QList<purso::ClassifyRule> rules_;
    QHash<QString, QSet<QString>> catalogue_; // case-folded item names by type
};
