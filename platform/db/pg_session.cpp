#include "platform/db/pg_session.h"

#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "platform/db/pg_ledger.h"

#include <algorithm>

namespace {

constexpr int kDefaultConnectTimeout = 5;
constexpr qsizetype kKeptStatements = 64;

// The settings' names and libpq's, in the settings' order.
struct PgKey {
    const char* Item;
    const char* Libpq;
};
constexpr PgKey kKeys[] = {{"Host", "host"},
                           {"Port", "port"},
                           {"Database", "dbname"},
                           {"User ID", "user"},
                           {"Password", "password"},
                           {"Service", "service"},
                           {"SslMode", "sslmode"},
                           {"SslRootCert", "sslrootcert"},
                           {"Connect Timeout", "connect_timeout"}};

QString ServerNameOf(const ConnectionStringItems& items) {
    const QString service = items.Value(QStringLiteral("Service"));
    if (!service.isEmpty() && items.Value(QStringLiteral("Host")).isEmpty())
        return QStringLiteral("service=%1").arg(service);
    QString host = items.Value(QStringLiteral("Host"));
    if (host.isEmpty()) host = QStringLiteral("localhost");
    const QString port = items.Value(QStringLiteral("Port"));
    return host + (port.isEmpty() ? QString() : u':' + port) + u'/' +
           items.Value(QStringLiteral("Database"));
}

QString Scrubbed(QString text, const QString& password) {
    if (!password.isEmpty()) text.replace(password, QStringLiteral("******"));
    return text.trimmed();
}

void IgnoreNotice(void*, const char*) {}

// A link gone dead without a word (a cable pulled, a router down) ends the
// action under way within the connect timeout: data the server has not
// acknowledged by then is given up (the user timeout), and a wait for an
// answer is probed from half that time on. A server busy with a long
// statement sends nothing, but its system answers the probes, so it is never
// cut off. A timeout of 0 (wait for ever to connect) leaves the default here.
struct DeadLinkLimits {
    explicit DeadLinkLimits(const ConnectionStringItems& items) {
        bool ok = false;
        int seconds = items.Value(QStringLiteral("Connect Timeout")).toInt(&ok);
        if (!ok || seconds <= 0) seconds = kDefaultConnectTimeout;
        const int idle = std::max(1, seconds / 2);
        Idle = QString::number(idle);
        Count = QString::number(std::max(1, seconds - idle));
        UserTimeout = QString::number(seconds * 1000);
    }
    QString Idle;
    QString Interval = QStringLiteral("1");
    QString Count;       // probes, one a second: idle + count = the timeout
    QString UserTimeout; // milliseconds
};

} // namespace

std::unique_ptr<PgSession> PgSession::Connect(const ConnectionStringItems& items) {
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    const auto add = [&](const char* key, const QString& value) {
        keys.emplace_back(key);
        values.push_back(value.toUtf8());
    };
    for (const PgKey& key : kKeys) {
        const QString value = items.Value(QString::fromLatin1(key.Item));
        if (!value.isEmpty()) add(key.Libpq, value);
    }
    if (items.Value(QStringLiteral("SslMode")).isEmpty()) add("sslmode", QStringLiteral("prefer"));
    if (items.Value(QStringLiteral("Connect Timeout")).isEmpty())
        add("connect_timeout", QString::number(kDefaultConnectTimeout));
    const DeadLinkLimits limits(items);
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", limits.Idle);
    add("keepalives_interval", limits.Interval);
    add("keepalives_count", limits.Count);
    add("tcp_user_timeout", limits.UserTimeout);
    add("application_name", QStringLiteral("Purso"));
    add("client_encoding", QStringLiteral("UTF8"));
    // Dates read back as "yyyy-MM-dd", doubles as their shortest exact text;
    // the server watches the link as the program does, so that a transaction
    // whose program is gone ends and frees its rows for the next action.
    add("options", QStringLiteral("-c DateStyle=ISO -c extra_float_digits=1 "
                                  "-c tcp_keepalives_idle=%1 -c tcp_keepalives_interval=%2 "
                                  "-c tcp_keepalives_count=%3 -c tcp_user_timeout=%4")
                       .arg(limits.Idle, limits.Interval, limits.Count, limits.UserTimeout));
    std::vector<const char*> keyPointers;
    std::vector<const char*> valuePointers;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keyPointers.data(), valuePointers.data(), 0);
    const QString server = ServerNameOf(items);
    const QString password = items.Value(QStringLiteral("Password"));
    if (!conn)
        throw EDatabaseError(QStringLiteral("无法连接数据库服务器“%1”：内存不足").arg(server));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString reason = Scrubbed(QString::fromUtf8(PQerrorMessage(conn)), password);
        PQfinish(conn);
        throw EDatabaseError(QStringLiteral("无法连接数据库服务器“%1”：%2").arg(server, reason));
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    return std::unique_ptr<PgSession>(new PgSession(conn, server, password));
}

