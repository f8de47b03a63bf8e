#include "store/table_layouts.h"

#include "store/dm.h"
#include "store/shared_query.h"
#include "store/statements.h"

QList<TableLayoutRecord> TableLayoutRecords() {
    TADOQuery& query = PrepareShared({purso::statements::kTableLayouts});
    query.Open();
    QList<TableLayoutRecord> layouts;
    for (; !query.Eof(); query.Next())
        layouts.append(
            {query.Fields(0).AsString(), query.Fields(1).AsString(), query.Fields(2).AsString()});
    query.Close();
    return layouts;
}

void KeepTableLayout(const TableLayoutRecord& layout) {
    TADOConnection& ledger = DM->ADOConnection1;
    // The dialect of the engine the ledger is on spells the upsert.
    if (!ledger.Connected()) ledger.Open();
    TADOQuery& query = PrepareShared({purso::statements::KeepTableLayoutSql(ledger.Dialect())});
    BindText(query, QStringLiteral("Signature"), layout.Signature);
    BindText(query, QStringLiteral("Name"), layout.Name);
    BindText(query, QStringLiteral("Mapping"), layout.Mapping);
    query.ExecSQL();
}
