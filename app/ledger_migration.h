#pragma once
// A program folder's ledger moved onto another engine: a new ledger is
// delivered for a second program folder (on the server or as a file), the
// whole ledger is copied into it and checked (store/ledger_copy.h). The
// source folder and its ledger are only read.
#include "store/connection_settings.h"
#include "store/ledger_copy.h"

#include <QString>

// target: the second folder's settings (Engine=postgresql with an empty
// server database, or a file ledger's account and passwords). Throws
// EDatabaseError; after a failed copy the new ledger is taken back (its
// files, and its tables on the server), so the same target can be tried again.
LedgerTotals MigrateProgramFolder(const QString& sourceDir, const QString& targetDir,
                                  const ConnectionSettings& target);
// The same from a source ledger that is already open (read-only beside a
// window, say).
LedgerTotals CopyLedgerToNewFolder(TADOConnection& source, const QString& targetDir,
                                   const ConnectionSettings& target);
