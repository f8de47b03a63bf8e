#include "store/schema.h"

#include <QStringList>

// Dates are 'yyyy-MM-dd' text that the schema checks, so that range tests
// compare as text and an impossible day is refused (the round trip through
// julianday, since date() alone passes a day like 2007-02-29 through). Item names and types
// compare without regard to ASCII letter case. The two indexes serve the
// date-range listing and the voucher-number lookup by day.
namespace {

QString FirstSchemaSql() {
    return QStringLiteral("CREATE TABLE Base_SZ("
                          "DH TEXT,"
                          "ZTName TEXT,"
                          "InDate DATE CHECK(InDate IS NULL OR (typeof(InDate)='text' AND "
                          "date(julianday(InDate)) IS InDate)),"
                          "SZType TEXT,"
                          "SZItem TEXT,"
                          "JE DOUBLE CHECK(JE IS NULL OR typeof(JE) IN ('integer','real')),"
                          "Remark TEXT);\n"
                          "CREATE INDEX Base_SZ_InDate ON Base_SZ(InDate);\n"
                          "CREATE INDEX Base_SZ_Day ON Base_SZ(substr(DH,1,8), DH);\n"
                          "CREATE TABLE Base_SZItem("
                          "autoid INTEGER PRIMARY KEY AUTOINCREMENT,"
                          "Item TEXT COLLATE NOCASE,"
                          "Type TEXT COLLATE NOCASE);\n"
                          "CREATE INDEX Base_SZItem_Type ON Base_SZItem(Type, autoid);\n"
                          "CREATE TABLE Base_ZT("
                          "JE DOUBLE CHECK(JE IS NULL OR typeof(JE) IN ('integer','real')));\n");
}

// What each version adds to the one before it, oldest first: element i
// turns a ledger of version i + 1 into version i + 2.
// Version 2: the rows brought in from bill files, so that an overlapping
// statement adds only what is new (a source's row key is unique), and the
// item each source category was last mapped to.
const QStringList& Migrations() {
    static const QStringList migrations{
        QStringLiteral("CREATE TABLE Base_Import("
                       "Source TEXT NOT NULL,"
                       "RowKey TEXT NOT NULL,"
                       "DH TEXT NOT NULL);\n"
                       "CREATE UNIQUE INDEX Base_Import_Row ON Base_Import(Source, RowKey);\n"
                       "CREATE INDEX Base_Import_DH ON Base_Import(DH);\n"
                       "CREATE TABLE Base_ImportMap("
                       "Source TEXT NOT NULL,"
                       "SZType TEXT NOT NULL,"
                       "Category TEXT NOT NULL,"
                       "SZItem TEXT NOT NULL);\n"
                       "CREATE UNIQUE INDEX Base_ImportMap_Category "
                       "ON Base_ImportMap(Source, SZType, Category);\n")};
    return migrations;
}

} // namespace

QString LedgerSchemaSql(int version) {
    QString sql = FirstSchemaSql();
    for (int v = 2; v <= version; ++v)
        sql += LedgerMigrationSql(v);
    return sql;
}

QString LedgerMigrationSql(int toVersion) {
    return Migrations().value(toVersion - 2);
}

QString LedgerServerSchemaSql() {
    return LedgerSchemaSql() + QStringLiteral("CREATE UNIQUE INDEX Base_SZ_DH ON Base_SZ(DH);\n");
}
