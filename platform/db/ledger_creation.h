#pragma once
// A new ledger database file, made by the embedded provider so that the
// engine's calls stay inside this layer: the identity the opening checks
// (application id, version), the caller's schema and first rows, and the
// verifier of the database password, all in one transaction.
#include <QString>

// Creates the file at path (which must not exist yet), readable and writable by
// its owner only, and runs schemaSql, the schema of version, in it.
// Throws EDatabaseError naming the file or the failed statement.
void CreateLedgerFile(const QString& path, const QString& schemaSql, int version,
                      const QString& databasePassword);
