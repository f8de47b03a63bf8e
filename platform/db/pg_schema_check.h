#pragma once
// A ledger on the server holds the objects this program creates there and
// nothing else, as a ledger file does: a rule, a trigger, a column default
// calling a function or a row policy would run its own work inside the
// program's statements (a balance raised on every save, entries hidden). And
// every name a statement uses resolves in the ledger's own schema, never in a
// schema that the login's search_path happens to put first.
#include <QString>
#include <QStringList>

class PgSession;

// The store's statements (";\n" apart, in the program's dialect) as the
// server runs them, one by one.
QStringList ServerStatements(const QString& sql);

// The statements that make a ledger's tables on the server, in order: the
// store's schemaSql (";\n" apart, in the program's dialect), the metadata
// and the database password's table. Delivery runs them; the check builds
// its reference from them.
QStringList ServerLedgerTableStatements(const QString& schemaSql);

// Finds the one schema of the database that holds a ledger (its Purso_Meta
// table) and pins the session's search_path to it, then to the schema of the
// extension the ledger's case-blind text needs, and the session's temporary
// schema last, so that no other schema's tables, functions or operators are
// ever taken. Throws EDatabaseError when no schema, or more than one, holds
// a ledger.
void PinLedgerSchema(PgSession& session);

// The same for a database that is to receive a new ledger: the session's
// current schema is the one pinned. The extension is made there when the
// database has none.
void PinNewLedgerSchema(PgSession& session);

// Compares the pinned schema with the one the statements of schemaSql build
// (made in the session's temporary schema inside a transaction that is
// rolled back): the tables and sequences, their columns with their types,
// defaults and collations, the indexes, the constraints, and nothing else (no
// view, rule, trigger, policy, inheritance, function, operator or type of its
// own). An object of the ledger's that the reference lacks or holds otherwise
// is refused with "账本包含本程序以外的对象，已拒绝打开：" and the names; when
// complete is set (a ledger of the newest version), an object of the
// reference's that the ledger lacks with "账本缺少本程序的对象，已拒绝打开：".
void CheckServerLedgerSchema(PgSession& session, const QString& schemaSql, bool complete);
