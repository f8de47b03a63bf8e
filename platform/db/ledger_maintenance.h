#pragma once
// Whole-file work on the open ledger, all of it through SQLite's backup API on
// the live connection: copies taken for the backups, a backup copied back in,
// and the integrity check of such a copy. The folders above never reach
// SQLite for it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class TADOConnection;

// Those that take the connection open it first when it is closed.

// The file the open ledger lives in; throws EDatabaseError when it has none.
QString LedgerFilePath(TADOConnection& connection);

// Creates target readable and writable by its owner only and writes one
// consistent state of the open ledger into it, page by page in one read
// transaction. Throws EDatabaseError; target may then be left half-written.
void CopyLedgerTo(TADOConnection& connection, const QString& target);

// What integrity_check finds in the file, opened read-only; empty when it passes.
QString IntegrityProblem(const QString& path);

// The engine's own checks of the open ledger: what integrity_check finds
// (empty when it passes) and the rows foreign_key_check reports.
QString OpenLedgerIntegrityProblem(TADOConnection& connection);
QStringList ForeignKeyProblems(TADOConnection& connection);

// Writes the backup at path into staged (a new owner-only file) for the checks
// and the migration a restore makes before the open ledger is touched. path
// must pass what the connection checks in a ledger at start-up (header,
// identity, a version not newer than this one, the database password of the
// connection string, no objects of anyone else's), have no rollback journal
// beside it, not be the open ledger's own file, and pass integrity_check; a
// file that fails is refused with EDatabaseError giving the reason.
void StageLedgerCopy(TADOConnection& connection, const QString& path, const QString& staged);

// A restore's private copy (see StageLedgerCopy), open on a handle of its
// own for the checks and the migration it takes before the restore; its
// database password was checked when it was staged.
class StagedLedger {
public:
    // Throws EDatabaseError naming the file.
    explicit StagedLedger(const QString& path);
    ~StagedLedger();
    StagedLedger(const StagedLedger&) = delete;
    StagedLedger& operator=(const StagedLedger&) = delete;

    int Version() const;
    // Runs the statements in one transaction: all of them or, with the
    // failure thrown, none.
    void ExecuteInTransaction(const QString& statements);
    // The first column of every row the select gives: a number as qlonglong
    // or double, text as QString, a null as an invalid QVariant.
    QVariantList Column(const QString& select) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The tables and indexes a schema's statements create, by name, sorted.
QStringList SchemaObjectNames(const QString& schemaSql);
// The tables and indexes of the ledger file at path, by name, sorted,
// without the engine's own.
QStringList LedgerObjectNames(const QString& path);

// Puts the content of the staged ledger file at path (see StageLedgerCopy,
// then brought up to this version) in place of the open ledger's. It must
// hold exactly the open ledger's tables and indexes and pass the checks above
// again; a file that fails is refused with EDatabaseError giving the reason,
// and nothing is written. Then beforeCopy runs (a throw from it stops the
// restore), and the pages are copied into the open ledger in one write
// transaction of its own connection: an interrupted copy is rolled back like
// any interrupted save. Cached statements are let go first, so every later
// read sees the restored ledger.
void RestoreLedgerFrom(TADOConnection& connection, const QString& path,
                       const std::function<void()>& beforeCopy);
