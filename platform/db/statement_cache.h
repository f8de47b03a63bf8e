#pragma once
// Compiled statements kept per connection, keyed by their SQLite text, so that
// a statement the program runs again and again (the voucher lookup, the
// balance) is compiled once. A statement is lent to one user at a time; a
// second user of the same text gets a statement of its own.
#include "platform/db/result_columns.h"
#include "platform/db/sqlite_handle.h"

#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <memory>
#include <vector>

// Whoever keeps a lent statement past one call (an open result) is asked to
// finish with it and give it back: when the connection closes, and when the
// event loop is idle, so that no read lock on the file outlives the action
// that took it.
class StatementHolder {
public:
    virtual void FinishReading() = 0;

protected:
    ~StatementHolder() = default;
};

class StatementCache;

// A lent statement: reset and its bindings cleared when given back.
class StatementLease {
public:
    StatementLease() = default;
    StatementLease(StatementLease&& other) noexcept;
    StatementLease& operator=(StatementLease&& other) noexcept;
    ~StatementLease();
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;

    sqlite3_stmt* get() const;
    // The statement's columns, described on its first run and reused after.
    std::shared_ptr<const ResultColumns> Columns();
    void SetHolder(StatementHolder* holder);
    // Keeps a bound text's bytes for as long as the binding lasts.
    const QByteArray& KeepBound(QByteArray bytes);
    // Whether a result should read the row after the one asked for, to see
    // early that it has ended: worth it for a statement whose results end
    // after a row (the balance, a lookup), which then gives its read lock
    // back at once; not for one whose results run on (a day's entries).
    bool ReadAhead() const;
    // What a result of the statement showed: its rows so far, and whether it ended there.
    void NoteResult(int rows, bool ended);
    void Release(); // gives the statement back now

private:
    friend class StatementCache;
    struct Slot; // the cache's record of one compiled statement (statement_cache.cpp)
    explicit StatementLease(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<Slot> slot_;
};

class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A statement for sql (SQLite's text), compiled on first use; a failure
    // throws as PrepareStatement does, naming shown.
    StatementLease Acquire(sqlite3* db, const QString& sql, const QString& shown);
    // Asks every holder to read its remaining rows; called before a write, so
    // that an open result shows the rows as they were when it was opened.
    void FinishReading();
    // Lets every holder finish, then finalises every statement; called before
    // the handle is closed.
    void Clear();

private:
    void scheduleFinish();
    struct Entry {
        std::vector<std::shared_ptr<StatementLease::Slot>> copies;
        std::uint64_t lastUse = 0;
    };
    void evictOne();

    QHash<QString, Entry> entries_;
    std::uint64_t uses_ = 0;
    bool finishScheduled_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // for the queued finish
};
