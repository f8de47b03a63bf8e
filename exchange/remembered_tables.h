#pragma once
// Tables mapped by hand ("通用表格") remembered in the ledger by their header,
// and a bill file read by what is known of it: a payment app's or our own
// layout, else a remembered table's.
#include "exchange/bill.h"
#include "exchange/table_mapping.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A table's mapping with the signature of the header it was set for.
struct MappedTable {
    TableMapping Mapping;
    QString Signature;
};

// The remembered table whose header stands among the file's first rows,
// looked for in the encoding each remembered CSV was mapped in (and in the
// one the bytes tell); none when no header of a remembered table is there.
std::optional<MappedTable> FindRememberedTable(const QByteArray& bytes);

// Keeps the mapping under its header's signature, replacing an earlier one.
void RememberTable(const MappedTable& table);

// A bill file as the import reads it, with the remembered table that read
// it, when one did.
struct KnownBill {
    Bill Read;
    std::optional<MappedTable> Table;
};
// A payment app's or our own layout, else a remembered table; none when
// neither reads the bytes (the table must be mapped once). Fails as
// ReadKnownBill and ReadTableBill do.
std::optional<KnownBill> ReadKnownOrRemembered(const QByteArray& bytes, const QString& name);

// The command line's refusal of a table no layout reads: it must be mapped
// once in the window.
QString MapInWindowText(const QString& name);
