#include "platform/db/result_set.h"

#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"

#include <cstring>
#include <limits>

std::unique_ptr<ResultSet> ResultSet::Open(StatementLease stmt, const QString& sql) {
    auto result = std::make_unique<ResultSet>();
    result->columns_ = stmt.Columns();
    result->sql_ = sql;
    result->stmt_ = std::move(stmt);
    result->stmt_.SetHolder(result.get());
    result->HasRow(0);
    return result;
}

ResultSet::~ResultSet() {
    stmt_.NoteResult(rows_, /*ended=*/false);
}

// Reads one row ahead of the one asked for where the statement's results
// tend to end after a row (the balance, a catalogue lookup): such a result
// gives its statement and its read lock back at once, so a writer elsewhere
// is not kept waiting on a finished lookup.
bool ResultSet::HasRow(int row) {
    while (row >= rows_)
        if (!readRow()) return false;
    if (row + 1 == rows_ && failure_.isEmpty() && stmt_.ReadAhead()) {
        try {
            readRow();
        } catch (const EDatabaseError&) {
            // Kept in failure_ and raised when that row is asked for.
        }
    }
    return true;
}

int ResultSet::RowCount() {
    while (readRow()) {
    }
    return rows_;
}

// One more row from the statement; false at the end.
bool ResultSet::readRow() {
    if (!failure_.isEmpty()) throw EDatabaseError(failure_);
    sqlite3_stmt* stmt = stmt_.get();
    if (!stmt) return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        appendRow(stmt);
        return true;
    }
    if (rc != SQLITE_DONE) {
        try {
            ThrowStatementError(sqlite3_db_handle(stmt), sql_);
        } catch (const EDatabaseError& error) {
            failure_ = error.Message();
            stmt_.Release();
            throw;
        }
    }
    stmt_.NoteResult(rows_, /*ended=*/true);
    stmt_.Release();
    finish();
    return false;
}

void ResultSet::FinishReading() {
    try {
        RowCount();
    } catch (const EDatabaseError&) {
        // Kept in failure_: the next read past the rows already read raises it.
    }
    stmt_.Release();
}

void ResultSet::appendRow(sqlite3_stmt* stmt) {
    if (rows_ == std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("查询结果的行数过多"));
    if (rows_ == 0) {
        // Room for a few rows up front spares the small results their regrowth.
        constexpr size_t firstRows = 4;
        kinds_.reserve(firstRows * columns_->size());
        ends_.reserve(firstRows * columns_->size());
        pool_.reserve(firstRows * 128);
    }
    // One value handle per cell: the column_* calls would each look the cell up again.
    for (int c = 0; c < ColumnCount(); ++c) {
        sqlite3_value* value = sqlite3_column_value(stmt, c);
        const int type = sqlite3_value_type(value);
        CellKind kind = CellKind::Null;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            kind = CellKind::Number;
            const double number = sqlite3_value_double(value);
            appendBytes(&number, sizeof number);
        } else if (type == SQLITE_TEXT) {
            kind = CellKind::Text;
            const unsigned char* text = sqlite3_value_text(value);
            appendBytes(text, static_cast<size_t>(sqlite3_value_bytes(value)));
        } else if (type == SQLITE_BLOB) {
            kind = CellKind::Blob;
            const void* blob = sqlite3_value_blob(value);
            appendBytes(blob, static_cast<size_t>(sqlite3_value_bytes(value)));
        }
        kinds_.push_back(kind);
        ends_.push_back(static_cast<std::uint32_t>(pool_.size()));
    }
    ++rows_;
}

void ResultSet::appendBytes(const void* data, size_t size) {
    if (pool_.size() + size > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("查询结果的文本过大"));
    if (size > 0) pool_.append(static_cast<const char*>(data), size);
}

// Gives back what the arrays' growth reserved beyond the rows they hold.
void ResultSet::finish() {
    kinds_.shrink_to_fit();
    ends_.shrink_to_fit();
    pool_.shrink_to_fit();
}

int ResultSet::FindColumn(const QString& name) const {
    for (int c = 0; c < ColumnCount(); ++c)
        if ((*columns_)[idx(c)].Name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

std::string_view ResultSet::bytes(int row, int column) const {
    const size_t at = cell(row, column);
    const std::uint32_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(pool_).substr(begin, ends_[at] - begin);
}

double ResultSet::Number(int row, int column) const {
    if (Kind(row, column) != CellKind::Number) return 0.0;
    double number = 0;
    std::memcpy(&number, bytes(row, column).data(), sizeof number);
    return number;
}

std::string_view ResultSet::Utf8(int row, int column) const {
    const CellKind kind = Kind(row, column);
    return kind == CellKind::Text || kind == CellKind::Blob ? bytes(row, column)
                                                            : std::string_view();
}
