#include "app/single_instance.h"

#include "platform/widgets/dialogs.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString InstanceLockPath(const QString& programDir) {
    return programDir + QStringLiteral("Data/.purso.lock");
}

SingleInstanceLock::SingleInstanceLock(const QString& programDir) {
    const QByteArray path = InstanceLockPath(programDir).toLocal8Bit();
    // Close-on-exec, so that no child process carries the lock on after we end.
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // No data folder, or one we cannot write: there is nothing another
        // Purso could be writing either, and the connection reports the cause.
        acquired_ = true;
        return;
    }
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    acquired_ = result == 0 || errno != EWOULDBLOCK;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<SingleInstanceLock> ClaimProgramFolder(const QString& programDir) {
    auto lock = std::make_unique<SingleInstanceLock>(programDir);
    if (lock->Acquired()) return lock;
    ShowMessage(QStringLiteral("Purso 已在运行，不能同时打开两个。"));
    return nullptr;
}
