#pragma once
// Entries brought in from bill files, with the record of where each came
// from, so that a second import of an overlapping statement adds only what
// is new.
#include "store/szitem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>

struct ImportedEntry {
    TSZItem Item; // DH is given by the import: the day's next numbers
    QString Source;
    QString Key;
};

// The entries of an import, told one at a time, so that the store holds no
// copy of them all: how many, each one's type and day (for its number), and
// each one whole as it is posted.
struct ImportedEntries {
    qsizetype Count = 0;
    std::function<std::pair<QString, TDateTime>(qsizetype)> DayOf;
    std::function<ImportedEntry(qsizetype)> At;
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
// is written, a day key whose numbers would run out (purso::EntryNumbers)
// fails the whole import; so does an entry its rules refuse
// (purso::ValidateEntry), met as it is posted. Any failure leaves the ledger
// as it was.
void StoreImport(const ImportedEntries& entries, const QList<ImportedItem>& newItems,
                 const QList<CategoryChoice>& choices);
