#pragma once
// Queries on the shared ledger server: the query's text translated for the
// server (pg_dialect.h), its parameters sent as values, the result read whole.
#include "platform/db/ado.h"
#include "platform/db/result_columns.h"

#include <memory>

struct pg_result;
class ResultSet;

// The columns of a server's result.
std::shared_ptr<const ResultColumns> DescribeServerColumns(const pg_result* result);

// Runs the text on the connection's server with the query's parameters; a
// select's rows come back as a result, any other statement's as none. A lost
// server closes the connection, so that the next action connects afresh.
std::unique_ptr<ResultSet> RunOnServer(TADOConnection& connection, const QString& text,
                                       TParameters& parameters);
// Statements without parameters on the server (BEGIN, COMMIT, SAVEPOINT).
void ExecuteOnServer(TADOConnection& connection, const QString& sql);
// A command without parameters or rows that goes out with the next statement
// (PgSession::Defer): a transaction's BEGIN, a savepoint and its release.
void DeferOnServer(TADOConnection& connection, const QString& sql);
// RunInTransaction on the server: BEGIN, fn, COMMIT; a failure rolls back
// (a lost server has rolled back already).
void RunInServerTransaction(TADOConnection& connection, const std::function<void()>& fn);
