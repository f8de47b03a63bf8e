// An older server ledger brought up to the program's schema in place.
#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/file_identity.h"
#include "platform/db/logging.h"
#include "platform/db/pg_ledger.h"
#include "platform/db/pg_schema_check.h"
#include "platform/db/pg_session.h"

namespace {

int StoredVersion(PgSession& session) {
    const QByteArray sql("select Version from Purso_Meta");
    PgResult meta = session.Run(sql, PgValues{}, QString::fromLatin1(sql), false);
    return PQntuples(meta.get()) == 1 ? QByteArray(PQgetvalue(meta.get(), 0, 0)).toInt() : 0;
}

// Held by the session until it lets go or ends, across the backup and the
// transaction: a second program opening the same older ledger waits here.
class MigrationLock {
public:
    explicit MigrationLock(PgSession& session) : session_(session) {
        session_.Execute(
            QStringLiteral("select pg_catalog.pg_advisory_lock(%1)").arg(kLedgerApplicationId));
    }
    ~MigrationLock() {
        if (session_.Lost()) return;
        try {
            session_.Execute(QStringLiteral("select pg_catalog.pg_advisory_unlock(%1)")
                                 .arg(kLedgerApplicationId));
        } catch (const EDatabaseError&) {
            // Ending the session lets go of it as well.
        }
    }
    MigrationLock(const MigrationLock&) = delete;
    MigrationLock& operator=(const MigrationLock&) = delete;

private:
    PgSession& session_;
};

bool MayCreateTables(PgSession& session) {
    const QByteArray sql(
        "select pg_catalog.has_schema_privilege(pg_catalog.current_schema(), 'CREATE')");
    PgResult may = session.Run(sql, PgValues{}, QString::fromLatin1(sql), false);
    return QByteArray(PQgetvalue(may.get(), 0, 0)) == "t";
}

// Before anything is written (the backup included): a login that cannot
// carry the upgrade through is told who can.
void RefuseLoginThatCannotUpgrade(const TADOConnection& connection, int version,
                                  int newestVersion) {
    PgSession& session = *connection.Server();
    QString why;
    if (connection.ReadOnly())
        why = QStringLiteral("须先由可以写入账本的登录打开一次完成升级；当前登录只能读取");
    else if (!MayCreateTables(session))
        why = QStringLiteral(
            "须先由可以在账本所在的模式中建表的登录打开一次完成升级；当前登录不能建表");
    if (why.isEmpty()) return;
    throw EDatabaseError(
        QStringLiteral(
            "数据库服务器“%1”上的账本是较旧版本的程序建立的（结构版本 %2，本程序为 %3），"
            "%4，账本未作改动")
            .arg(session.ServerName())
            .arg(version)
            .arg(newestVersion)
            .arg(why));
}

void RunSteps(PgSession& session, int from, int newestVersion,
              const std::function<QString(int)>& addedIn) {
    session.Execute(QStringLiteral("BEGIN"));
    try {
        // Programs of an older version that do not know the migration lock
        // wait as well, and nobody writes the version meanwhile.
        session.Execute(QStringLiteral("lock table Purso_Meta in exclusive mode"));
        if (StoredVersion(session) != from)
            throw EDatabaseError(QStringLiteral("账本的结构版本在升级时被改动，已放弃升级"));
        for (int v = from + 1; v <= newestVersion; ++v)
            for (const QString& statement : ServerStatements(addedIn(v)))
                session.Execute(statement);
        session.Execute(QStringLiteral("update Purso_Meta set Version=%1").arg(newestVersion));
        session.Execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (!session.Lost()) {
            try {
                session.Execute(QStringLiteral("ROLLBACK"));
            } catch (const EDatabaseError&) {
                // The error that ended the upgrade is the one to tell.
            }
        }
        throw;
    }
}

} // namespace

int MigrateServerLedger(TADOConnection& connection, int newestVersion,
                        const std::function<QString(int)>& addedIn,
                        const std::function<void()>& backUp) {
    PgSession& session = *connection.Server();
    if (StoredVersion(session) >= newestVersion) return newestVersion;
    const MigrationLock oneAtATime(session);
    const int version = StoredVersion(session);
    if (version >= newestVersion) return version; // another program has upgraded it
    RefuseLoginThatCannotUpgrade(connection, version, newestVersion);
    backUp();
    RunSteps(session, version, newestVersion, addedIn);
    CheckServerLedgerSchema(session, connection.ServerLedgerSchema, true);
    qCInfo(purso::lcDb) << "server ledger migrated from schema version" << version << "to"
                        << newestVersion;
    return version;
}
