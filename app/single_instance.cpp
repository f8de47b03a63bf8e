/*
 * Claims a program folder through a non-blocking flock on a file in its Data folder, and words the
 * reason when that fails. The constructor records the outcome without showing anything;
 * ClaimProgramFolder turns it into either the lock or a message and null. The claim lasts as long
 * as the object, since its descriptor carries the lock.
 */
#include "app/single_instance.h"

#include "platform/db/file_lock.h"
#include "platform/widgets/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The cause of a failed open, told the way the user can act on it.
QString OpenFailure(const QString& path, int error) {
    const QString folder = QFileInfo(path).absolutePath();
    struct stat info {};
    // Separates a lock file that cannot be created, where the folder is the cause, from one that
    // exists but cannot be opened. info is filled only in the second case, so the owner test below
    // must follow the !exists return.
    const bool exists = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    // A link planted in the lock's place would have us create or change the file it names.
    if (error == ELOOP || error == EINVAL)
        return QStringLiteral("锁文件“%1”是符号链接或不是普通文件，已拒绝使用").arg(path);
    if (error == EROFS) return QStringLiteral("文件夹“%1”位于只读的文件系统上").arg(folder);
    if (error == EACCES || error == EPERM) {
        if (!exists)
            return QStringLiteral("文件夹“%1”只读或无权访问，不能在其中创建锁文件").arg(folder);
        if (info.st_uid != ::geteuid())
            return QStringLiteral("锁文件“%1”属于其他用户，当前用户无权打开").arg(path);
        return QStringLiteral("锁文件“%1”只读，当前用户无权写入").arg(path);
    }
    return QStringLiteral("无法打开锁文件“%1”（%2）").arg(path, SystemReason(error));
}

} // namespace

QString InstanceLockPath(const QString& programDir) {
    return programDir + QStringLiteral("Data/.purso.lock");
}

SingleInstanceLock::SingleInstanceLock(const QString& programDir) {
    const QString lockPath = InstanceLockPath(programDir);
    // Close-on-exec, so that no child process carries the lock on after we end.
    fd_ = OpenLockFile(lockPath);
    if (fd_ < 0) {
        // Saved at once, because the calls that follow may overwrite errno.
        const int error = errno;
        // Without a Data folder there is no place for a lock file: the state becomes Acquired with
        // fd_ still negative, so nothing is actually locked.
        const bool noDataFolder =
            error == ENOENT && !QFileInfo::exists(programDir + QStringLiteral("Data"));
        state_ = noDataFolder ? State::Acquired : State::Failed;
        if (!noDataFolder) failure_ = OpenFailure(lockPath, error);
        return;
    }
    int result;
    do {
        // LOCK_NB fails with EWOULDBLOCK instead of waiting for the holder; a signal's EINTR is no
        // answer, so the call is repeated. The kernel drops the lock when the holder ends, even if
        // killed, so a leftover file alone blocks nobody.
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::Acquired;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::HeldByAnother;
    } else {
        failure_ = QStringLiteral("无法给锁文件“%1”加锁（%2）").arg(lockPath, SystemReason(errno));
    }
}

SingleInstanceLock::~SingleInstanceLock() {
    // Closing releases the lock; the file itself stays for the next start.
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<SingleInstanceLock> ClaimProgramFolder(const QString& programDir) {
    return ClaimProgramFolder(std::make_unique<SingleInstanceLock>(programDir));
}

std::unique_ptr<SingleInstanceLock> ClaimProgramFolder(std::unique_ptr<SingleInstanceLock> lock) {
    // Takes ownership: on a refusal the passed lock object is destroyed on return, and null tells
    // the caller to stop.
    switch (lock->Outcome()) {
    case SingleInstanceLock::State::Acquired:
        return lock;
    case SingleInstanceLock::State::HeldByAnother:
        ShowMessage(QStringLiteral("Purso 已在运行，不能同时打开两个。"));
        return nullptr;
    case SingleInstanceLock::State::Failed:
        ShowMessage(QStringLiteral("无法锁定数据文件夹：") + lock->Failure());
        return nullptr;
    }
    return nullptr;
}
