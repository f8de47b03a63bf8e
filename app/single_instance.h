#pragma once
// One Purso per program folder: a lock on a file in the data folder, held for
// the life of the process. The kernel drops the lock when the process ends,
// however it ends, so a killed Purso never blocks the next start. A lock that
// cannot be taken stops the start: going on without it would let two
// instances write the same ledger.
#include <QString>
#include <memory>

class SingleInstanceLock {
public:
    enum class State { Acquired, HeldByAnother, Failed };

    // Tries to take the lock of the program folder (with its trailing "/").
    explicit SingleInstanceLock(const QString& programDir);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // A folder without a data folder counts as acquired: it holds no ledger
    // that two instances could write, and the connection tells what is missing.
    State Outcome() const { return state_; }
    // Why the lock could not be taken, in Chinese, when Outcome() is Failed.
    const QString& Failure() const { return failure_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    QString failure_;
};

// The lock file of a program folder: Data/.purso.lock.
QString InstanceLockPath(const QString& programDir);

// Takes the folder's lock for the caller to keep; when another Purso runs on
// the folder, shows "Purso 已在运行，不能同时打开两个。", when the lock cannot be
// taken, "无法锁定数据文件夹：" and the cause, and returns nullptr.
std::unique_ptr<SingleInstanceLock> ClaimProgramFolder(const QString& programDir);
// The same for a lock already tried: kept when acquired, else told and dropped.
std::unique_ptr<SingleInstanceLock> ClaimProgramFolder(std::unique_ptr<SingleInstanceLock> lock);
