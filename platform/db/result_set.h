#pragma once
// A select's result, held row by row in three flat arrays: one byte per cell
// for its kind, one 32-bit end offset per cell into one byte pool, and the
// pool, which holds each text as UTF-8 and each number as its eight bytes.
// No QString or QVariant is kept per cell, and a result costs three
// allocations however many columns it has, so a million ledger rows take
// about a hundred bytes each and a one-row lookup stays cheap.
//
// Rows are read from SQLite as the cursor first needs them and kept, so a
// caller that looks at the first row only (the day's highest voucher number)
// gets its answer after one row; counting the rows reads them all. The rest
// is read when the connection closes or the event loop is next idle, so no
// read lock outlasts the user's action. Once the last row is read the
// statement goes back to the connection's cache.
#include "platform/db/statement_cache.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

enum class CellKind : std::uint8_t { Null, Number, Text, Blob };

class ResultSet final : public StatementHolder {
public:
    // Takes the bound statement and reads its first row. A failing step, now
    // or later, throws EDatabaseError naming sql, and again whenever rows past
    // the failure are asked for.
    static std::unique_ptr<ResultSet> Open(StatementLease stmt, const QString& sql);
    ResultSet() = default;
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // True when the result has that row, reading up to it if need be.
    bool HasRow(int row);
    int RowCount(); // reads every row
    int RowsRead() const { return rows_; }
    int ColumnCount() const { return static_cast<int>(columns_->size()); }
    const QString& ColumnName(int column) const { return (*columns_)[idx(column)].Name; }
    DeclaredKind Declared(int column) const { return (*columns_)[idx(column)].Declared; }
    // The column's index, found without regard to case; -1 when absent.
    int FindColumn(const QString& name) const;

    CellKind Kind(int row, int column) const { return kinds_[cell(row, column)]; }
    double Number(int row, int column) const;         // 0 unless the cell is a number
    std::string_view Utf8(int row, int column) const; // empty unless text or blob

private:
    static size_t idx(int i) { return static_cast<size_t>(i); }
    size_t cell(int row, int column) const { return idx(row) * columns_->size() + idx(column); }
    std::string_view bytes(int row, int column) const;
    void appendBytes(const void* data, size_t size);
    bool readRow();
    void appendRow(sqlite3_stmt* stmt);
    void finish();
    void FinishReading() override;

    std::shared_ptr<const ResultColumns> columns_;
    std::vector<CellKind> kinds_;
    std::vector<std::uint32_t> ends_; // end of each cell's bytes in pool_
    std::string pool_;
    int rows_ = 0;
    StatementLease stmt_; // held until the last row is read
    QString sql_;
    QString failure_; // the error that ended the reading, raised again
};
