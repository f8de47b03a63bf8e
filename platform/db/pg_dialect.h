#pragma once
// The ledger's statements as the shared ledger server runs them. The store
// writes one text for both engines; what differs is worked out here:
//   - "mid(" runs as "substr(" (as on SQLite);
//   - a "#yyyy-MM-dd#" literal runs as DATE 'yyyy-MM-dd' (dates are the
//     server's date type, read back as "yyyy-MM-dd");
//   - each ":name" marker runs as "$n", n being the name's place among the
//     text's parameter names: values are always sent apart from the text;
//   - in a table's definition: DOUBLE runs as double precision, INTEGER
//     PRIMARY KEY AUTOINCREMENT as an identity column, TEXT COLLATE NOCASE as
//     citext (text compared without regard to case, as the catalogue's item
//     names are), DATE with SQLite's text check as the date type; the checks
//     that keep SQLite's loose typing honest go, the server's types do that;
//   - voucher numbers (DH) order by their bytes (COLLATE "C"), whatever the
//     server's locale, since the day's highest number is the first in
//     descending order;
//   - "insert or replace into T(...)" runs as an insert that updates the row
//     holding the same unique key (ON CONFLICT ... DO UPDATE);
//   - "PRAGMA user_version" (and "=n") reads (and sets) the version kept in
//     the ledger's metadata table Purso_Meta, which stands for the file
//     header's application_id and user_version;
//   - the schema check reads pg_catalog in place of sqlite_master.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct PgStatementText {
    QByteArray Sql;
    QStringList ParameterNames; // the name of $1, $2, ...
    bool Preparable = false;    // a select, insert, update or delete
};

PgStatementText TranslateForServer(const QString& jet);

// The metadata table and the application id it carries.
QString PgMetaSchemaSql();
