#pragma once
// Every store routine runs its statements on the one shared query, DM->ADOQuery1,
// the same way: close whatever the last routine left open, replace the statement
// text line by line, then bind by name and open or execute.
#include "platform/db/ado.h"
#include "platform/db/sql_dialect.h"

#include <QString>
#include <initializer_list>

// Closes and clears DM->ADOQuery1 and gives it the lines, in order.
TADOQuery& PrepareShared(std::initializer_list<QString> lines);
// The shared query with a statement the ledger's own engine spells (an
// upsert), the ledger opened first to know which engine it is on.
TADOQuery& PrepareInLedgerDialect(QString (*statement)(const SqlDialect&));
// The same on another query, for reading that must leave the shared one open.
TADOQuery& Prepare(TADOQuery& query, std::initializer_list<QString> lines);

// A query of its own on the program's ledger (DM->ADOConnection1), for the
// statements that must leave the shared one as it is.
struct LedgerQuery : TADOQuery {
    LedgerQuery();
};

// Binds a text value; an empty text is bound as the empty text, never as null.
void BindText(TADOQuery& query, const QString& name, const QString& text);
void BindFloat(TADOQuery& query, const QString& name, double value);
