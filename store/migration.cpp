#include "store/migration.h"

#include "store/backup.h"
#include "store/dm.h"
#include "store/logging.h"
#include "store/schema.h"
#include "store/shared_query.h"

#include <QStringList>

namespace {

int StoredVersion() {
    TADOQuery& query = PrepareShared({QStringLiteral("PRAGMA user_version")});
    query.Open();
    const int version = int(query.Fields(0).AsFloat());
    query.Close();
    return version;
}

void Execute(TADOConnection& connection, const QString& statement) {
    TADOQuery query;
    query.Connection = &connection;
    query.SQL.Add(statement);
    query.ExecSQL();
}

} // namespace

void RunMigrationSteps(TADOConnection& connection, int fromVersion) {
    for (int v = fromVersion + 1; v <= kLedgerUserVersion; ++v)
        for (const QString& statement :
             LedgerMigrationSql(v).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
            Execute(connection, statement);
    Execute(connection, QStringLiteral("PRAGMA user_version=%1").arg(kLedgerUserVersion));
}

int MigrateLedger() {
    const int version = StoredVersion();
    if (version >= kLedgerUserVersion) return version;
    BackupLedger();
    RunInTransaction(DM->ADOConnection1,
                     [version] { RunMigrationSteps(DM->ADOConnection1, version); });
    qCInfo(purso::lcStore) << "ledger migrated from schema version" << version << "to"
                           << kLedgerUserVersion;
    return version;
}
