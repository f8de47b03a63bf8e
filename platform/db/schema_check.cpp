#include "platform/db/schema_check.h"

#include "common/core/errors.h"
#include "platform/db/database_password.h"
#include "platform/db/sqlite_handle.h"

#include <QSet>
#include <QStringList>
#include <vector>

namespace {

// One row of sqlite_master as the comparison sees it: an object with the
// same name but another definition (other columns, another index key) is not ours.
struct SchemaObject {
    QString Name;
    QString Key; // type, name, table and the defining statement
};

std::vector<SchemaObject> ReadSchema(sqlite3* db) {
    const QString sql = QStringLiteral("select type, name, tbl_name, ifnull(sql, '') "
                                       "from sqlite_master order by rowid");
    SqliteStatement stmt = PrepareStatement(db, sql);
    std::vector<SchemaObject> objects;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QStringList fields;
        for (int column = 0; column < 4; ++column)
            fields << ColumnText(stmt.get(), column);
        objects.push_back({fields[1], fields.join(QChar(0))});
    }
    if (rc != SQLITE_DONE) ThrowStatementError(db, sql);
    return objects;
}

QSet<QString> Keys(const std::vector<SchemaObject>& objects) {
    QSet<QString> keys;
    for (const SchemaObject& object : objects)
        keys.insert(object.Key);
    return keys;
}

// The objects a ledger of ours may hold, built by the delivery's own
// statements in memory, so that the comparison always follows the schema
// this program delivers; ANALYZE adds the statistics tables exactly as this
// build of the engine defines them.
QSet<QString> OurObjects(const QString& ledgerSchemaSql) {
    SqliteDatabase reference =
        OpenSqliteFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
    ExecuteStatements(reference.get(), ledgerSchemaSql + DatabasePasswordSchemaSql());
    ExecuteStatements(reference.get(), QStringLiteral("ANALYZE;"));
    return Keys(ReadSchema(reference.get()));
}

} // namespace

void CheckLedgerSchema(sqlite3* db, const QString& ledgerSchemaSql) {
    const QSet<QString> ours = OurObjects(ledgerSchemaSql);
    QStringList foreign;
    for (const SchemaObject& object : ReadSchema(db))
        if (!ours.contains(object.Key)) foreign << object.Name;
    if (!foreign.isEmpty())
        throw EDatabaseError(QStringLiteral("账本文件包含本程序以外的对象，已拒绝打开：") +
                             foreign.join(QStringLiteral("、")));
}
