/*
 * Brings the open ledger's schema up to kLedgerUserVersion. A server ledger is handed over to
 * MigrateServerLedger; for a ledger file the stored version is read, a backup is taken, and the
 * statements of the missing steps run in one transaction.
 */
#include "store/migration.h"

#include "platform/db/pg_ledger.h"
#include "store/backup.h"
#include "store/dm.h"
#include "store/logging.h"
#include "store/schema.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <QStringList>

namespace {

// The migration runs on a query of its own (LedgerQuery): the opening it
// follows may have come from an action whose statement waits on the shared query.

int StoredVersion() {
    LedgerQuery own;
    TADOQuery& query = Prepare(own, {purso::statements::kReadVersion});
    query.Open();
    const int version = int(query.Fields(0).AsFloat());
    query.Close();
    return version;
}

void Execute(TADOQuery& own, const QString& statement) {
    Prepare(own, {statement}).ExecSQL();
}

} // namespace

QStringList MigrationStatements(int fromVersion) {
    QStringList statements;
    // A ledger at version 3 with 5 the newest gets steps 4 and 5. Their text is cut at each
    // semicolon that ends a line, so no statement may hold that pair within itself.
    for (int v = fromVersion + 1; v <= kLedgerUserVersion; ++v)
        statements += LedgerMigrationSql(v).split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    statements << purso::statements::SetVersionSql(kLedgerUserVersion);
    return statements;
}

int MigrateLedger() {
    TADOConnection& connection = DM->ADOConnection1;
    if (connection.Server())
        return MigrateServerLedger(connection, kLedgerUserVersion, LedgerServerMigrationSql,
                                   [] { BackupLedger(); });
    const int version = StoredVersion();
    // A ledger newer than this version is left alone too.
    if (version >= kLedgerUserVersion) return version;
    BackupLedger();
    RunInTransaction(connection, [version] {
        LedgerQuery own;
        for (const QString& statement : MigrationStatements(version))
            Execute(own, statement);
    });
    // An info line, so below the category's default threshold.
    qCInfo(purso::lcStore) << "ledger migrated from schema version" << version << "to"
                           << kLedgerUserVersion;
    return version;
}
