#pragma once
// A filter and an order of entries (store/entry_search.h) as the statements
// that read them, for the open ledger's engine: the condition with its
// parameters, the order, and the statements the selection runs.
#include "store/entry_search.h"

#include <QVariant>
#include <utility>
#include <vector>

class TADOQuery;

namespace purso {

struct EntryStatement {
    QString Sql; // Jet, as the layer translates it for the engine
    std::vector<std::pair<QString, QVariant>> Parameters;
    // Binds every parameter on a query holding Sql.
    void Bind(TADOQuery& query) const;
};

// Which engine the statements are for: a ledger file (whose entries have a
// rowid) or the server (whose voucher numbers are unique).
enum class EntryEngine { File, Server };
EntryEngine OpenEngine();

// "select COLUMNS from Base_SZ where FILTER order by SORT", and the same with
// a limit; COLUMNS as given.
EntryStatement SelectEntriesSql(const EntryFilter& filter, const EntrySort& sort,
                                EntryEngine engine, const QString& columns, int limit = 0);
// The counts and the totals of the filter's entries: N, NI (income), SI and
// SE (the income and the expense added up as purso::DecimalTotal adds them,
// the engine's DecimalSum).
EntryStatement AggregateSql(const EntryFilter& filter, EntryEngine engine);

// The columns of an entry row, and the key's column: the rowid on a file, the
// voucher number on the server.
QString RowColumns(EntryEngine engine);
QString KeyColumn(EntryEngine engine);

} // namespace purso
