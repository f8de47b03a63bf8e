#include "common/core/errors.h"
#include "platform/db/account_file.h"
#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "platform/db/database_password.h"
#include "platform/db/file_checks.h"
#include "platform/db/file_identity.h"
#include "platform/db/pg_ledger.h"
#include "platform/db/pg_session.h"
#include "platform/db/schema_check.h"
#include "platform/db/sql_dialect.h"
#include "platform/db/sqlite_handle.h"
#include "platform/db/statement_cache.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <future>

namespace {

const QString kEmbeddedProvider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
const QString kServerProvider = QStringLiteral("PostgreSQL");
constexpr int kBusyTimeoutMs = 5000;
constexpr int kPageCacheKib = 65536;

QString RequiredItem(const ConnectionStringItems& items, const QString& key) {
    if (!items.Has(key)) throw EDatabaseError(QStringLiteral("连接字符串缺少“%1”项").arg(key));
    return items.Value(key);
}

// True for the shared ledger server, false for the embedded ledger file.
bool CheckProvider(const ConnectionStringItems& items) {
    const QString provider = RequiredItem(items, QStringLiteral("Provider"));
    if (provider.compare(kServerProvider, Qt::CaseInsensitive) == 0) return true;
    if (provider.compare(kEmbeddedProvider, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("不支持的数据提供程序“%1”，只能使用“%2”或“%3”")
                                 .arg(provider, kEmbeddedProvider, kServerProvider));
    return false;
}

// Never creates the file: a missing ledger must not turn into an empty one.
SqliteDatabase OpenLedger(const ConnectionStringItems& items, const QString& schema, int version,
                          bool forReading) {
    const QString path = RequiredItem(items, QStringLiteral("Data Source"));
    // A link in the ledger's place would have every save land in the file it
    // names. The engine refuses a link anywhere in the name, so the folder is
    // given as it resolves and only the file's own place is held to it.
    const QFileInfo file(path);
    if (file.isSymLink())
        throw EDatabaseError(QStringLiteral("账本文件“%1”是符号链接，已拒绝打开").arg(path));
    CheckDatabaseFile(path, {QStringLiteral("数据库文件"), kLedgerApplicationId, version});
    const QString folder = file.absoluteDir().canonicalPath();
    const QString opened = folder.isEmpty() ? path : folder + u'/' + file.fileName();
    // One thread uses the connection, so SQLite's own mutexes only cost time.
    SqliteDatabase db =
        OpenSqliteFile(opened, (forReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                                   SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW);
    CheckLedgerSchema(db.get(), schema);
    CheckDatabasePassword(db.get(), path,
                          items.Value(QStringLiteral("Jet OLEDB:Database Password")));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // The page cache holds up to 64 MiB of the ledger: ten years of a
    // household's entries stay in memory once read, and a lookup does not
    // go back to the file for the table page it read a moment ago.
    ExecuteStatements(db.get(), QStringLiteral("PRAGMA journal_mode=DELETE;"
                                               "PRAGMA synchronous=FULL;"
                                               "PRAGMA foreign_keys=ON;"
                                               "PRAGMA cache_size=-%1;")
                                    .arg(kPageCacheKib));
    return db;
}

} // namespace

struct TADOConnection::Impl {
    SqliteDatabase db;
    StatementCache statements; // emptied before db is closed
    // The server keeps the account in its own logins: no account file.
    std::unique_ptr<PgSession> server;
};

QString EmbeddedProviderName() {
    return kEmbeddedProvider;
}
QString ServerProviderName() {
    return kServerProvider;
}

TADOConnection::TADOConnection() : impl_(std::make_unique<Impl>()) {}
TADOConnection::~TADOConnection() {
    Close();
}

void TADOConnection::Open() {
    if (Connected()) return;
    if (BeforeConnect) BeforeConnect();
    if (LedgerVersion <= 0) throw EDatabaseError(QStringLiteral("未给出账本的版本，不能打开账本"));
    OpenLedgerOfString();
    if (!AfterConnect) return;
    try {
        AfterConnect();
    } catch (...) {
        Close();
        throw;
    }
}

void TADOConnection::OpenLedgerOfString() {
    const auto items = ConnectionStringItems::Parse(ConnectionString);
    if (CheckProvider(items)) {
        impl_->server = OpenServerLedger(items, ServerLedgerSchema, LedgerVersion);
        return;
    }
    const QString accountFile = RequiredItem(items, QStringLiteral("Jet OLEDB:System database"));
    const QString user = RequiredItem(items, QStringLiteral("User ID"));
    const QString password = items.Value(QStringLiteral("Password"));
    // Each check is a deliberately slow hash, so the account's and the
    // ledger's run side by side. The ledger is kept only when both pass; when
    // both fail, the account's failure is the one told, as it comes first.
    auto account =
        std::async(std::launch::async, [&] { CheckAccount(accountFile, user, password); });
    SqliteDatabase db;
    std::exception_ptr ledgerFailure;
    try {
        db = OpenLedger(items, LedgerSchema, LedgerVersion, OpenForReading);
    } catch (...) {
        ledgerFailure = std::current_exception();
    }
    account.get();
    if (ledgerFailure) std::rethrow_exception(ledgerFailure);
    impl_->db = std::move(db);
}

// An open result reads its remaining rows first, so it stays whole after the
// handle is gone.
void TADOConnection::Close() {
    impl_->statements.Clear();
    impl_->db.reset();
    impl_->server.reset();
}

bool TADOConnection::Connected() const {
    return impl_->db != nullptr || impl_->server != nullptr;
}

PgSession* TADOConnection::Server() const {
    return impl_->server.get();
}

bool TADOConnection::ReadOnly() const {
    if (impl_->server) return impl_->server->SavesRefused();
    return impl_->db && sqlite3_db_readonly(impl_->db.get(), "main") == 1;
}

void TADOConnection::LimitPageCache(int kib) {
    if (!impl_->db) return;
    ExecuteStatements(impl_->db.get(),
                      QStringLiteral("PRAGMA cache_size=-%1;").arg(kib > 0 ? kib : kPageCacheKib));
}

sqlite3* TADOConnection::Handle() const {
    return impl_->db.get();
}

const SqlDialect& TADOConnection::Dialect() const {
    if (Server() != nullptr) return PostgresDialect();
    const QString provider =
        ConnectionStringItems::Parse(ConnectionString).Value(QStringLiteral("Provider"));
    return provider.compare(kServerProvider, Qt::CaseInsensitive) == 0 ? PostgresDialect()
                                                                       : SqliteDialect();
}

StatementCache& TADOConnection::Statements() const {
    return impl_->statements;
}
