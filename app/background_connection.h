#pragma once
// The connection opened on a thread of its own: its two password checks take
// most of the start, and the main window's components are built meanwhile.
#include <QString>
#include <exception>
#include <thread>

class BackgroundConnection {
public:
    // Starts opening DM->ADOConnection1 for the files in programDir; nothing
    // else may use DM until Await returns.
    explicit BackgroundConnection(const QString& programDir);
    BackgroundConnection(const BackgroundConnection&) = delete;
    BackgroundConnection& operator=(const BackgroundConnection&) = delete;

    // Waits for the opening; a failed one shows ConnectDB's notice, a
    // read-only ledger its own, here on the calling (main) thread.
    void Await();

private:
    QString programDir_;
    std::exception_ptr failure_;
    std::jthread worker_;
};
