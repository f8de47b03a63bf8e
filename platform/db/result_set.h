#pragma once
// A select's whole result, held column by column: numbers in one vector of
// doubles, text in one UTF-8 pool per column with 32-bit end offsets, and one
// byte per cell for its kind. No QString or QVariant is kept per cell, so a
// million ledger rows take about a hundred bytes each.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

enum class CellKind : std::uint8_t { Null, Number, Text, Blob };
// What the column was declared as, which decides how it is shown.
enum class DeclaredKind : std::uint8_t { Date, Real, Other };

class ResultSet {
public:
    // Steps stmt to its end; a failing step throws EDatabaseError naming sql.
    static std::unique_ptr<ResultSet> Read(sqlite3* db, sqlite3_stmt* stmt, const QString& sql);

    int RowCount() const { return rows_; }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const QString& ColumnName(int column) const { return columns_[idx(column)].name; }
    DeclaredKind Declared(int column) const { return columns_[idx(column)].declared; }
    // The column's index, found without regard to case; -1 when absent.
    int FindColumn(const QString& name) const;

    CellKind Kind(int row, int column) const { return columns_[idx(column)].kinds[idx(row)]; }
    double Number(int row, int column) const;         // 0 unless the cell is a number
    std::string_view Utf8(int row, int column) const; // empty unless text or blob

private:
    struct Column {
        QString name;
        DeclaredKind declared = DeclaredKind::Other;
        std::vector<CellKind> kinds;
        std::vector<std::uint32_t> ends; // end of each cell's bytes in pool
        std::vector<double> numbers;     // only once the column holds a number
        std::string pool;
    };
    static size_t idx(int i) { return static_cast<size_t>(i); }
    void appendRow(sqlite3_stmt* stmt);
    void finish();

    std::vector<Column> columns_;
    int rows_ = 0;
};
