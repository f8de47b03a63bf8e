#pragma once
// What the two engines write differently in the ledger's statements. The
// store writes its statements once, in Jet's SQL; each engine (the file beside
// the program on SQLite, the shared ledger server on PostgreSQL) has one
// dialect object that says how it writes what Jet writes its own way, and how
// the store's declared columns are typed on it. Nothing else differs: a
// statement the server's dialect cannot say is refused (pg_dialect.h), never
// sent as it is.
#include <QString>
#include <QStringList>

// The kinds of column the ledger's tables are made of.
enum class ColumnType {
    Text,          // text compared by its characters
    CaseFreeText,  // text compared without regard to ASCII letter case (item names)
    VoucherNumber, // text ordered by its bytes, so that a day's highest number sorts first
    Date,          // a day, kept and read back as "yyyy-MM-dd"
    Amount,        // an amount in yuan, a double
    Identity,      // the table's key, numbered by the engine on insert, increasing
};

struct ColumnDefinition {
    QString Name{};
    ColumnType Type = ColumnType::Text;
    bool NotNull = false;
};

class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    // Jet's "#y-m-d#" literal, for the day given as "yyyy-MM-dd".
    virtual QString DateLiteral(const QString& isoDay) const = 0;
    // The function Jet calls mid(text, start, length), start counted from 1.
    virtual QString SubstringFunction() const = 0;
    // What ends a select that takes its rows for the rest of the transaction
    // (Jet's and the store's "for update").
    virtual QString RowLock() const = 0;
    // The marker of the statement's parameter name, the index-th (from 0)
    // distinct name of the text.
    virtual QString Marker(const QString& name, qsizetype index) const = 0;
    // One column of a table's definition.
    virtual QString Column(const ColumnDefinition& column) const = 0;
    // An insert of one row of columns (":name" markers) that takes the place
    // of the row already holding the same key, which must be a unique index.
    virtual QString Upsert(const QString& table, const QStringList& columns,
                           const QStringList& key) const = 0;
    // The month of a Date column, 1 to 12, as an integer.
    virtual QString MonthOf(const QString& dateColumn) const = 0;
    // The aggregate that adds amounts up as the program's totals do
    // (purso::DecimalTotal): each as the decimal its text shows, the sum
    // exact; null over no rows, as sum() is.
    virtual QString DecimalSum(const QString& amounts) const = 0;
};

// The file engine's (jet_dialect.cpp) and the server's (pg_dialect.cpp).
const SqlDialect& SqliteDialect();
const SqlDialect& PostgresDialect();
