/*
 * Gives a query its statement text and its bound values. The shared routines return the data
 * module's one query, so preparing a second statement there closes the rows of the first.
 */
#include "store/shared_query.h"

#include "store/dm.h"

TADOQuery& PrepareShared(std::initializer_list<QString> lines) {
    return Prepare(DM->ADOQuery1, lines);
}

TADOQuery& PrepareInLedgerDialect(QString (*statement)(const SqlDialect&)) {
    TADOConnection& ledger = DM->ADOConnection1;
    if (!ledger.Connected()) ledger.Open();
    return PrepareShared({statement(ledger.Dialect())});
}

// Needs DM to exist already; it sets the connection without opening it.
LedgerQuery::LedgerQuery() {
    Connection = &DM->ADOConnection1;
}

TADOQuery& Prepare(TADOQuery& query, std::initializer_list<QString> lines) {
    query.Close();
    query.SQL.Clear();
    // The lines stay separate entries of SQL, so a word must not be split across two.
    for (const QString& line : lines)
        query.SQL.Add(line);
    return query;
}

void BindText(TADOQuery& query, const QString& name, const QString& text) {
    // A default-constructed QString is "null" to Qt; the column must get ''.
    query.Parameters.ParamByName(name).Value = text.isNull() ? QStringLiteral("") : text;
}

void BindFloat(TADOQuery& query, const QString& name, double value) {
    query.Parameters.ParamByName(name).Value = value;
}
