#pragma once
// The keys of a long selection's entries, in its order, kept by the engine
// instead of the program: written once into a temporary table of the
// connection (Pos, K), so that a selection of a million entries holds no
// more of the program's memory than one of a thousand. K is a ledger file's
// rowid (its voucher numbers may repeat in files of old) or the server's
// voucher number (unique there). A page of rows is the table's positions
// joined to the entries; an entry deleted since its key was written has no
// row to join and is left out.
//
// The tables are the connection's own: they go with it when it is closed or
// another ledger is opened, and a selection's table is emptied when the
// selection ends and taken again by a later one.
#include "store/entry_filter_sql.h"

#include <QString>

class TADOQuery;

namespace purso {

class SelectionKeys {
public:
    // Writes the keys the statement reads (its column K), in its order, on
    // query's connection. A database error goes up. (Every session that opens
    // a ledger may make temporary tables: the server's schema check makes its
    // reference tables in the session's temporary schema.)
    SelectionKeys(TADOQuery& query, const EntryStatement& keys, EntryEngine engine);
    ~SelectionKeys();
    SelectionKeys(const SelectionKeys&) = delete;
    SelectionKeys& operator=(const SelectionKeys&) = delete;

    int Count() const { return count_; }
    // Opens query on the rows of the keys at [first, end), in the keys' order,
    // with the columns K, DH, InDate, SZType, SZItem, JE and Remark.
    void OpenRows(TADOQuery& query, int first, int end) const;
    // The first index of the entry of that voucher number, or -1.
    int IndexOf(TADOQuery& query, const QString& dh) const;
    // The temporary table holding the keys (for tests that look at it).
    const QString& Table() const { return table_; }

private:
    TADOQuery& query_;
    EntryEngine engine_;
    QString table_;
    qint64 firstPos_ = 0; // the Pos of index 0
    int count_ = 0;
};

} // namespace purso