PgSession::PgSession(PGconn* conn, QString server, QString password)
    : conn_(conn), server_(std::move(server)), password_(std::move(password)) {}

PgSession::~PgSession() {
    PQfinish(conn_);
}

bool PgSession::Lost() const {
    return PQstatus(conn_) != CONNECTION_OK;
}

// The server's reason first, then the statement as the program wrote it;
// never a parameter's value.
void PgSession::fail(const PGresult* result, const QString& shown) const {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString reason =
        Scrubbed(QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_)),
                 password_);
    if (Lost())
        throw EDatabaseError(
            QStringLiteral(
                "与数据库服务器“%1”的连接已断开，本次操作未完成；下一次操作将重新连接。\n%2")
                .arg(server_, reason));
    const QString text =
        QStringLiteral("数据库服务器“%1”执行语句失败：%2\n语句：%3").arg(server_, reason, shown);
    if (state && qstrcmp(state, "23505") == 0) throw EDuplicateKey(text);
    throw EDatabaseError(text);
}

PgResult PgSession::Run(const QByteArray& sql, const PgValues& values, const QString& shown,
                        bool prepare) {
    std::vector<const char*> pointers;
    pointers.reserve(values.Texts.size());
    for (std::size_t i = 0; i < values.Texts.size(); ++i)
        pointers.push_back(values.Nulls[i] ? nullptr : values.Texts[i].constData());
    const int count = static_cast<int>(pointers.size());
    PgResult result;
    if (prepare) {
        auto found = prepared_.find(sql);
        if (found == prepared_.end() && prepared_.size() >= kKeptStatements) {
            // Listings put their dates into the text, so texts keep coming:
            // the server keeps no more of them than the program runs often.
            Execute(QStringLiteral("DEALLOCATE ALL"));
            prepared_.clear();
            found = prepared_.end();
        }
        if (found == prepared_.end()) {
            const QByteArray name = "purso_" + QByteArray::number(prepared_.size() + 1);
            PgResult made(PQprepare(conn_, name.constData(), sql.constData(), count, nullptr));
            if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) fail(made.get(), shown);
            found = prepared_.insert(sql, name);
        }
        result.reset(PQexecPrepared(conn_, found.value().constData(), count, pointers.data(),
                                    nullptr, nullptr, 0));
    } else {
        result.reset(PQexecParams(conn_, sql.constData(), count, nullptr, pointers.data(), nullptr,
                                  nullptr, 0));
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(result.get(), shown);
    return result;
}

void PgSession::Execute(const QString& sql) {
    PgResult result(PQexec(conn_, sql.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(result.get(), sql);
}

std::vector<std::pair<QString, QString>> ParsePgConninfo(const QString& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw EDatabaseError(QStringLiteral("无法读取数据库服务器的连接参数：%1").arg(reason));
    }
    std::vector<std::pair<QString, QString>> items;
    for (const PgKey& key : kKeys)
        for (PQconninfoOption* option = options; option->keyword; ++option)
            if (qstrcmp(option->keyword, key.Libpq) == 0 && option->val && *option->val)
                items.emplace_back(QString::fromLatin1(key.Item), QString::fromUtf8(option->val));
    PQconninfoFree(options);
    return items;
}
