#pragma once
// The ledger's tables, each declared once with its columns, keys and indexes,
// and the schema's version; everything that must know the tables is derived
// from here: the statements that create each version and migrate to it, the
// server's schema, the copy between engines and the totals compared after it,
// the upsert's key, the tests' dump of a ledger.
#include "platform/db/file_identity.h"
#include "platform/db/sql_dialect.h"

#include <QString>
#include <QStringList>
#include <vector>

class TADOConnection;

// The schema's version, kept in the ledger's header (user_version) and on the
// server in Purso_Meta: one more than the last version with each change.
inline constexpr int kLedgerUserVersion = 4;

namespace purso {

struct IndexDeclaration {
    QString Name{};
    QString Key{}; // what the index is on, as written between its parentheses
    bool Unique = false;
    int Since = 1;           // the version that added it
    bool ServerOnly = false; // kept by the shared server only
    // The server's kind of index when not a b-tree ("gin"), for a server-only one.
    QString Method{};
};

// A table kept by one of the file engine's modules (the text index, FTS5):
// derived from the other tables, never copied between engines nor counted,
// and on the file only (the server keeps an index of its own instead).
struct VirtualTableDeclaration {
    QString Name{};
    int Since = 1;
    QString Using{}; // the module and its arguments, as after USING
    // The statement that fills it from the tables it derives from, run by the
    // migration step that adds it and whenever it is built anew.
    QString Fill{};
};

struct TableDeclaration {
    QString Name{};
    int Since = 1; // the version that added it
    std::vector<ColumnDefinition> Columns{};
    std::vector<IndexDeclaration> Indexes{};
    // The order in which the rows are copied and compared: a key, so that
    // both engines read them alike.
    QString Order{};
    // The unique key an upsert replaces by (an index of Indexes); none when
    // the table takes no upsert.
    QStringList UpsertKey{};
    // The balance: one row, delivered with the ledger, never inserted or
    // deleted; a copy sets it.
    bool SingleRow = false;
    // How the totals compared after a copy tell the number of its rows
    // ("%1" the number); none for the entries and the balance, which are
    // told by their sums.
    QString CountText{};

    // The columns a copy carries: all but the identity, which the target
    // numbers anew in the copy's order.
    QStringList CopiedColumns() const;
    bool IsAmount(const QString& column) const;
};

// Every table of the newest version, in the order they were added.
const std::vector<TableDeclaration>& LedgerTables();
// The file's tables of the engine's modules, in the order they were added.
const std::vector<VirtualTableDeclaration>& LedgerVirtualTables();
// Throws EDatabaseError for a name that is not declared.
const TableDeclaration& LedgerTable(const QString& name);

// The statement that inserts a row of every copied column of table, or
// replaces the row holding the same upsert key, as the dialect writes it.
QString UpsertSql(const SqlDialect& dialect, const QString& table);

// The server's text index of the entries (Base_SZ_Text) is on this
// expression, which a statement names as it is for the index to serve it.
QString ServerTextIndexKey();

// Hands the schema and its version to a connection, whose opening checks
// them (a file holding anything else, or of a newer version, is refused).
void DeclareLedger(TADOConnection& connection);

} // namespace purso

// The statements that create the tables and indexes of a ledger file of the
// given version (a new ledger is of the newest), ";\n" apart.
QString LedgerSchemaSql(int version = kLedgerUserVersion);
// The statements that turn a ledger file of version toVersion - 1 into toVersion.
QString LedgerMigrationSql(int toVersion);
// The statements that turn a server ledger of version toVersion - 1 into toVersion.
QString LedgerServerMigrationSql(int toVersion);
// The newest schema on the shared ledger server, where two machines may take
// the same voucher number at the same moment: the number is also kept unique.
QString LedgerServerSchemaSql();
