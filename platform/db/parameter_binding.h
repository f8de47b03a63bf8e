#pragma once
// Binds a query's named parameters to a compiled statement.
#include "platform/db/ado.h"
#include "platform/db/statement_cache.h"

// Each ":name" marker in the statement gets the value of the parameter of
// that name (any case); a value that is neither text nor a number throws.
// Texts are bound in place: the lease keeps their bytes until it is given back.
void BindParameters(StatementLease& stmt, TParameters& parameters, const QString& shownSql);
