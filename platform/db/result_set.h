#pragma once
// A select's result as the cursor reads it. Rows are read from SQLite as the
// cursor first needs them and kept (ResultRows), so a caller that looks at the
// first row only (the day's highest voucher number) gets its answer after one
// row; counting the rows reads them all. The rest is read when the connection
// closes or the event loop is next idle, so no read lock outlasts the user's
// action. Once the last row is read the statement goes back to the
// connection's cache.
#include "platform/db/result_rows.h"
#include "platform/db/statement_cache.h"

#include <QString>
#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class ResultSet final : public StatementHolder {
public:
    // Takes the bound statement and reads its first row. A failing step, now
    // or later, throws EDatabaseError naming sql, and again whenever rows past
    // the failure are asked for.
    // spare: the arrays of an earlier result to fill again, sparing their allocation.
    static std::unique_ptr<ResultSet> Open(StatementLease stmt, const QString& sql,
                                           std::shared_ptr<ResultRows> spare = nullptr);
    // A result read whole already (a server's): no statement behind it.
    static std::unique_ptr<ResultSet> FromRows(std::shared_ptr<ResultRows> rows,
                                               const QString& sql);
    ResultSet() = default;
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // True when the result has that row, reading up to it if need be.
    bool HasRow(int row);
    int RowCount(); // reads every row
    // Ends the result: its arrays, emptied, when nothing else holds them and
    // they are small enough to keep for the next result; else none.
    std::shared_ptr<ResultRows> Recycle();
    int RowsRead() const { return rows_->RowCount(); }
    // Every row, read to the end first; stays valid after the result is gone.
    std::shared_ptr<const ResultRows> AllRows();
    int ColumnCount() const { return rows_->ColumnCount(); }
    const QString& ColumnName(int column) const { return rows_->Columns()[idx(column)].Name; }
    DeclaredKind Declared(int column) const { return rows_->Columns()[idx(column)].Declared; }
    // The column's index, found without regard to case; -1 when absent.
    int FindColumn(const QString& name) const;

    CellKind Kind(int row, int column) const { return rows_->Kind(row, column); }
    double Number(int row, int column) const { return rows_->Number(row, column); }
    std::string_view Utf8(int row, int column) const { return rows_->Utf8(row, column); }
    const ResultRows& Rows() const { return *rows_; }

private:
    static size_t idx(int i) { return static_cast<size_t>(i); }
    bool readRow();
    void FinishReading() override;

    std::shared_ptr<ResultRows> rows_;
    StatementLease stmt_; // held until the last row is read
    QString sql_;
    QString failure_; // the error that ended the reading, raised again
};
