#include "platform/db/statement_cache.h"

#include <QCoreApplication>
#include <QMetaObject>

struct StatementLease::Slot {
    SqliteStatement stmt;
    bool lent = false;
    StatementHolder* holder = nullptr;
    std::shared_ptr<const ResultColumns> columns;
    int describedAt = -1;          // the recompilation count the columns were described at
    bool runsOn = false;           // its last result seen went past one row
    std::vector<QByteArray> bound; // texts bound in place, until the bindings are cleared
};

namespace {
// Listings put their dates into the text, so texts keep coming; the cache
// keeps the most recently used ones.
constexpr qsizetype kKeptTexts = 32;
} // namespace

StatementLease::StatementLease(StatementLease&& other) noexcept : slot_(std::move(other.slot_)) {}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

StatementLease::~StatementLease() {
    Release();
}

sqlite3_stmt* StatementLease::get() const {
    return slot_ ? slot_->stmt.get() : nullptr;
}

std::shared_ptr<const ResultColumns> StatementLease::Columns() {
    if (!slot_ || !slot_->stmt) return std::make_shared<const ResultColumns>();
    // SQLite counts its recompilations, so an unchanged count spares the check.
    const int compiled =
        sqlite3_stmt_status(slot_->stmt.get(), SQLITE_STMTSTATUS_REPREPARE, /*resetFlg=*/0);
    if (!slot_->columns || compiled != slot_->describedAt) {
        slot_->columns = DescribeColumns(slot_->stmt.get(), slot_->columns);
        slot_->describedAt = compiled;
    }
    return slot_->columns;
}

void StatementLease::SetHolder(StatementHolder* holder) {
    if (slot_) slot_->holder = holder;
}

const QByteArray& StatementLease::KeepBound(QByteArray bytes) {
    slot_->bound.push_back(std::move(bytes));
    return slot_->bound.back();
}

bool StatementLease::ReadAhead() const {
    return slot_ && !slot_->runsOn;
}

void StatementLease::NoteResult(int rows, bool ended) {
    if (!slot_) return;
    if (rows > 1)
        slot_->runsOn = true;
    else if (ended)
        slot_->runsOn = false;
}

void StatementLease::Release() {
    if (!slot_) return;
    if (sqlite3_stmt* stmt = slot_->stmt.get()) {
        // Ends the statement's read, so no transaction stays open behind it.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    slot_->bound.clear();
    slot_->lent = false;
    slot_->holder = nullptr;
    slot_.reset();
}

StatementCache::~StatementCache() {
    Clear();
}

StatementLease StatementCache::Acquire(sqlite3* db, const QString& sql, const QString& shown) {
    scheduleFinish();
    auto found = entries_.find(sql);
    if (found == entries_.end()) {
        if (entries_.size() >= kKeptTexts) evictOne();
        found = entries_.insert(sql, Entry{});
    }
    Entry& entry = found.value();
    entry.lastUse = ++uses_;
    std::shared_ptr<StatementLease::Slot> lent;
    for (const auto& slot : entry.copies)
        if (!slot->lent && slot->stmt) {
            lent = slot;
            break;
        }
    if (!lent) {
        lent = std::make_shared<StatementLease::Slot>();
        lent->stmt = PrepareStatement(db, sql, shown, SQLITE_PREPARE_PERSISTENT);
        entry.copies.push_back(lent);
    }
    if (!sqlite3_stmt_readonly(lent->stmt.get())) FinishReading();
    lent->lent = true;
    return StatementLease(std::move(lent));
}

// The least recently used text whose statements are all back; when every
// text is lent out, the cache grows past its size for a while.
void StatementCache::evictOne() {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        bool idle = true;
        for (const auto& slot : it.value().copies)
            idle = idle && !slot->lent;
        if (idle && (oldest == entries_.end() || it.value().lastUse < oldest.value().lastUse))
            oldest = it;
    }
    if (oldest != entries_.end()) entries_.erase(oldest);
}

void StatementCache::FinishReading() {
    for (const Entry& entry : std::as_const(entries_))
        for (const auto& slot : entry.copies)
            if (slot->lent && slot->holder) slot->holder->FinishReading();
}

// One queued call per turn of the event loop, however many statements ran in it.
// Without an application object (tools) there is no loop and nothing to wait for.
void StatementCache::scheduleFinish() {
    QCoreApplication* app = QCoreApplication::instance();
    if (finishScheduled_ || !app) return;
    finishScheduled_ = true;
    QMetaObject::invokeMethod(
        app,
        [this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.expired()) return;
            finishScheduled_ = false;
            FinishReading();
        },
        Qt::QueuedConnection);
}

void StatementCache::Clear() {
    FinishReading();
    // A statement still lent goes away with the handle; its lease then holds nothing.
    for (const Entry& entry : std::as_const(entries_))
        for (const auto& slot : entry.copies)
            slot->stmt.reset();
    entries_.clear();
}
