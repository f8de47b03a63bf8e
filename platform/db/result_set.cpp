#include "platform/db/result_set.h"

#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"

std::unique_ptr<ResultSet> ResultSet::Open(StatementLease stmt, const QString& sql,
                                           std::shared_ptr<ResultRows> spare) {
    auto result = std::make_unique<ResultSet>();
    if (spare) {
        spare->Restart(stmt.Columns());
        result->rows_ = std::move(spare);
    } else {
        result->rows_ = std::make_shared<ResultRows>(stmt.Columns());
    }
    result->sql_ = sql;
    result->stmt_ = std::move(stmt);
    result->stmt_.SetHolder(result.get());
    result->HasRow(0);
    return result;
}

ResultSet::~ResultSet() {
    if (rows_) stmt_.NoteResult(rows_->RowCount(), /*ended=*/false);
}

std::shared_ptr<ResultRows> ResultSet::Recycle() {
    // Lookups come one after another; a listing's arrays are not worth keeping.
    constexpr std::size_t kKeptBytes = std::size_t{64} * 1024;
    stmt_.NoteResult(RowsRead(), /*ended=*/false);
    stmt_.Release();
    std::shared_ptr<ResultRows> rows = std::move(rows_);
    if (rows.use_count() != 1 || rows->HeldBytes() > kKeptBytes) return nullptr;
    return rows;
}

// Reads one row ahead of the one asked for where the statement's results
// tend to end after a row (the balance, a catalogue lookup): such a result
// gives its statement and its read lock back at once, so a writer elsewhere
// is not kept waiting on a finished lookup.
bool ResultSet::HasRow(int row) {
    while (row >= RowsRead())
        if (!readRow()) return false;
    if (row + 1 == RowsRead() && failure_.isEmpty() && stmt_.ReadAhead()) {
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
    return RowsRead();
}

std::shared_ptr<const ResultRows> ResultSet::AllRows() {
    RowCount();
    return rows_;
}

// One more row from the statement; false at the end.
bool ResultSet::readRow() {
    if (!failure_.isEmpty()) throw EDatabaseError(failure_);
    sqlite3_stmt* stmt = stmt_.get();
    if (!stmt) return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        rows_->Append(stmt);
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
    stmt_.NoteResult(RowsRead(), /*ended=*/true);
    stmt_.Release();
    rows_->Finish();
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

int ResultSet::FindColumn(const QString& name) const {
    return rows_->FindColumn(name);
}
