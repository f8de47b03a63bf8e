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

int StoredVersion() {
    TADOQuery& query = PrepareShared({purso::statements::kReadVersion});
    query.Open();
    const int version = int(query.Fields(0).AsFloat());
    query.Close();
    return version;
}

void Execute(const QString& statement) {
    TADOQuery& query = PrepareShared({statement});
    query.ExecSQL();
}

} // namespace

QStringList MigrationStatements(int fromVersion) {
    QStringList statements;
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
    if (version >= kLedgerUserVersion) return version;
    BackupLedger();
    RunInTransaction(connection, [version] {
        for (const QString& statement : MigrationStatements(version))
            Execute(statement);
    });
    qCInfo(purso::lcStore) << "ledger migrated from schema version" << version << "to"
                           << kLedgerUserVersion;
    return version;
}
