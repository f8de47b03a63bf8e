#include "store/schema.h"

// Dates are 'yyyy-MM-dd' text that the schema checks, so that range tests
// compare as text and an impossible day is refused (the round trip through
// julianday, since date() alone passes a day like 2007-02-29 through). Item names and types
// compare without regard to ASCII letter case. The two indexes serve the
// date-range listing and the voucher-number lookup by day.
QString LedgerSchemaSql() {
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
