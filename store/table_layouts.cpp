/*
 * Copies the remembered layouts out of the ledger into a list, and stores one layout at a time
 * with its texts bound as parameters.
 */
#include "store/table_layouts.h"

#include "store/dm.h"
#include "store/shared_query.h"
#include "store/statements.h"

QList<TableLayoutRecord> TableLayoutRecords() {
    TADOQuery& query = PrepareShared({purso::statements::kTableLayouts});
    query.Open();
    QList<TableLayoutRecord> layouts;
    // Fields are taken by position, so the statement must select signature, name and mapping in
    // the struct's order.
    for (; !query.Eof(); query.Next())
        layouts.append(
            {query.Fields(0).AsString(), query.Fields(1).AsString(), query.Fields(2).AsString()});
    query.Close();
    return layouts;
}

void KeepTableLayout(const TableLayoutRecord& layout) {
    TADOQuery& query = PrepareInLedgerDialect(purso::statements::KeepTableLayoutSql);
    BindText(query, QStringLiteral("Signature"), layout.Signature);
    BindText(query, QStringLiteral("Name"), layout.Name);
    BindText(query, QStringLiteral("Mapping"), layout.Mapping);
    query.ExecSQL();
}
