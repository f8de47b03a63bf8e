/*
 * Packs each planned row into indexes of its item and rule texts, and builds the PlannedItem again
 * on reading.
 */
#include "exchange/planned_items.h"

#include <algorithm>

void PlannedItems::append(const PlannedItem& item) {
    rows_.push_back({texts_.Index(item.Item), texts_.Index(item.Rule), item.Basis, item.New});
}

PlannedItem PlannedItems::operator[](qsizetype row) const {
    const Packed& packed = rows_[std::size_t(row)];
    return {texts_[packed.Item], packed.Basis, texts_[packed.Rule], packed.New};
}

// A negative row also gives the empty, Unclassified item; operator[] checks nothing, so its row
// must exist.
PlannedItem PlannedItems::value(qsizetype row) const {
    return row >= 0 && row < size() ? (*this)[row] : PlannedItem{};
}

qsizetype PlannedItems::Count(ItemBasis basis) const {
    return std::count_if(rows_.begin(), rows_.end(),
                         [basis](const Packed& packed) { return packed.Basis == basis; });
}
