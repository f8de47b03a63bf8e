/*
 * Opens, creates and drops a ledger on a PostgreSQL server, and reads a libpq connection string
 * into settings items. Opening, creating and dropping each connect a session of their own and pin
 * its search_path before they touch the ledger's tables, because their statements use unqualified
 * names. Opening then checks identity, schema and password in turn, each refusal being thrown as
 * EDatabaseError, and hands the session over only when all have passed. Creating and dropping keep
 * their session to themselves and write between one BEGIN and COMMIT.
 */
#include "platform/db/pg_ledger.h"

#include "common/core/errors.h"
#include "platform/db/connection_string.h"
#include "platform/db/file_identity.h"
#include "platform/db/passwords.h"
#include "platform/db/pg_keys.h"
#include "platform/db/pg_schema_check.h"
#include "platform/db/pg_session.h"

#include <QRegularExpression>

namespace {

QString CellText(const PgResult& result, int row = 0, int column = 0) {
    return QString::fromUtf8(PQgetvalue(result.get(), row, column));
}

PgResult Select(PgSession& session, const char* sql, const PgValues& values = {}) {
    return session.Run(QByteArray(sql), values, QString::fromLatin1(sql), false);
}

// The ledger's version, once it is known to be a ledger of ours that this
// program (whose newest schema is newestVersion) can open.
int CheckIdentity(PgSession& session, int newestVersion) {
    const QString server = session.ServerName();
    PgResult meta = Select(session, "select ApplicationId, Version from Purso_Meta");
    // Exactly one row must come back: an empty Purso_Meta, or one with two rows, is refused just
    // like another application id.
    if (PQntuples(meta.get()) != 1 || CellText(meta, 0, 0) != QString::number(kLedgerApplicationId))
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的数据库不是本程序的账本").arg(server));
    const int version = CellText(meta, 0, 1).toInt();
    // Only a newer ledger is refused here. With newestVersion 5, a stored 6 throws, while a stored
    // 3 is returned for the caller to compare.
    if (version > newestVersion)
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的账本由较新版本的程序建立，本程序无法打开")
                .arg(server));
    return version;
}

// A login that may read the ledger but not save an entry into it (its grants,
// or a server that takes only read-only transactions): the user hears so at
// the start, and each save is refused in words the user can act on.
bool SavesRefused(PgSession& session) {
    // Lacking any one of the three is enough to refuse saves. The table names are resolved through
    // the search_path, so the session must be pinned first; the server sends a true boolean as
    // "t".
    PgResult refused =
        Select(session, "select pg_catalog.current_setting('transaction_read_only') = 'on' "
                        "or not pg_catalog.has_table_privilege('base_sz', 'INSERT') "
                        "or not pg_catalog.has_table_privilege('base_zt', 'UPDATE')");
    return CellText(refused) == QStringLiteral("t");
}

void CheckPassword(PgSession& session, const QString& password) {
    const QString where = QStringLiteral("数据库服务器“%1”").arg(session.ServerName());
    PgResult verifier = Select(session, "select Verifier from Purso_Security");
    // Without exactly one verifier row the hash stays empty, and the password is refused as
    // incorrect without VerifyPassword being called.
    const QByteArray hash = PQntuples(verifier.get()) == 1
                                ? QByteArray(PQgetvalue(verifier.get(), 0, 0))
                                : QByteArray();
    if (hash.isEmpty() || !VerifyPassword(hash, password, where))
        throw EDatabaseError(QStringLiteral("数据库密码不正确（%1）").arg(where));
}

