#pragma once
// The ledger database's password: an Argon2id verifier kept in the database
// itself, checked when the connection opens.
#include <QString>

struct sqlite3;

// The statement that creates the verifier table, part of every ledger's schema.
QString DatabasePasswordSchemaSql();
// Creates the verifier table of a new database and stores the password's hash.
void WriteDatabasePassword(sqlite3* db, const QString& password);
// Throws EDatabaseError naming the file when the password does not match.
void CheckDatabasePassword(sqlite3* db, const QString& path, const QString& password);
