#include "platform/db/pg_session.h"

#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "platform/db/pg_keys.h"
#include "platform/db/pg_ledger.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kDefaultConnectTimeout = 5;
constexpr qsizetype kKeptStatements = 64;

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
    for (const purso::PgKey& key : purso::kPgKeys) {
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
    const bool refused = state && (qstrcmp(state, "42501") == 0 || qstrcmp(state, "25006") == 0);
    if (refused) throw EDatabaseError(refusal(reason) + QStringLiteral("\n语句：") + shown);
    const QString text =
        QStringLiteral("数据库服务器“%1”执行语句失败：%2\n语句：%3").arg(server_, reason, shown);
    if (state && qstrcmp(state, "23505") == 0) throw EDuplicateKey(text);
    throw EDatabaseError(text);
}

// A statement the login may not run (its grants, or a server that takes only
// read-only transactions), told first in the user's words, the server's own
// text after it.
QString PgSession::refusal(const QString& reason) const {
    const QString login = QString::fromUtf8(PQuser(conn_));
    if (savesRefused_)
        return QStringLiteral(
                   "账本只读，不能保存：数据库服务器“%1”不允许登录“%2”写入账本。\n（%3）")
            .arg(server_, login, reason);
    return QStringLiteral("数据库服务器“%1”拒绝了这项操作：登录“%2”没有所需的权限。\n（%3）")
        .arg(server_, login, reason);
}

// The statement's name on the server, prepared on first use.
const QByteArray& PgSession::preparedName(const QByteArray& sql, int count, const QString& shown) {
    auto found = prepared_.find(sql);
    if (found != prepared_.end()) return found.value();
    if (prepared_.size() >= kKeptStatements) {
        // Listings put their dates into the text, so texts keep coming:
        // the server keeps no more of them than the program runs often.
        PgResult dropped(PQexec(conn_, "DEALLOCATE ALL"));
        if (PQresultStatus(dropped.get()) != PGRES_COMMAND_OK) fail(dropped.get(), shown);
        prepared_.clear();
    }
    const QByteArray name = "purso_" + QByteArray::number(prepared_.size() + 1);
    PgResult made(PQprepare(conn_, name.constData(), sql.constData(), count, nullptr));
    if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) fail(made.get(), shown);
    return prepared_.insert(sql, name).value();
}

bool PgSession::sendStatement(const QByteArray& sql, const std::vector<const char*>& values,
                              bool prepare, const QString& shown) {
    const int count = static_cast<int>(values.size());
    if (prepare)
        return PQsendQueryPrepared(conn_, preparedName(sql, count, shown).constData(), count,
                                   values.data(), nullptr, nullptr, 0) != 0;
    return PQsendQueryParams(conn_, sql.constData(), count, nullptr, values.data(), nullptr,
                             nullptr, 0) != 0;
}

// The deferred commands and the statement in one pipeline: one round trip
// where each would take its own. The first failure is the one told.
PgResult PgSession::runPipelined(const QByteArray& sql, const std::vector<const char*>& values,
                                 bool prepare, const QString& shown) {
    if (prepare) preparedName(sql, static_cast<int>(values.size()), shown);
    const std::vector<QByteArray> commands = std::exchange(deferred_, {});
    bool sent = PQenterPipelineMode(conn_) != 0;
    for (const QByteArray& command : commands)
        sent = sent && PQsendQueryParams(conn_, command.constData(), 0, nullptr, nullptr, nullptr,
                                         nullptr, 0) != 0;
    sent = sent && sendStatement(sql, values, prepare, shown) && PQpipelineSync(conn_) != 0;
    PgResult failed;
    PgResult last;
    // Each command's results end with a null; the pipeline's end is its sync.
    for (std::size_t pending = commands.size() + 1; sent && pending > 0 && !Lost();) {
        PgResult result(PQgetResult(conn_));
        if (!result) {
            --pending;
            continue;
        }
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failed)
            failed = std::move(result);
        else if (pending == 1)
            last = std::move(result);
    }
    if (sent && !Lost()) PQclear(PQgetResult(conn_)); // the sync
    PQexitPipelineMode(conn_);
    if (!sent || Lost()) fail(nullptr, shown);
    if (failed) fail(failed.get(), shown);
    return last;
}

PgResult PgSession::Run(const QByteArray& sql, const PgValues& values, const QString& shown,
                        bool prepare) {
    std::vector<const char*> pointers;
    pointers.reserve(values.Texts.size());
    for (std::size_t i = 0; i < values.Texts.size(); ++i)
        pointers.push_back(values.Nulls[i] ? nullptr : values.Texts[i].constData());
    PgResult result;
    if (!deferred_.empty()) {
        result = runPipelined(sql, pointers, prepare, shown);
    } else if (prepare) {
        const int count = static_cast<int>(pointers.size());
        result.reset(PQexecPrepared(conn_, preparedName(sql, count, shown).constData(), count,
                                    pointers.data(), nullptr, nullptr, 0));
    } else {
        result.reset(PQexecParams(conn_, sql.constData(), static_cast<int>(pointers.size()),
                                  nullptr, pointers.data(), nullptr, nullptr, 0));
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(result.get(), shown);
    return result;
}

// The deferred commands as one text ("BEGIN; SAVEPOINT x; "), taken: the
// simple protocol runs a text of several commands in one round trip.
QByteArray PgSession::takeDeferred() {
    QByteArray text;
    for (const QByteArray& command : std::exchange(deferred_, {}))
        text += command + "; ";
    return text;
}

void PgSession::Execute(const QString& sql) {
    PgResult result(PQexec(conn_, (takeDeferred() + sql.toUtf8()).constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(result.get(), sql);
}

void PgSession::Defer(const QString& sql) {
    deferred_.push_back(sql.toUtf8());
}

void PgSession::BeginCopy(const QString& sql) {
    if (!deferred_.empty()) {
        PgResult sent(PQexec(conn_, takeDeferred().constData()));
        if (PQresultStatus(sent.get()) != PGRES_COMMAND_OK) fail(sent.get(), sql);
    }
    copy_ = sql;
    PgResult started(PQexec(conn_, sql.toUtf8().constData()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) fail(started.get(), sql);
}

void PgSession::PutCopyData(const QByteArray& data) {
    if (PQputCopyData(conn_, data.constData(), static_cast<int>(data.size())) != 1)
        fail(nullptr, copy_);
}

void PgSession::EndCopy() {
    if (PQputCopyEnd(conn_, nullptr) != 1) fail(nullptr, copy_);
    PgResult failed;
    for (PgResult result(PQgetResult(conn_)); result; result.reset(PQgetResult(conn_)))
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && !failed) failed = std::move(result);
    if (failed || Lost()) fail(failed.get(), copy_);
}

void PgSession::AbandonCopy() {
    if (Lost()) return;
    PQputCopyEnd(conn_, "abandoned");
    while (PgResult(PQgetResult(conn_))) {
    }
}
