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

int MigrateLedger() {
    const int version = StoredVersion();
    if (version >= kLedgerUserVersion) return version;
    BackupLedger();
    RunInTransaction(DM->ADOConnection1, [version] {
        for (int v = version + 1; v <= kLedgerUserVersion; ++v)
            for (const QString& statement :
                 LedgerMigrationSql(v).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
                Execute(statement);
        Execute(purso::statements::SetVersionSql(kLedgerUserVersion));
    });
    qCInfo(purso::lcStore) << "ledger migrated from schema version" << version << "to"
                           << kLedgerUserVersion;
    return version;
}
