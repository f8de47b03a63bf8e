#pragma once
// The columns of a compiled select: their names and what they were declared
// as. Worked out once per cached statement and checked cheaply on each run,
// since a statement recompiled after a schema change may name other columns.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

// What the column was declared as, which decides how it is shown.
enum class DeclaredKind : std::uint8_t { Date, Real, Other };

struct ResultColumn {
    QString Name;
    DeclaredKind Declared = DeclaredKind::Other;
    QByteArray SqliteName; // as SQLite reports them, for the check
    QByteArray SqliteType;
};

using ResultColumns = std::vector<ResultColumn>;

// known when it still describes stmt, else a fresh description.
std::shared_ptr<const ResultColumns>
DescribeColumns(sqlite3_stmt* stmt, const std::shared_ptr<const ResultColumns>& known);
