#include "platform/db/private_files.h"

#include "common/core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// The mode is set again after creation: open() only takes bits away through
// the umask, and a umask that took the owner's write bit would leave a file
// the program cannot write.
void CreatePrivateFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("无法创建文件“%1”：%2").arg(path, SystemReason()));
    const bool privateMode = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const QString reason = privateMode ? QString() : SystemReason();
    ::close(fd);
    if (!privateMode) {
        QFile::remove(path);
        throw EDatabaseError(QStringLiteral("无法设置文件“%1”的权限：%2").arg(path, reason));
    }
}

void CreatePrivateFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return;
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw EDatabaseError(QStringLiteral("无法创建目录“%1”").arg(parent));
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), S_IRWXU) != 0 || ::chmod(name.constData(), S_IRWXU) != 0)
        throw EDatabaseError(QStringLiteral("无法创建目录“%1”：%2").arg(path, SystemReason()));
}
