#pragma once
// The ledger's statements as the shared ledger server runs them. The store
// writes one text for both engines; the server's dialect object
// (PostgresDialect(), sql_dialect.h) says what differs:
//   - "mid(" runs as "substr(" (as on SQLite);
//   - a "#yyyy-MM-dd#" literal runs as DATE 'yyyy-MM-dd' (dates are the
//     server's date type, read back as "yyyy-MM-dd");
//   - each ":name" marker runs as "$n", n being the name's place among the
//     text's parameter names: values are always sent apart from the text;
//   - a select's "for update" takes its rows;
//   - the store's declared columns: an amount is double precision, the
//     identity an identity column, case-free text citext, a day the date
//     type, and voucher numbers order by their bytes (COLLATE "C") whatever
//     the server's locale, since the day's highest number is the first in
//     descending order;
//   - an upsert names its unique key (ON CONFLICT ... DO UPDATE);
//   - "PRAGMA user_version" (and "=n") reads (and sets) the version kept in
//     the ledger's metadata table Purso_Meta, which stands for the file
//     header's application_id and user_version.
// A text with anything of SQLite's own that has no such spelling is refused
// (server_statement_check.h), naming the statement.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct PgStatementText {
    QByteArray Sql;
    QStringList ParameterNames; // the name of $1, $2, ...
    bool Preparable = false;    // a select, insert, update or delete
};

// Throws EDatabaseError naming the statement and what the server cannot run
// of it.
PgStatementText TranslateForServer(const QString& jet);
// The same spelling without the refusal: for statements of SQLite's that
// their writer rewrites for the server afterwards (the tests' own checks).
PgStatementText SpellForServer(const QString& jet);

// The metadata table and the application id it carries.
QString PgMetaSchemaSql();
