#include "platform/db/result_set.h"

#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"

#include <limits>

namespace {

DeclaredKind DeclaredKindOf(const char* declaredType) {
    const QString type = QString::fromUtf8(declaredType ? declaredType : "").toUpper();
    if (type.contains(QStringLiteral("DATE")) || type.contains(QStringLiteral("TIME")))
        return DeclaredKind::Date;
    if (type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("DOUB")) ||
        type.contains(QStringLiteral("FLOA")))
        return DeclaredKind::Real;
    return DeclaredKind::Other;
}

} // namespace

std::unique_ptr<ResultSet> ResultSet::Read(sqlite3* db, sqlite3_stmt* stmt, const QString& sql) {
    auto result = std::make_unique<ResultSet>();
    const int count = sqlite3_column_count(stmt);
    result->columns_.resize(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        Column& column = result->columns_[idx(c)];
        column.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        column.declared = DeclaredKindOf(sqlite3_column_decltype(stmt, c));
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        result->appendRow(stmt);
    if (rc != SQLITE_DONE) ThrowStatementError(db, sql);
    result->finish();
    return result;
}

void ResultSet::appendRow(sqlite3_stmt* stmt) {
    if (rows_ == std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("查询结果的行数过多"));
    for (int c = 0; c < ColumnCount(); ++c) {
        Column& column = columns_[idx(c)];
        const int type = sqlite3_column_type(stmt, c);
        CellKind kind = CellKind::Null;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            kind = CellKind::Number;
            column.numbers.resize(idx(rows_));
            column.numbers.push_back(sqlite3_column_double(stmt, c));
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            kind = type == SQLITE_TEXT ? CellKind::Text : CellKind::Blob;
            const void* bytes = type == SQLITE_TEXT
                                    ? static_cast<const void*>(sqlite3_column_text(stmt, c))
                                    : sqlite3_column_blob(stmt, c);
            const auto size = static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            if (column.pool.size() + size > std::numeric_limits<std::uint32_t>::max())
                throw EDatabaseError(QStringLiteral("查询结果的文本过大"));
            column.pool.append(static_cast<const char*>(bytes), size);
        }
        column.kinds.push_back(kind);
        column.ends.push_back(static_cast<std::uint32_t>(column.pool.size()));
    }
    ++rows_;
}

// Gives back what the vectors' growth reserved beyond the rows they hold.
void ResultSet::finish() {
    for (Column& column : columns_) {
        if (!column.numbers.empty()) column.numbers.resize(idx(rows_));
        column.kinds.shrink_to_fit();
        column.ends.shrink_to_fit();
        column.numbers.shrink_to_fit();
        column.pool.shrink_to_fit();
    }
}

int ResultSet::FindColumn(const QString& name) const {
    for (int c = 0; c < ColumnCount(); ++c)
        if (columns_[idx(c)].name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

double ResultSet::Number(int row, int column) const {
    const Column& col = columns_[idx(column)];
    return col.kinds[idx(row)] == CellKind::Number ? col.numbers[idx(row)] : 0.0;
}

std::string_view ResultSet::Utf8(int row, int column) const {
    const Column& col = columns_[idx(column)];
    const std::uint32_t begin = row == 0 ? 0 : col.ends[idx(row - 1)];
    return std::string_view(col.pool).substr(begin, col.ends[idx(row)] - begin);
}
