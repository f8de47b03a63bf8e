#pragma once
// Each planned row's item and why it got it. A bill of many rows names few
// items and few rules, so the rows keep small numbers into the texts they
// share: twelve bytes a row instead of a copy of every text's handle.
#include "exchange/shared_texts.h"

#include <QString>
#include <vector>

// Why a row gets its item, as the preview's "依据" column tells it.
enum class ItemBasis : quint8 { Rule, SourceCategory, ByHand, Unclassified };

struct PlannedItem {
    QString Item;
    ItemBasis Basis = ItemBasis::Unclassified;
    QString Rule;     // the text of the rule that placed it
    bool New = false; // no item of that name and type in the catalogue
};

class PlannedItems {
public:
    void append(const PlannedItem& item);
    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    PlannedItem operator[](qsizetype row) const;
    // The row's item; an empty one for a row past the end.
    PlannedItem value(qsizetype row) const;
    qsizetype Count(ItemBasis basis) const;

private:
    struct Packed {
        quint32 Item;
        quint32 Rule;
        ItemBasis Basis;
        bool New;
    };
    std::vector<Packed> rows_;
    SharedTexts texts_;
};
