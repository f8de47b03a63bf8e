#include "platform/db/result_rows.h"

#include "common/core/errors.h"

#include <cstring>
#include <limits>
#include <sqlite3.h>

void ResultRows::Append(sqlite3_stmt* stmt) {
    if (rows_ == std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("查询结果的行数过多"));
    if (rows_ == 0) {
        // Room for a few rows up front spares the small results their regrowth.
        constexpr std::size_t firstRows = 4;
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
            appendBytes(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        } else if (type == SQLITE_BLOB) {
            kind = CellKind::Blob;
            const void* blob = sqlite3_value_blob(value);
            appendBytes(blob, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        }
        kinds_.push_back(kind);
        ends_.push_back(static_cast<std::uint32_t>(pool_.size()));
    }
    ++rows_;
}

int ResultRows::FindColumn(const QString& name) const {
    for (int c = 0; c < ColumnCount(); ++c)
        if ((*columns_)[idx(c)].Name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void ResultRows::appendBytes(const void* data, std::size_t size) {
    if (pool_.size() + size > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("查询结果的文本过大"));
    if (size > 0) pool_.append(static_cast<const char*>(data), size);
}

void ResultRows::Finish() {
    kinds_.shrink_to_fit();
    ends_.shrink_to_fit();
    pool_.shrink_to_fit();
}

std::string_view ResultRows::bytes(int row, int column) const {
    const std::size_t at = cell(row, column);
    const std::uint32_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(pool_.data() + begin, ends_[at] - begin);
}

double ResultRows::Number(int row, int column) const {
    if (Kind(row, column) != CellKind::Number) return 0.0;
    double number = 0;
    std::memcpy(&number, bytes(row, column).data(), sizeof number);
    return number;
}

std::string_view ResultRows::Utf8(int row, int column) const {
    const CellKind kind = Kind(row, column);
    return kind == CellKind::Text || kind == CellKind::Blob ? bytes(row, column)
                                                            : std::string_view();
}
