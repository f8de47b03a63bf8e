#include "exchange/export_file.h"

#include "common/core/errors.h"
#include "exchange/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
} // namespace

QString ExportFailure(const QString& cause, const QString& path) {
    return QStringLiteral("导出失败：") + cause + QStringLiteral("，无法写入 ") +
           QDir::toNativeSeparators(path);
}

// The temporary name is hidden and unique, so that it meets no file of the user's.
ExportFile::ExportFile(const QString& target) : target_(target) {
    const QFileInfo info(target);
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = info.dir().filePath(
            QStringLiteral(".%1.%2.part")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd_ = ::open(Native(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 16)) Fail(errno);
    }
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ExportFile::~ExportFile() {
    closeFile();
    if (!committed_) ::unlink(Native(temp_).constData());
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
    if (std::rename(Native(temp_).constData(), Native(target_).constData()) != 0) Fail(errno);
    committed_ = true;
}

void ExportFile::Fail(int error) const {
    qCWarning(purso::lcExchange).noquote()
        << "writing" << target_ << "failed:" << QString::fromLocal8Bit(std::strerror(error));
    throw Exception(ExportFailure(Cause(error), target_));
}
