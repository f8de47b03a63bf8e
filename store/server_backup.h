#pragma once
// Backups of a ledger on the shared server are ledger files like any other
// backup: one consistent snapshot of the server's ledger copied into a new
// ledger file, and put back through the same copy.
#include "platform/db/ado.h"

#include <QString>
#include <functional>

// Writes the server's ledger into a new ledger file at target, with the same
// database password. Throws EDatabaseError.
void CopyServerLedgerTo(TADOConnection& server, const QString& target);

// Replaces the server ledger's entries, items, import records and balance by
// those of the ledger file at path (opened with the server ledger's database
// password), in one transaction on the server; beforeCopy runs first (the
// backup of the ledger as it was). Throws EDatabaseError.
void RestoreServerLedgerFrom(TADOConnection& server, const QString& path,
                             const std::function<void()>& beforeCopy);
