/*
 * Copies a statement's rows into flat arrays and reads single cells back out. Append writes a
 * kind, an end offset and the value's bytes for each column, and the readers locate a cell's bytes
 * from the neighbouring offsets. The views that bytes and Utf8 return point into the pool, so use
 * them before the rows are changed again.
 */
#include "platform/db/result_rows.h"

#include "common/core/errors.h"

#include <cstring>
#include <limits>
#include <sqlite3.h>

void ResultRows::Append(sqlite3_stmt* stmt) {
    if (rows_ == std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("查询结果的行数过多"));
    const std::size_t columns = columns_->size();
    if (rows_ == 0) {
        // Room for a few rows up front spares the small results their regrowth.
        constexpr std::size_t firstRows = 4;
        // Three columns get room for 12 cells here, and the pool gets 512 bytes whatever the
        // column count.
        kinds_.Reserve(firstRows * columns);
        ends_.Reserve(firstRows * columns);
        pool_.Reserve(firstRows * 128);
    }
    // Both pointers stay good through the loop because only the pool grows there.
    CellKind* kinds = kinds_.Extend(columns);
    std::uint32_t* ends = ends_.Extend(columns);
    // One value handle per cell: the column_* calls would each look the cell up again.
    for (std::size_t c = 0; c < columns; ++c) {
        sqlite3_value* value = sqlite3_column_value(stmt, int(c));
        const int type = sqlite3_value_type(value);
        // A null adds no bytes, but its end offset is still written, since the next cell begins
        // there.
        CellKind kind = CellKind::Null;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            kind = CellKind::Number;
            const double number = sqlite3_value_double(value);
            pool_.Append(reinterpret_cast<const char*>(&number), sizeof number);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            kind = type == SQLITE_TEXT ? CellKind::Text : CellKind::Blob;
            // The text first: it may convert the value, and the size is then the text's.
            const auto* bytes = static_cast<const char*>(
                type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value))
                                    : sqlite3_value_blob(value));
            pool_.Append(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        }
        kinds[c] = kind;
        ends[c] = static_cast<std::uint32_t>(pool_.size());
    }
    // Offsets are 32-bit: a row that took the pool past them is not kept.
    if (pool_.size() > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("查询结果的文本过大"));
    // Counted last, so a row that threw never shows in RowCount.
    ++rows_;
}

int ResultRows::FindColumn(const QString& name) const {
    // Of two columns with the same name, the leftmost is found.
    for (int c = 0; c < ColumnCount(); ++c)
        if ((*columns_)[idx(c)].Name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// The columns and the cells must change together, because a cell's place is worked out from the
// column count.
void ResultRows::Restart(std::shared_ptr<const ResultColumns> columns) {
    columns_ = std::move(columns);
    kinds_.clear();
    ends_.clear();
    pool_.clear();
    rows_ = 0;
}

// Counts reserved room, not used bytes, as ResultSet::Recycle decides by it whether the arrays are
// worth keeping.
std::size_t ResultRows::HeldBytes() const {
    return kinds_.capacity() * sizeof(CellKind) + ends_.capacity() * sizeof(std::uint32_t) +
           pool_.capacity();
}

void ResultRows::Finish() {
    kinds_.ShrinkToFit();
    ends_.ShrinkToFit();
    pool_.ShrinkToFit();
}

std::string_view ResultRows::bytes(int row, int column) const {
    const std::size_t at = cell(row, column);
    // With ends 3, 3, 11, cell 1 is empty and cell 2 is the eight bytes from 3; cell 0 has no
    // predecessor and begins at 0.
    const std::uint32_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(pool_.data() + begin, ends_[at] - begin);
}

double ResultRows::Number(int row, int column) const {
    if (Kind(row, column) != CellKind::Number) return 0.0;
    double number = 0;
    // Copied out because a number after a text may start at an offset not aligned for a double.
    std::memcpy(&number, bytes(row, column).data(), sizeof number);
    return number;
}

std::string_view ResultRows::Utf8(int row, int column) const {
    const CellKind kind = Kind(row, column);
    return kind == CellKind::Text || kind == CellKind::Blob ? bytes(row, column)
                                                            : std::string_view();
}

double ResultRows::Value(int row, int column, double (*fromText)(const QString&)) const {
    switch (Kind(row, column)) {
    case CellKind::Null:
        return 0;
    case CellKind::Number:
        return Number(row, column);
    default:
        return fromText(Text(row, column));
    }
}

// A number or null cell gives an empty string, not its digits.
QString ResultRows::Text(int row, int column) const {
    const std::string_view text = Utf8(row, column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
