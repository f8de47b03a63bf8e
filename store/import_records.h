#pragma once
// Entries brought in from bill files, with the record of where each came
// from, so that a second import of an overlapping statement adds only what
// is new.
#include "store/szitem.h"

#include <QList>
#include <QSet>
#include <QString>

struct ImportedEntry {
    TSZItem Item; // DH is given by the import: the day's next numbers
    QString Source;
    QString Key;
};

struct ImportedItem {
    QString Item;
    QString Type;
};

// The row keys already imported from the source.
QSet<QString> ImportedKeys(const QString& source);

// The item the user last mapped a source category to, or "" when none.
QString MappedItem(const QString& source, const QString& type, const QString& category);

struct CategoryChoice {
    QString Source;
    QString Type;
    QString Category;
    QString Item;
};

// In one transaction: the new items added to the catalogue, every entry
// posted with the next voucher number of its day (and the balance moved by
// it), its import record kept, and the mapping remembered. Before anything
// is written, a day key whose numbers would run out (purso::NumberEntries)
// or an entry its rules refuse (purso::ValidateEntry) fails the whole
// import. Any failure leaves the ledger as it was.
void StoreImport(const QList<ImportedEntry>& entries, const QList<ImportedItem>& newItems,
                 const QList<CategoryChoice>& choices);
