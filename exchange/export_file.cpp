#include "exchange/export_file.h"

#include "common/core/errors.h"
#include "exchange/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kBufferBytes = 1 << 20;

QString Cause(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入这个文件夹的权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// ".NAME.XXXXXXXX.part", as the temporary names below are made.
bool IsPartName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\..+\.[0-9a-f]{8}\.part$)"));
    return pattern.match(name).hasMatch();
}

// Removes the temporary files of ours that no export holds any more: a
// writer locks its file for as long as it lives.
void RemoveLeftoverParts(const QString& folder) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsPartName(name)) continue;
        const QByteArray path = Native(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            qCInfo(purso::lcExchange).noquote() << "removing the leftover" << dir.filePath(name);
            ::unlink(path.constData());
        }
        ::close(fd);
    }
}

// The process's umask, read without setting it (which another thread would see).
mode_t CurrentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(mask);
            }
    return 022;
}

[[noreturn]] void NotARegularFile(const QString& target) {
    throw Exception(
        QStringLiteral("不能写入“%1”：不是普通文件").arg(QDir::toNativeSeparators(target)));
}
} // namespace

QString ExportFailure(const QString& cause, const QString& path) {
    return QStringLiteral("导出失败：") + cause + QStringLiteral("，无法写入 ") +
           QDir::toNativeSeparators(path);
}

// The temporary name is hidden and unique, so that it meets no file of the user's.
ExportFile::ExportFile(const QString& target) : target_(target), path_(target) {
    checkTarget();
    const QFileInfo info(path_);
    RemoveLeftoverParts(info.absolutePath());
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = info.dir().filePath(
            QStringLiteral(".%1.%2.part")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd_ = ::open(Native(temp_).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt == 16)) Fail(errno);
    }
    ::flock(fd_, LOCK_EX);
    lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); // shares the lock, outlives a hand-over
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ExportFile::~ExportFile() {
    closeFile();
    if (!committed_) ::unlink(Native(temp_).constData());
    if (lock_ >= 0) ::close(lock_);
}

// A link is followed to the file it names, so that the link stays; anything
// but a regular file there is refused before a byte is written.
void ExportFile::checkTarget() {
    const QFileInfo info(target_);
    if (info.isSymLink() && info.exists()) path_ = info.canonicalFilePath();
    struct stat status {};
    if (::stat(Native(path_).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        NotARegularFile(target_);
}

qint64 ExportFile::writeData(const char* data, qint64 size) {
    if (error_) return -1;
    if (buffer_.capacity() < kBufferBytes) buffer_.reserve(kBufferBytes);
    buffer_.append(data, std::size_t(size));
    if (buffer_.size() >= kBufferBytes) flushBuffer();
    return error_ ? -1 : size;
}

void ExportFile::flushBuffer() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0 && !error_) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        data += written;
        left -= std::size_t(written);
    }
    buffer_.clear();
}

void ExportFile::closeFile() {
    if (fd_ < 0) return;
    if (!error_) flushBuffer();
    if (::close(fd_) != 0 && !error_) error_ = errno;
    fd_ = -1;
    QIODevice::close();
}

void ExportFile::HandOver() {
    closeFile();
    if (error_) Fail(error_);
}

// No fsync: the rename already keeps a crash of the program from leaving a
// half file, and an export can be made again after a power cut.
void ExportFile::Commit() {
    closeFile();
    if (error_) Fail(error_);
    takeOverTarget();
    committed_ = true;
}

// The complete file takes the target's place: by a rename that gives it the
// old file's mode and owner, or, for a file of several names, written into
// the old file itself.
void ExportFile::takeOverTarget() {
    const QByteArray temp = Native(temp_);
    const QByteArray path = Native(path_);
    struct stat old {};
    const bool exists = ::lstat(path.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) NotARegularFile(target_);
    if (exists && S_ISREG(old.st_mode) && old.st_nlink > 1) {
        writeInPlace();
        ::unlink(temp.constData());
        return;
    }
    if (exists && S_ISREG(old.st_mode)) {
        if (::chown(temp.constData(), old.st_uid, old.st_gid) != 0)
            qCDebug(purso::lcExchange) << "the export keeps its own owner:" << std::strerror(errno);
        ::chmod(temp.constData(), old.st_mode & 07777);
    } else {
        ::chmod(temp.constData(), 0666 & ~CurrentUmask());
    }
    if (std::rename(temp.constData(), path.constData()) != 0) Fail(errno);
}

void ExportFile::writeInPlace() {
    QFile from(temp_);
    const int to = ::open(Native(path_).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (to < 0 || !from.open(QIODevice::ReadOnly)) Fail(to < 0 ? errno : EIO);
    qint64 size = 0;
    for (;;) {
        const QByteArray chunk = from.read(qint64(kBufferBytes));
        if (chunk.isEmpty()) break;
        for (qsizetype done = 0; done < chunk.size();) {
            const ssize_t written =
                ::write(to, chunk.constData() + done, std::size_t(chunk.size() - done));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) {
                const int error = errno;
                ::close(to);
                Fail(error);
            }
            done += written;
        }
        size += chunk.size();
    }
    const bool ended = ::ftruncate(to, off_t(size)) == 0;
    const int error = errno;
    if (::close(to) != 0 || !ended) Fail(ended ? errno : error);
}

void ExportFile::Fail(int error) const {
    qCWarning(purso::lcExchange).noquote()
        << "writing" << target_ << "failed:" << QString::fromLocal8Bit(std::strerror(error));
    throw Exception(ExportFailure(Cause(error), target_));
}
