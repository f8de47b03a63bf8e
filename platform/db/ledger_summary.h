#pragma once
// What a ledger file holds at a glance, read without the connection: the
// restore dialog lists its backups this way. The file is opened read-only
// and left exactly as it was.
#include <QString>

struct LedgerSummary {
    qint64 Entries = 0;
    double Balance = 0;
};

// Throws EDatabaseError when the file is no ledger of ours, is of a schema
// newer than newestVersion, or cannot be read.
LedgerSummary ReadLedgerSummary(const QString& path, int newestVersion);
