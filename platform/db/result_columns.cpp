/*
 * Describes a compiled select's columns as a shared, read-only list. DescribeColumns first
 * compares the known description with the statement, text by text, and hands the same object back
 * when nothing differs. Otherwise it builds a new one and leaves the old untouched for the results
 * that still hold it.
 */
#include "platform/db/result_columns.h"

#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace {

// The word must be given in capitals, since only the text is raised; bytes outside a to z compare
// as they are.
bool ContainsNoCase(std::string_view text, std::string_view word) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < word.size() && upper(text[i + j]) == word[j])
            ++j;
        if (j == word.size()) return true;
    }
    return false;
}

DeclaredKind DeclaredKindOf(const char* declaredType) {
    const std::string_view type = declaredType ? declaredType : "";
    // Matching is by substring, so "timestamp" counts as a date; the date words are tried first
    // and win over the number words.
    if (ContainsNoCase(type, "DATE") || ContainsNoCase(type, "TIME")) return DeclaredKind::Date;
    if (ContainsNoCase(type, "REAL") || ContainsNoCase(type, "DOUB") ||
        ContainsNoCase(type, "FLOA"))
        return DeclaredKind::Real;
    return DeclaredKind::Other;
}

bool StillDescribes(const ResultColumns& columns, sqlite3_stmt* stmt) {
    if (static_cast<int>(columns.size()) != sqlite3_column_count(stmt)) return false;
    // SQLite reports null as the type of an expression; the description stores that as an empty
    // string, so null must compare equal to one.
    const auto same = [](const QByteArray& known, const char* now) {
        return std::strcmp(known.constData(), now ? now : "") == 0;
    };
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const ResultColumn& column = columns[static_cast<std::size_t>(c)];
        if (!same(column.SqliteName, sqlite3_column_name(stmt, c)) ||
            !same(column.SqliteType, sqlite3_column_decltype(stmt, c)))
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<const ResultColumns>
DescribeColumns(sqlite3_stmt* stmt, const std::shared_ptr<const ResultColumns>& known) {
    if (known && StillDescribes(*known, stmt)) return known;
    auto columns = std::make_shared<ResultColumns>();
    const int count = sqlite3_column_count(stmt);
    for (int c = 0; c < count; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        const char* type = sqlite3_column_decltype(stmt, c);
        columns->push_back({QString::fromUtf8(name), DeclaredKindOf(type), QByteArray(name),
                            QByteArray(type ? type : "")});
    }
    return columns;
}
