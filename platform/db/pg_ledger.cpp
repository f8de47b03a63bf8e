#include "platform/db/pg_ledger.h"

#include "common/core/errors.h"
#include "platform/db/connection_string.h"
#include "platform/db/database_password.h"
#include "platform/db/file_identity.h"
#include "platform/db/passwords.h"
#include "platform/db/pg_dialect.h"
#include "platform/db/pg_session.h"

#include <QRegularExpression>

namespace {

QString CellText(const PgResult& result, int row = 0, int column = 0) {
    return QString::fromUtf8(PQgetvalue(result.get(), row, column));
}

PgResult Select(PgSession& session, const char* sql, const PgValues& values = {}) {
    return session.Run(QByteArray(sql), values, QString::fromLatin1(sql), false);
}

void CheckIdentity(PgSession& session, int newestVersion) {
    const QString server = session.ServerName();
    PgResult tables = Select(session, "select count(*) from information_schema.tables "
                                      "where table_schema=current_schema() "
                                      "and lower(table_name)='purso_meta'");
    if (CellText(tables) == QStringLiteral("0"))
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的数据库不是本程序的账本（没有账本信息表）")
                .arg(server));
    PgResult meta = Select(session, "select ApplicationId, Version from Purso_Meta");
    if (PQntuples(meta.get()) != 1 || CellText(meta, 0, 0) != QString::number(kLedgerApplicationId))
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的数据库不是本程序的账本").arg(server));
    if (CellText(meta, 0, 1).toInt() > newestVersion)
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的账本由较新版本的程序建立，本程序无法打开")
                .arg(server));
}

// A trigger would run its own statements inside the program's (a balance
// raised on every save), so a ledger with one is refused, as a file is.
void CheckNoTriggers(PgSession& session) {
    PgResult triggers = Select(session, "select string_agg(t.tgname::text, ', ') from pg_trigger t "
                                        "join pg_class c on c.oid=t.tgrelid "
                                        "join pg_namespace n on n.oid=c.relnamespace "
                                        "where not t.tgisinternal and n.nspname=current_schema()");
    if (!PQgetisnull(triggers.get(), 0, 0))
        throw EDatabaseError(
            QStringLiteral("账本包含本程序以外的对象，已拒绝打开：%1").arg(CellText(triggers)));
}

void CheckPassword(PgSession& session, const QString& password) {
    const QString where = QStringLiteral("数据库服务器“%1”").arg(session.ServerName());
    PgResult verifier = Select(session, "select Verifier from Purso_Security");
    const QByteArray hash = PQntuples(verifier.get()) == 1
                                ? QByteArray(PQgetvalue(verifier.get(), 0, 0))
                                : QByteArray();
    if (hash.isEmpty() || !VerifyPassword(hash, password, where))
        throw EDatabaseError(QStringLiteral("数据库密码不正确（%1）").arg(where));
}

QStringList TableNames(const QString& schemaSql) {
    static const QRegularExpression re(QStringLiteral(R"(CREATE\s+TABLE\s+(\w+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList names{QStringLiteral("Purso_Meta"), QStringLiteral("Purso_Security")};
    for (auto it = re.globalMatch(schemaSql); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

void RefuseExistingTables(PgSession& session, const QStringList& names) {
    PgValues values;
    values.Texts.push_back(names.join(u',').toLower().toUtf8());
    values.Nulls.push_back(false);
    PgResult found = Select(session,
                            "select string_agg(table_name::text, ', ' order by table_name) "
                            "from information_schema.tables where table_schema=current_schema() "
                            "and lower(table_name)=any(string_to_array($1, ','))",
                            values);
    if (!PQgetisnull(found.get(), 0, 0))
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的数据库已有本程序的表（%2），不会覆盖")
                .arg(session.ServerName(), CellText(found)));
}

void WriteLedger(PgSession& session, const QString& schemaSql, int version,
                 const QString& password) {
    session.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    for (const QString& statement : schemaSql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            session.Execute(QString::fromUtf8(TranslateForServer(statement).Sql));
    session.Execute(PgMetaSchemaSql());
    session.Execute(QStringLiteral("insert into Purso_Meta(ApplicationId, Version) values(%1, %2)")
                        .arg(kLedgerApplicationId)
                        .arg(version));
    session.Execute(DatabasePasswordSchemaSql());
    PgValues hash;
    hash.Texts.push_back(HashPassword(password));
    hash.Nulls.push_back(false);
    session.Run("insert into Purso_Security(Verifier) values($1)", hash,
                QStringLiteral("insert into Purso_Security"), false);
    session.Execute(QStringLiteral("insert into Base_ZT(JE) values(0)"));
}

} // namespace

std::unique_ptr<PgSession> OpenServerLedger(const ConnectionStringItems& items, int newestVersion) {
    std::unique_ptr<PgSession> session = PgSession::Connect(items);
    CheckIdentity(*session, newestVersion);
    CheckNoTriggers(*session);
    CheckPassword(*session, items.Value(QStringLiteral("Jet OLEDB:Database Password")));
    return session;
}

void DropServerLedger(const QString& connectionString, const QString& schemaSql) {
    std::unique_ptr<PgSession> session =
        PgSession::Connect(ConnectionStringItems::Parse(connectionString));
    session->Execute(QStringLiteral("BEGIN"));
    for (const QString& table : TableNames(schemaSql))
        session->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    session->Execute(QStringLiteral("COMMIT"));
}

void CreateServerLedger(const QString& connectionString, const QString& schemaSql, int version,
                        const QString& databasePassword) {
    std::unique_ptr<PgSession> session =
        PgSession::Connect(ConnectionStringItems::Parse(connectionString));
    session->Execute(QStringLiteral("BEGIN"));
    RefuseExistingTables(*session, TableNames(schemaSql));
    WriteLedger(*session, schemaSql, version, databasePassword);
    session->Execute(QStringLiteral("COMMIT"));
}
