#pragma once
// The rows a select has read, held in three flat arrays: one byte per cell for
// its kind, one 32-bit end offset per cell into one byte pool, and the pool,
// which holds each text as UTF-8 and each number as its eight bytes. No
// QString or QVariant is kept per cell, and the rows cost three allocations
// however many columns they have, so a million ledger rows take about a
// hundred bytes each.
//
// Shared: a grid may go on showing a whole result after the query that read
// it has closed, without a copy of its texts.
#include "platform/db/flat_buffer.h"
#include "platform/db/result_columns.h"

#include <cstdint>
#include <memory>
#include <string_view>

struct sqlite3_stmt;
struct pg_result;

enum class CellKind : std::uint8_t { Null, Number, Text, Blob };

class ResultRows {
public:
    explicit ResultRows(std::shared_ptr<const ResultColumns> columns)
        : columns_(std::move(columns)) {}

    int RowCount() const { return rows_; }
    int ColumnCount() const { return static_cast<int>(columns_->size()); }
    const ResultColumns& Columns() const { return *columns_; }
    // The column's index, found without regard to case; -1 when absent.
    int FindColumn(const QString& name) const;

    CellKind Kind(int row, int column) const { return kinds_[cell(row, column)]; }
    double Number(int row, int column) const;         // 0 unless the cell is a number
    std::string_view Utf8(int row, int column) const; // empty unless text or blob
    QString Text(int row, int column) const;          // Utf8 as a QString
    // A null reads 0, a number as it is, text through fromText.
    double Value(int row, int column, double (*fromText)(const QString&)) const;

    // Appends the statement's current row; throws EDatabaseError past the limits.
    void Append(sqlite3_stmt* stmt);
    // Appends row of a server's result, its numbers' texts read as numbers.
    void AppendServerRow(const pg_result* result, int row);
    // Gives back what the arrays' growth reserved beyond the rows they hold.
    void Finish();
    // Empty again, for another statement's rows, keeping the arrays' room.
    void Restart(std::shared_ptr<const ResultColumns> columns);
    std::size_t HeldBytes() const;

private:
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }
    std::size_t cell(int row, int column) const {
        return idx(row) * columns_->size() + idx(column);
    }
    std::string_view bytes(int row, int column) const;

    std::shared_ptr<const ResultColumns> columns_;
    FlatBuffer<CellKind> kinds_;
    FlatBuffer<std::uint32_t> ends_; // end of each cell's bytes in pool_
    FlatBuffer<char> pool_;
    int rows_ = 0;
};