// Collects the name after each CREATE TABLE in the store's statements, so "CREATE TABLE Base_ZT("
// gives Base_ZT. The first two names are added by hand because ServerLedgerTableStatements appends
// those tables itself, outside schemaSql.
QStringList TableNames(const QString& schemaSql) {
    static const QRegularExpression re(QStringLiteral(R"(CREATE\s+TABLE\s+(\w+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList names{QStringLiteral("Purso_Meta"), QStringLiteral("Purso_Security")};
    for (auto it = re.globalMatch(schemaSql); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// A table of the ledger's names in the schema the ledger would go into, or a
// ledger in another schema of the database: an opening could not tell which
// of two ledgers is meant.
void RefuseExistingTables(PgSession& session, const QStringList& names) {
    PgValues values;
    // All names travel as one value that the query splits at the commas; \w+ cannot match a comma,
    // so no name is cut in two. They are lowered because the server folds unquoted names to lower
    // case in pg_class.
    values.Texts.push_back(names.join(u',').toLower().toUtf8());
    values.Nulls.push_back(false);
    PgResult found = Select(
        session,
        "select pg_catalog.string_agg(case when n.nspname = pg_catalog.current_schema() "
        "then c.relname::text else n.nspname || '.' || c.relname end, ', ' "
        "order by n.nspname, c.relname) "
        "from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
        "where c.relkind in ('r', 'p', 'v', 'm', 'f') and ((n.nspname = "
        "pg_catalog.current_schema() "
        "and c.relname = any(pg_catalog.string_to_array($1, ','))) "
        "or (c.relname = 'purso_meta' and n.nspname !~ '^pg_(toast_)?temp_'))",
        values);
    // string_agg over no rows gives null, so a null cell means nothing was found; otherwise the
    // cell lists the tables for the message.
    if (!PQgetisnull(found.get(), 0, 0))
        throw EDatabaseError(
            QStringLiteral("数据库服务器“%1”上的数据库已有本程序的表（%2），不会覆盖")
                .arg(session.ServerName(), CellText(found)));
}

// Runs inside the caller's transaction and path: the tables must exist before the rows go in, and
// an exception at any step leaves the COMMIT unreached.
void WriteLedger(PgSession& session, const QString& schemaSql, int version,
                 const QString& password) {
    session.Execute(ServerLedgerTableStatements(schemaSql).join(QStringLiteral(";\n")));
    session.Execute(QStringLiteral("insert into Purso_Meta(ApplicationId, Version) values(%1, %2)")
                        .arg(kLedgerApplicationId)
                        .arg(version));
    // The hash is sent as a value apart from the text, and the text given for messages names only
    // the table.
    PgValues hash;
    hash.Texts.push_back(HashPassword(password));
    hash.Nulls.push_back(false);
    session.Run("insert into Purso_Security(Verifier) values($1)", hash,
                QStringLiteral("insert into Purso_Security"), false);
    session.Execute(QStringLiteral("insert into Base_ZT(JE) values(0)"));
}

} // namespace

std::unique_ptr<PgSession> OpenServerLedger(const ConnectionStringItems& items,
                                            const QString& schemaSql, int newestVersion) {
    std::unique_ptr<PgSession> session = PgSession::Connect(items);
    PinLedgerSchema(*session);
    const int version = CheckIdentity(*session, newestVersion);
    // The last argument asks for completeness only at the program's own version. With 4 stored and
    // 5 newest, objects the ledger lacks are let through, since later versions add some, but
    // objects unknown to the program are still refused.
    CheckServerLedgerSchema(*session, schemaSql, version == newestVersion);
    CheckPassword(*session, items.Value(QStringLiteral("Jet OLEDB:Database Password")));
    if (SavesRefused(*session)) session->RefuseSaves();
    return session;
}

void DropServerLedger(const QString& connectionString, const QString& schemaSql) {
    std::unique_ptr<PgSession> session =
        PgSession::Connect(ConnectionStringItems::Parse(connectionString));
    PinLedgerSchema(*session);
    session->Execute(QStringLiteral("BEGIN"));
    // The names are unqualified, so the pinned path decides which schema's tables go. Pinning
    // throws when no Purso_Meta is found or several are, before anything is dropped.
    for (const QString& table : TableNames(schemaSql))
        session->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    session->Execute(QStringLiteral("COMMIT"));
}

void CreateServerLedger(const QString& connectionString, const QString& schemaSql, int version,
                        const QString& databasePassword) {
    std::unique_ptr<PgSession> session =
        PgSession::Connect(ConnectionStringItems::Parse(connectionString));
    // BEGIN comes before the pinning because that may create the citext extension, which then
    // belongs to the same transaction. Nothing rolls back explicitly: an exception destroys the
    // session, and the server discards a transaction whose connection ends uncommitted.
    session->Execute(QStringLiteral("BEGIN"));
    PinNewLedgerSchema(*session);
    RefuseExistingTables(*session, TableNames(schemaSql));
    WriteLedger(*session, schemaSql, version, databasePassword);
    session->Execute(QStringLiteral("COMMIT"));
}

std::vector<std::pair<QString, QString>> ParsePgConninfo(const QString& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        // The reason is copied before libpq's buffer is freed; error can be null when libpq ran
        // out of memory.
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw EDatabaseError(QStringLiteral("无法读取数据库服务器的连接参数：%1").arg(reason));
    }
    std::vector<std::pair<QString, QString>> items;
    // The outer loop fixes the order of the result: "dbname=a host=b" gives Host=b, then
    // Database=a. Options that are unset, empty or not in kPgKeys are left out.
    for (const purso::PgKey& key : purso::kPgKeys)
        for (PQconninfoOption* option = options; option->keyword; ++option)
            if (qstrcmp(option->keyword, key.Libpq) == 0 && option->val && *option->val)
                items.emplace_back(QString::fromLatin1(key.Item), QString::fromUtf8(option->val));
    PQconninfoFree(options);
    return items;
}
