#pragma once
// The items a new ledger starts with, so that the first entry can be saved
// without a visit to 收支项目设置 first. "其他收入" and "其他支出" stay last:
// bill rows that fit no other item go there.
#include <QString>
#include <cstdint>
#include <vector>

// What a delivery puts into the new ledger's item catalogue. A ledger that is
// to be filled by a copy (a migration) takes none, as the copy brings its own.
enum class DeliveredCatalogue : std::uint8_t { Default, Empty };

struct CatalogueItem {
    QString Item;
    QString Type; // "收入" or "支出"
};

// Income first, then expenses, each in the order the entry pages list them.
const std::vector<CatalogueItem>& DefaultCatalogue();

// The statements that put catalogue into a new ledger, ";\n" apart, to run in
// the same transaction as its schema (an empty text for none).
QString CatalogueSql(DeliveredCatalogue catalogue);
