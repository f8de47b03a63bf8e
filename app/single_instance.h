#pragma once
// One Purso per program folder: a lock on a file in the data folder, held for
// the life of the process. The kernel drops the lock when the process ends,
// however it ends, so a killed Purso never blocks the next start.
#include <QString>
#include <memory>

class SingleInstanceLock {
public:
    // Tries to take the lock of the program folder (with its trailing "/").
    explicit SingleInstanceLock(const QString& programDir);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False only when another process holds the lock of this folder.
    bool Acquired() const { return acquired_; }

private:
    int fd_ = -1;
    bool acquired_ = false;
};

// The lock file of a program folder: Data/.purso.lock.
QString InstanceLockPath(const QString& programDir);

// Takes the folder's lock for the caller to keep; when another Purso runs on
// the folder, shows "Purso 已在运行，不能同时打开两个。" and returns nullptr.
std::unique_ptr<SingleInstanceLock> ClaimProgramFolder(const QString& programDir);
