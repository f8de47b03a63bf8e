#include "store/migration.h"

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

QStringList MigrationStatements(int fromVersion, bool onServer) {
    QStringList statements;
    for (int v = fromVersion + 1; v <= kLedgerUserVersion; ++v)
        statements += (onServer ? LedgerServerMigrationSql(v) : LedgerMigrationSql(v))
                          .split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    statements << purso::statements::SetVersionSql(kLedgerUserVersion);
    return statements;
}

int MigrateLedger() {
    const int version = StoredVersion();
    if (version >= kLedgerUserVersion) return version;
    BackupLedger();
    const bool onServer = DM->ADOConnection1.Server() != nullptr;
    RunInTransaction(DM->ADOConnection1, [version, onServer] {
        for (const QString& statement : MigrationStatements(version, onServer))
            Execute(statement);
    });
    qCInfo(purso::lcStore) << "ledger migrated from schema version" << version << "to"
                           << kLedgerUserVersion;
    return version;
}
