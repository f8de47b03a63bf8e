#pragma once
// Binds a query's named parameters to a compiled statement.
#include "platform/db/ado.h"

struct sqlite3_stmt;

// Each ":name" marker in the statement gets the value of the parameter of
// that name (any case); a value that is neither text nor a number throws.
void BindParameters(sqlite3_stmt* stmt, TParameters& parameters, const QString& shownSql);
