#pragma once
#include "store/connection_settings.h"

#include <QString>
#include <exception>

// The directory of the running program file, with its trailing "/".
QString ProgramDirectory();
// The connection string for the files beside the program.
QString BuildConnectionString(const QString& programDir, const ConnectionSettings& settings);
// Builds the connection string for the files in programDir (with its trailing
// "/") and opens DM->ADOConnection1; a failure shows "数据库连接失败!" and returns.
void ConnectDB(const QString& programDir);
// ConnectDB's work without its notice: throws what the opening throws. Every
// later opening of DM->ADOConnection1 reads the settings file again. Safe
// on a thread of its own while no other thread uses DM.
void OpenConnection(const QString& programDir);
// ConnectDB's notice for a failed opening of the folder's ledger; for a
// ledger on the server, the failure's text follows on the next line.
void ShowConnectFailure(const QString& programDir, const std::exception_ptr& failure);
// What a ledger that can be viewed but not saved to is told with: the file's
// notice, or the server's when the connection is open on a server.
QString ReadOnlyNotice();
// After a successful opening: tells the user, once, that the ledger can be
// viewed but not saved to, before any save fails.
void ShowIfReadOnly();
// True when the folder's settings name the shared ledger server
// (Engine=postgresql), which many windows use at once.
bool LedgerOnServer(const QString& programDir);
