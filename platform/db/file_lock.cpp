/*
 * Opens lock files, locks folders with flock, and clears folders left by processes that have
 * ended. Whether a writer still runs is judged from its process number together with its start
 * time read from /proc, because numbers are reused.
 */
#include "platform/db/file_lock.h"

#include "common/core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenLockFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    if (known && S_ISREG(info.st_mode)) return fd;
    // Saved because close may change errno, which the caller reads. EINVAL stands for something
    // other than a regular file.
    const int error = known ? EINVAL : errno;
    ::close(fd);
    errno = error;
    return -1;
}

FolderLock::FolderLock(const QString& folder)
    : fd_(::open(QFile::encodeName(folder).constData(),
                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    const auto fail = [&folder] {
        throw EDatabaseError(QStringLiteral("无法锁定目录“%1”：%2")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    };
    if (fd_ < 0) fail();
    int result;
    // A signal can interrupt the wait for the lock, so EINTR starts it again.
    do {
        result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    // The destructor does not run when a constructor throws, so the descriptor is closed here,
    // with errno kept for the message.
    if (result != 0) {
        const int error = errno;
        ::close(fd_);
        errno = error;
        fail();
    }
}

FolderLock::~FolderLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

namespace {

QByteArray ProcText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// When the process started, from its start in clock ticks after the boot
// (the 22nd field of /proc/PID/stat, counted after the command's closing
// parenthesis, which may itself hold spaces) and the boot's time; invalid
// when unknown.
QDateTime ProcessStart(qint64 pid) {
    const QByteArray stat = ProcText(QStringLiteral("/proc/%1/stat").arg(pid));
    // For "12 (a b) S 1" the list starts at "S", field 3, so field 22 is at index 19. An
    // unreadable file gives too few fields and an invalid time.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartField = 22 - 3; // fields 1 and 2 come before the parenthesis' end
    if (fields.size() <= kStartField) return {};
    qint64 boot = 0;
    for (const QByteArray& line : ProcText(QStringLiteral("/proc/stat")).split('\n'))
        if (line.startsWith("btime ")) boot = line.mid(6).trimmed().toLongLong();
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (boot == 0 || ticks <= 0) return {};
    // Multiplying before dividing keeps the milliseconds: boot at 1000 s plus 2500 ticks at 100 a
    // second is 1025000 ms.
    return QDateTime::fromMSecsSinceEpoch(boot * 1000 +
                                          fields[kStartField].toLongLong() * 1000 / ticks);
}

} // namespace

bool WriterStillRuns(qint64 pid, const QDateTime& written) {
    // Signal 0 sends nothing and tests whether the process exists; EPERM means it does, under
    // another user. Zero and negative numbers address process groups, so they are turned away
    // first.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
    // A process that started after the file was written merely has the same number. An unknown
    // start counts as running, so the file is kept.
    const QDateTime started = ProcessStart(pid);
    // The boot time is whole seconds: a second's slack either way.
    return !started.isValid() || started <= written.addSecs(1);
}

void RemoveFoldersOfEndedWriters(const QString& parent, const QString& prefix) {
    const QFileInfoList folders =
        QDir(parent).entryInfoList({prefix + u'*'}, QDir::Dirs | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        // With prefix "tmp-", the name "tmp-412-x" gives writer 412.
        const qint64 writer = folder.fileName().mid(prefix.size()).section(u'-', 0, 0).toLongLong();
        if (!WriterStillRuns(writer, folder.lastModified()))
            QDir(folder.filePath()).removeRecursively();
    }
}
