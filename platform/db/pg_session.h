#pragma once
// The shared ledger server's provider on libpq, private to the data-access
// layer: one session per open connection, statements sent with their
// parameters apart from the text, results read whole.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <vector>

class ConnectionStringItems;
class TADOConnection;

struct PgResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// A statement's parameter values in the server's text form; a null is
// sent as none.
struct PgValues {
    std::vector<QByteArray> Texts;
    std::vector<bool> Nulls;
};

class PgSession {
public:
    // Connects with the items of a connection string (Host, Port, Database,
    // User ID, Password, Service, SslMode, SslRootCert, Connect Timeout).
    // Throws EDatabaseError naming the server, never the password.
    static std::unique_ptr<PgSession> Connect(const ConnectionStringItems& items);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // Runs sql ($1.. markers) with values; the statement is prepared once per
    // session when prepare is set. A unique-key conflict throws EDuplicateKey,
    // every other failure EDatabaseError naming shown and the server.
    PgResult Run(const QByteArray& sql, const PgValues& values, const QString& shown, bool prepare);
    // Runs statements that take no parameters (schema, BEGIN/COMMIT).
    void Execute(const QString& sql);
    // Keeps a command without parameters and without rows (BEGIN, SAVEPOINT,
    // RELEASE) to go out with the next statement, in the same round trip;
    // a failure of it is told by that statement.
    void Defer(const QString& sql);
    // A COPY ... FROM STDIN: started (with the deferred commands before it),
    // fed, then ended with the server's verdict, or abandoned so that nothing
    // sent is kept (the transaction it ran in has failed then).
    void BeginCopy(const QString& sql);
    void PutCopyData(const QByteArray& data);
    void EndCopy();
    void AbandonCopy();
    // True once the connection to the server is lost: the session is of no
    // more use, and the next action connects afresh.
    bool Lost() const;
    // "host:port/database" or the service's name, for messages.
    const QString& ServerName() const { return server_; }
    // For a login that may read the ledger but not save into it: each
    // refusal of the server then tells the user that the ledger is read-only.
    void RefuseSaves() { savesRefused_ = true; }
    bool SavesRefused() const { return savesRefused_; }

private:
    PgSession(PGconn* conn, QString server, QString password);
    [[noreturn]] void fail(const PGresult* result, const QString& shown) const;
    QString refusal(const QString& reason) const;
    QByteArray takeDeferred();
    const QByteArray& preparedName(const QByteArray& sql, int count, const QString& shown);
    bool sendStatement(const QByteArray& sql, const std::vector<const char*>& values, bool prepare,
                       const QString& shown);
    PgResult runPipelined(const QByteArray& sql, const std::vector<const char*>& values,
                          bool prepare, const QString& shown);
    PGconn* conn_;
    QString server_;
    QString password_; // only to keep it out of any message the server sends back
    QHash<QByteArray, QByteArray> prepared_; // statement text -> its prepared name
    std::vector<QByteArray> deferred_;
    QString copy_; // the COPY statement being fed, for messages
    bool savesRefused_ = false;
};
