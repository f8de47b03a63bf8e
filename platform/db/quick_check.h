#pragma once
// A damaged page of the ledger would otherwise open silently and fail later,
// on whichever page of the window first reads it; the quick check reads every
// page once, on a read-only connection of its own, so that it can run beside
// the program's connection on another thread.
#include <QString>
#include <stop_token>

class TADOConnection;

// The file of the connection's database; empty when it is closed.
QString DatabaseFilePath(const TADOConnection& connection);

// Runs PRAGMA quick_check on the file and returns what it found wrong, empty
// when the file is sound. A check that cannot finish (stop requested, the file
// busy or unreadable) finds nothing: only damage the engine saw is reported.
QString QuickCheckFindings(const QString& path, std::stop_token stop);
