#pragma once
// A ledger on the shared ledger server: made on an empty database, checked
// whenever a connection opens it.
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ConnectionStringItems;
class PgSession;

// Connects, pins the session to the ledger's schema, and checks the ledger's
// identity and version (Purso_Meta), its schema against the one schemaSql
// (the store's statements) makes, and the database password. newestVersion
// is the store's: a ledger of a newer schema is refused. A login that may not
// save entries gets a session that refuses saves in Chinese.
std::unique_ptr<PgSession> OpenServerLedger(const ConnectionStringItems& items,
                                            const QString& schemaSql, int newestVersion);

// Makes a new ledger in the empty database the connection string names
// (Provider=PostgreSQL), in one
// transaction: the tables of schemaSql (the store's statements, ";\n"
// apart), the metadata with version, the password's verifier and the balance row. A
// database that already has a table (or a foreign table) of those names is
// refused and left as it is.
void CreateServerLedger(const QString& connectionString, const QString& schemaSql, int version,
                        const QString& databasePassword);

// Takes back the tables of a ledger CreateServerLedger made a moment ago
// (schemaSql as given to it), in one transaction: for a first filling that
// failed, so that the database is as empty as it was.
void DropServerLedger(const QString& connectionString, const QString& schemaSql);

// The items of a libpq connection string ("host=… port=… dbname=…"), as
// the settings file and the connection string name them; throws
// EDatabaseError on a text libpq cannot read.
std::vector<std::pair<QString, QString>> ParsePgConninfo(const QString& conninfo);

class TADOConnection;

// Brings the server ledger the connection has open up to newestVersion, as
// one program at a time: the others that open the same older ledger wait on
// the ledger's migration lock and then find it done. When the stored version
// is older, backUp runs (the verified backup of the ledger as it is), then
// the statements addedIn gives for each later version (the server's dialect,
// ";\n" apart) and the new version go in in one transaction, and the schema
// is checked whole. A login that may only read, or may not make tables in the
// ledger's schema, is refused in Chinese before anything is written and the
// ledger left as it is. Returns the version the ledger had.
int MigrateServerLedger(TADOConnection& connection, int newestVersion,
                        const std::function<QString(int)>& addedIn,
                        const std::function<void()>& backUp);
