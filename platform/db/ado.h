#pragma once
// Data access in the shape the ledger code is written against: one connection,
// queries with line-wise statement text, named parameters and fields read by
// name. The embedded provider runs on SQLite, the shared one on a PostgreSQL
// server through libpq; <sqlite3.h> and <libpq-fe.h> stay out of here.
#include "common/core/dates.h"
#include "common/core/errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3;
class PgSession;
class TADOQuery;
class ResultSet;
class ResultRows;
struct ParsedStatement;
class StatementCache;
class SqlDialect;

class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    QString ConnectionString;
    // The statements that create a new ledger's tables and indexes (the
    // store's schema, handed down by whoever owns the connection): a file
    // holding any object they do not create is refused at Open.
    QString LedgerSchema;
    // The newest schema version the store knows (its kLedgerUserVersion): a
    // ledger of a newer one is refused at Open, an older one the store migrates.
    int LedgerVersion = 0;
    // The same for a ledger on the server, whose schema is checked against
    // what these statements make there.
    QString ServerLedgerSchema;
    // Runs at each opening of a closed connection, before ConnectionString is
    // read: the place to build the string afresh from where it comes from.
    // What it throws ends the opening.
    std::function<void()> BeforeConnect;
    // Runs at each opening once the ledger is open: the place to bring an
    // older ledger up to the newest version. What it throws closes the
    // connection again, so that no action works on a ledger it left as it
    // was, and ends the opening.
    std::function<void()> AfterConnect;
    // Opens the file read-only when set: for a reader beside a program that
    // is writing the same ledger, which must never write it by mistake.
    bool OpenForReading = false;

    // Checks the account, then opens the database file (never creating it),
    // checks its identity, version, schema and password and sets its pragmas.
    // Throws EDatabaseError with a text that holds no password.
    void Open();
    void Close();
    bool Connected() const;
    // True while open on a ledger file this process may not write (its mode,
    // its owner), or on a server whose login may not save entries: reading
    // works, every save fails.
    bool ReadOnly() const;

    // A long write (an import of many rows) holds this many KiB of the pages
    // it changes before writing them out, instead of filling the whole page
    // cache; 0 gives the cache its usual size back. Nothing on a server.
    void LimitPageCache(int kib);

    // For the layer's own queries and for tools that need the raw handle
    // (none while open on a server).
    sqlite3* Handle() const;
    // The server session while open on the shared ledger server, else none.
    PgSession* Server() const;
    // How the engine the connection string names writes what differs
    // (sql_dialect.h); known before the connection opens.
    const SqlDialect& Dialect() const;
    // The compiled statements the queries reuse.
    StatementCache& Statements() const;

private:
    // Opens the ledger ConnectionString names, checked as Open says.
    void OpenLedgerOfString();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Statement text: a list of lines joined by line breaks. Every change tells
// the owning query, which closes and rebuilds its parameters.
class TStrings {
public:
    void Clear();
    void Add(const QString& line);
    QString Text() const; // lines joined by "\n"
    int Count() const { return static_cast<int>(lines_.size()); }
    const QString& operator[](int i) const { return lines_[i]; }

private:
    friend class TADOQuery;
    std::function<void()> onChange_;
    QStringList lines_;
};

class TParameter {
public:
    QString Name;
    // Text (QString) or double; the parameter's type follows the value.
    QVariant Value;
};

class TParameters {
public:
    // Matched without regard to letter case; an unknown name throws EDatabaseError.
    TParameter& ParamByName(const QString& name);
    int Count() const { return static_cast<int>(items_.size()); }
    TParameter& operator[](int i) { return items_[static_cast<size_t>(i)]; }

private:
    friend class TADOQuery;
    std::vector<TParameter> items_;
};

// One column of the current row of an open query.
class TField {
public:
    QString FieldName() const;
    bool IsNull() const;
    QString AsString() const;     // text as stored; a number in the general format
    double AsFloat() const;       // a null reads 0
    TDateTime AsDateTime() const; // a "yyyy-MM-dd" date column reads as that day
    // The column's default display text: dates in the user's short date
    // format, numbers in the general format, text as stored.
    QString DisplayText() const;
    // The cell's bytes in the result's UTF-8 pool, for loaders that need no
    // QString per cell; empty for a null or a number. Valid until the cursor
    // reads further rows (RecordCount() reads them all up front).
    std::string_view Utf8() const;

private:
    friend class TADOQuery;
    TField(const TADOQuery* query, int column) : query_(query), column_(column) {}
    const TADOQuery* query_;
    int column_;
};

class TADOQuery {
public:
    TADOQuery();
    ~TADOQuery();
    TADOQuery(const TADOQuery&) = delete;
    TADOQuery& operator=(const TADOQuery&) = delete;

    TADOConnection* Connection = nullptr;
    TStrings SQL;
    TParameters Parameters;

    // Runs a select and stands on its first row. The rows read are kept in
    // memory, so the result can be walked again from the first row; rows are
    // read from the database as the cursor first reaches them.
    void Open();
    // Runs an insert, update or delete; leaves no result.
    void ExecSQL();
    void Close();
    bool Active() const;

    bool IsEmpty() const;
    bool Eof() const;
    void First();
    void Next();
    int RecordCount() const;
    int RecNo() const; // 0-based current row
    void SetRecNo(int row);
    TField FieldByName(const QString& name) const; // case-insensitive; unknown throws
    int FieldCount() const;
    TField Fields(int column) const;
    // Every row of the open result, read to its end first, to be kept past
    // the query's next statement (a grid showing a listing); none when closed.
    std::shared_ptr<const ResultRows> AllRows() const;

private:
    friend class TField;
    void statementChanged();
    QString SqliteText() const;
    // The last text worked out, kept across an emptied SQL, since the shared
    // query is cleared and given the same text again and again.
    QString parsedText_;
    std::unique_ptr<ParsedStatement> parsed_;
    std::unique_ptr<ResultSet> result_;
    std::shared_ptr<ResultRows> spareRows_; // a closed lookup's arrays, filled again next
    int row_ = 0;
};

// Runs fn inside one transaction on the connection: all of it takes effect or
// none does. The error that fn raises goes on to the caller after the rollback.
void RunInTransaction(TADOConnection& connection, const std::function<void()>& fn);

// Runs fn reading one consistent state of the ledger, however others write
// meanwhile (on the server a REPEATABLE READ, read-only transaction).
void RunInSnapshot(TADOConnection& connection, const std::function<void()>& fn);

// Inside a transaction: runs fn so that its failure undoes only its own work
// (a savepoint) and the transaction goes on; the error goes on to the caller.
void RunInSavepoint(TADOConnection& connection, const std::function<void()>& fn);

// A row that would repeat a key the ledger keeps unique (on the server: a
// voucher number another machine stored a moment before).
class EDuplicateKey : public EDatabaseError {
    using EDatabaseError::EDatabaseError;
};

// The provider names a connection string gives: the embedded ledger file and
// the shared ledger server.
QString EmbeddedProviderName(); // "Microsoft.Jet.OLEDB.4.0"
QString ServerProviderName();   // "PostgreSQL"
