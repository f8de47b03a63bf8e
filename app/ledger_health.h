#pragma once
// The ledger's pages checked once the window is on screen, on a thread of its
// own, so that a damaged ledger is told at the start (with the backup to turn
// to) instead of failing later on some page, and the first paint never waits.
#include <QObject>
#include <QString>
#include <thread>

class LedgerHealthCheck {
public:
    // Starts the check of the database file; an empty path checks nothing.
    // Its end is told on the main thread: the notice of a damaged ledger, or
    // the debug line "quick check passed" of purso.app for a sound one.
    explicit LedgerHealthCheck(const QString& databasePath);
    // Stops a check still running and waits for it; its notice is not shown.
    ~LedgerHealthCheck() = default;
    LedgerHealthCheck(const LedgerHealthCheck&) = delete;
    LedgerHealthCheck& operator=(const LedgerHealthCheck&) = delete;

private:
    QObject receiver_; // delivers the outcome on the main thread; outlives the worker
    std::jthread worker_;
};

// What a damaged ledger's notice says: the file, what the check found and the
// newest backup, or that there is none.
QString DamagedLedgerNotice(const QString& databasePath, const QString& findings);
