/*
 * Runs one select on raw sqlite3 and copies each row into a vector, columns picked by position.
 */
#include "bench/bare_rows.h"

#include "bench/raw_sqlite.h"

std::vector<BareRow> ReadBareRows(sqlite3* db, const std::string& sql) {
    std::vector<BareRow> rows;
    RawStatement stmt(db, sql);
    auto text = [&](int col) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), col)),
                           std::size_t(sqlite3_column_bytes(stmt.get(), col)));
    };
    // Column 1 is skipped; the values stand in BareRow's field order, JE last.
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        rows.push_back(
            {text(0), text(2), text(3), text(4), text(6), sqlite3_column_double(stmt.get(), 5)});
    return rows;
}
