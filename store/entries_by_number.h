#pragma once
// The ledger's entries looked up by voucher number. An import of our own
// export meets numbers the ledger may hold already: the same entry, or
// another one under the number.
#include <QHash>
#include <QSet>
#include <QString>

struct NumberedEntry {
    QString Day; // yyyy-MM-dd
    QString Type;
    QString Item;
    double Amount = 0;
};

// The entries stored under the numbers, by number; a number the ledger does
// not hold has no key. One statement per day of the numbers, on the index
// by day, whatever the entries' own dates.
QHash<QString, NumberedEntry> EntriesNumbered(const QSet<QString>& numbers);
