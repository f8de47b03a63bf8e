/*
 * Streams rows into one table through an engine-specific sink that the constructor picks once.
 * Values arrive column by column, EndRow closes each row, and Finish ends the work. On SQLite
 * every row is executed as it ends, while on the server rows gather in a buffer that goes out in
 * chunks of a COPY stream. The sinks keep the session or handle they were given, so the connection
 * has to stay open while the object lives.
 */
#include "platform/db/bulk_append.h"

#include "platform/db/pg_session.h"
#include "platform/db/sqlite_handle.h"

#include <QLocale>

class TBulkAppend::Sink {
public:
    virtual ~Sink() = default;
    virtual void AddText(std::string_view utf8) = 0;
    virtual void AddNumber(double value) = 0;
    virtual void AddNull() = 0;
    virtual void EndRow() = 0;
    virtual void Finish() = 0;
};

namespace {

// Numbers the markers from 1 to match the sink's column counter: table t with columns a and b
// gives "insert into t(a,b) values(?1,?2)".
QString InsertText(const QString& table, const QStringList& columns) {
    QStringList markers;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        markers << u'?' + QString::number(i);
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(table, columns.join(u','), markers.join(u','));
}

class SqliteSink final : public TBulkAppend::Sink {
public:
    SqliteSink(sqlite3* db, const QString& table, const QStringList& columns)
        : db_(db), sql_(InsertText(table, columns)), stmt_(PrepareStatement(db, sql_)) {}
    void AddText(std::string_view utf8) override {
        // SQLITE_TRANSIENT makes the engine copy the bytes, so the caller's text may go before
        // EndRow runs the statement.
        sqlite3_bind_text(stmt_.get(), ++column_, utf8.data(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    void AddNumber(double value) override { sqlite3_bind_double(stmt_.get(), ++column_, value); }
    void AddNull() override { sqlite3_bind_null(stmt_.get(), ++column_); }
    void EndRow() override {
        const int step = sqlite3_step(stmt_.get());
        // Reset comes before the throw, leaving the statement ready either way. It keeps the old
        // bindings, so a column skipped in the next row would repeat this row's value.
        sqlite3_reset(stmt_.get());
        column_ = 0;
        if (step != SQLITE_DONE) ThrowStatementError(db_, sql_);
    }
    void Finish() override {}

private:
    sqlite3* db_;
    // Declared before stmt_, which is compiled from it during construction.
    QString sql_;
    SqliteStatement stmt_;
    int column_ = 0;
};

// COPY's text format: columns apart by tabs, rows ended by line feeds, a
// backslash, tab, line feed or carriage return inside a value escaped, \N
// for none.
class ServerSink final : public TBulkAppend::Sink {
public:
    ServerSink(PgSession& session, const QString& table, const QStringList& columns)
        : session_(session) {
        session_.BeginCopy(QStringLiteral("COPY %1(%2) FROM STDIN").arg(table, columns.join(u',')));
    }
    ~ServerSink() override {
        // Leaving without a completed Finish, for instance by an exception, cancels the COPY.
        if (!finished_) session_.AbandonCopy();
    }
    void AddText(std::string_view utf8) override {
        separate();
        for (const char c : utf8) {
            switch (c) {
            // Escaping the backslash also keeps a text that reads \N apart from a null: it goes
            // out as \\N.
            case '\\':
                buffer_ += "\\\\";
                break;
            case '\t':
                buffer_ += "\\t";
                break;
            case '\n':
                buffer_ += "\\n";
                break;
            case '\r':
                buffer_ += "\\r";
                break;
            default:
                buffer_ += c;
            }
        }
    }
    void AddNumber(double value) override {
        separate();
        // The shortest digits that read back as the same double: 0.1 is sent as 0.1.
        buffer_ += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }
    void AddNull() override {
        separate();
        buffer_ += "\\N";
    }
    void EndRow() override {
        buffer_ += '\n';
        first_ = true;
        constexpr qsizetype kChunk = 1 << 20;
        // Tested at row ends, so a chunk holds whole rows and may pass 1048576 bytes by part of
        // the last one.
        if (buffer_.size() >= kChunk) flush();
    }
    void Finish() override {
        flush();
        // Set before EndCopy, so that if it throws, the destructor does not abandon a COPY already
        // being ended. A throw from flush still leads to AbandonCopy.
        finished_ = true;
        session_.EndCopy();
    }

private:
    void separate() {
        if (!first_) buffer_ += '\t';
        first_ = false;
    }
    void flush() {
        if (!buffer_.isEmpty()) session_.PutCopyData(buffer_);
        buffer_.clear();
    }
    PgSession& session_;
    QByteArray buffer_;
    bool first_ = true;
    bool finished_ = false;
};

} // namespace

TBulkAppend::TBulkAppend(TADOConnection& connection, const QString& table,
                         const QStringList& columns) {
    if (!connection.Connected()) connection.Open();
    if (PgSession* session = connection.Server())
        sink_ = std::make_unique<ServerSink>(*session, table, columns);
    else
        sink_ = std::make_unique<SqliteSink>(connection.Handle(), table, columns);
}

// Defaulted here, where Sink is a complete type, as unique_ptr needs that to delete it.
TBulkAppend::~TBulkAppend() = default;

void TBulkAppend::AddText(std::string_view utf8) {
    sink_->AddText(utf8);
}
void TBulkAppend::AddNumber(double value) {
    sink_->AddNumber(value);
}
void TBulkAppend::AddNull() {
    sink_->AddNull();
}
void TBulkAppend::EndRow() {
    sink_->EndRow();
}
void TBulkAppend::Finish() {
    sink_->Finish();
}
