// A server's result in the same flat rows as SQLite's, so that everything
// reading a result (fields, grids, the statement report) is one code.
#include "common/core/errors.h"
#include "platform/db/pg_query.h"
#include "platform/db/result_set.h"

#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace {

// The server's type numbers (pg_type.oid), fixed since its first releases.
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;

// Dates and timestamps are not numbers here, so AppendServerRow keeps them as the text the server
// sent.
bool IsNumber(Oid type) {
    return type == kInt8 || type == kInt2 || type == kInt4 || type == kOid || type == kFloat4 ||
           type == kFloat8 || type == kNumeric;
}

// Integer types fall under Other although their cells are stored as numbers; only fractional types
// count as Real.
DeclaredKind KindOf(Oid type) {
    if (type == kDate || type == kTimestamp || type == kTimestampTz) return DeclaredKind::Date;
    if (type == kFloat4 || type == kFloat8 || type == kNumeric) return DeclaredKind::Real;
    return DeclaredKind::Other;
}

} // namespace

// Works from the result's description alone, so a select without rows still gets its columns.
std::shared_ptr<const ResultColumns> DescribeServerColumns(const PGresult* result) {
    auto columns = std::make_shared<ResultColumns>();
    for (int c = 0; c < PQnfields(result); ++c) {
        const char* name = PQfname(result, c);
        columns->push_back(
            {QString::fromUtf8(name), KindOf(PQftype(result, c)), QByteArray(name), QByteArray()});
    }
    return columns;
}

// Adds one cell per column to the flat arrays: the value's bytes go to the shared pool, and ends
// records where they stop. Starting from an empty pool, a row of 12, null and "ab" gives ends 8, 8
// and 10: a double takes eight bytes and a null none.
void ResultRows::AppendServerRow(const pg_result* result, int row) {
    if (rows_ == std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("查询结果的行数过多"));
    const std::size_t columns = columns_->size();
    CellKind* kinds = kinds_.Extend(columns);
    std::uint32_t* ends = ends_.Extend(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const int column = static_cast<int>(c);
        CellKind kind = CellKind::Null;
        if (!PQgetisnull(result, row, column)) {
            const char* text = PQgetvalue(result, row, column);
            const std::size_t length = static_cast<std::size_t>(PQgetlength(result, row, column));
            double number = 0;
            // from_chars reads a decimal point whatever the locale. A number outside double's
            // range fails to convert and is kept as text.
            if (IsNumber(PQftype(result, column)) &&
                std::from_chars(text, text + length, number).ec == std::errc()) {
                kind = CellKind::Number;
                pool_.Append(reinterpret_cast<const char*>(&number), sizeof number);
            } else {
                kind = CellKind::Text;
                pool_.Append(text, length);
            }
        }
        kinds[c] = kind;
        ends[c] = static_cast<std::uint32_t>(pool_.size());
    }
    // The pool only grows, so one check after the row covers each end in it. An end cut to 32 bits
    // is never counted as a row, as the throw comes before ++rows_.
    if (pool_.size() > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("查询结果的文本过大"));
    ++rows_;
}

// Call this once the last row is appended, as RunOnServer does, because Finish closes the rows
// here.
std::unique_ptr<ResultSet> ResultSet::FromRows(std::shared_ptr<ResultRows> rows,
                                               const QString& sql) {
    auto result = std::make_unique<ResultSet>();
    result->rows_ = std::move(rows);
    result->rows_->Finish();
    result->sql_ = sql;
    return result;
}
