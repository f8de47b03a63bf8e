/*
 * Runs a statement with named parameters on either SQLite or a database server and walks the rows
 * it returns. Each edit of the SQL text fires a callback that drops the open result and rebuilds
 * the parameter list, so the text comes first, then the values, then Open or ExecSQL. Both connect
 * when needed and then branch: a server is given the text as written, SQLite the parsed form
 * through a leased statement. The cursor is a zero-based row number that Open and Close set back
 * to 0.
 */
#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/parameter_binding.h"
#include "platform/db/parsed_statement.h"
#include "platform/db/pg_query.h"
#include "platform/db/result_set.h"
#include "platform/db/sqlite_handle.h"
#include "platform/db/statement_cache.h"

void TStrings::Clear() {
    lines_.clear();
    if (onChange_) onChange_();
}

void TStrings::Add(const QString& line) {
    lines_.append(line);
    if (onChange_) onChange_();
}

QString TStrings::Text() const {
    // One line is the text itself, shared rather than joined into a copy.
    return lines_.size() == 1 ? lines_.first() : lines_.join(u'\n');
}

// The reference points into the list that a change of the SQL text empties, so it must not be kept
// across one.
TParameter& TParameters::ParamByName(const QString& name) {
    for (TParameter& parameter : items_)
        if (parameter.Name.compare(name, Qt::CaseInsensitive) == 0) return parameter;
    throw EDatabaseError(QStringLiteral("参数“%1”不存在").arg(name));
}

TADOQuery::TADOQuery() {
    // The callback holds this query's address, so it is valid only while the query stays where it
    // was built.
    SQL.onChange_ = [this] { statementChanged(); };
}

TADOQuery::~TADOQuery() = default;

// The parameters start over, without values, whenever the text changes.
void TADOQuery::statementChanged() {
    Close();
    Parameters.items_.clear();
    if (SQL.Count() == 0) return;
    const QString text = SQL.Text();
    // Clearing the text keeps the last parse, so a Clear followed by an Add of the same line is
    // not parsed again.
    if (!parsed_ || text != parsedText_) {
        parsed_ = std::make_unique<ParsedStatement>(ParseStatement(text));
        parsedText_ = text;
    }
    for (const QString& name : parsed_->ParameterNames)
        Parameters.items_.push_back(TParameter{name, QVariant()});
}

namespace {

// A closed connection is opened first, so every statement retries a failed connect.
TADOConnection& OpenedConnection(TADOConnection* connection) {
    if (!connection) throw EDatabaseError(QStringLiteral("查询没有指定数据库连接"));
    if (!connection->Connected()) connection->Open();
    return *connection;
}

StatementLease BoundStatement(TADOConnection* connection, TParameters& parameters,
                              const QString& sqlite, const QString& shown) {
    OpenedConnection(connection);
    StatementLease stmt = connection->Statements().Acquire(connection->Handle(), sqlite, shown);
    BindParameters(stmt, parameters, shown);
    return stmt;
}

} // namespace

void TADOQuery::Open() {
    Close();
    const QString shown = SQL.Text();
    if (OpenedConnection(Connection).Server()) {
        result_ = RunOnServer(*Connection, shown, Parameters);
        if (!result_)
            throw EDatabaseError(QStringLiteral("语句不返回结果集，不能打开\n语句：%1").arg(shown));
        row_ = 0;
        return;
    }
    StatementLease stmt = BoundStatement(Connection, Parameters, SqliteText(), shown);
    // The prepared statement already knows its columns, so a plain INSERT is refused before any
    // step has run it.
    if (sqlite3_column_count(stmt.get()) == 0)
        throw EDatabaseError(QStringLiteral("语句不返回结果集，不能打开\n语句：%1").arg(shown));
    result_ = ResultSet::Open(std::move(stmt), shown, std::move(spareRows_));
    row_ = 0;
}

void TADOQuery::ExecSQL() {
    Close();
    const QString shown = SQL.Text();
    if (OpenedConnection(Connection).Server()) {
        RunOnServer(*Connection, shown, Parameters);
        return;
    }
    StatementLease stmt = BoundStatement(Connection, Parameters, SqliteText(), shown);
    int rc;
    // Rows are stepped over and dropped, because SQLite has finished a statement only when it
    // reports SQLITE_DONE.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) ThrowStatementError(sqlite3_db_handle(stmt.get()), shown);
}

// What SQLite runs for the current text; an empty text runs as itself.
QString TADOQuery::SqliteText() const {
    // The count is checked because parsed_ still holds the previous statement after a Clear.
    return SQL.Count() > 0 && parsed_ ? parsed_->Sqlite : QString();
}

void TADOQuery::Close() {
    // The row storage is taken out before the result goes, for the next SQLite Open to reuse.
    if (result_) spareRows_ = result_->Recycle();
    result_.reset();
    row_ = 0;
}

bool TADOQuery::Active() const {
    return result_ != nullptr;
}
bool TADOQuery::IsEmpty() const {
    return !result_ || !result_->HasRow(0);
}
bool TADOQuery::Eof() const {
    return !result_ || !result_->HasRow(row_);
}
void TADOQuery::First() {
    row_ = 0;
}

void TADOQuery::Next() {
    // Stops one past the last row: with three rows row_ ends at 3, where Eof is true.
    if (result_ && result_->HasRow(row_)) ++row_;
}

int TADOQuery::RecordCount() const {
    return result_ ? result_->RowCount() : 0;
}
int TADOQuery::RecNo() const {
    return row_;
}

void TADOQuery::SetRecNo(int row) {
    // The position after the last row is accepted, so a RecNo taken at Eof can be restored: with
    // three rows 3 passes and 4 throws. Row 0 is valid even without a result.
    if (row < 0 || (row > 0 && !(result_ && result_->HasRow(row - 1))))
        throw EDatabaseError(
            QStringLiteral("记录号 %1 超出范围（共 %2 条记录）").arg(row).arg(RecordCount()));
    row_ = row;
}

TField TADOQuery::FieldByName(const QString& name) const {
    const int column = result_ ? result_->FindColumn(name) : -1;
    if (column < 0) throw EDatabaseError(QStringLiteral("字段“%1”不存在").arg(name));
    return TField(this, column);
}

int TADOQuery::FieldCount() const {
    return result_ ? result_->ColumnCount() : 0;
}

TField TADOQuery::Fields(int column) const {
    // Without an open result FieldCount is 0, so every index is refused.
    if (column < 0 || column >= FieldCount())
        throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围").arg(column));
    return TField(this, column);
}

std::shared_ptr<const ResultRows> TADOQuery::AllRows() const {
    return result_ ? result_->AllRows() : nullptr;
}
