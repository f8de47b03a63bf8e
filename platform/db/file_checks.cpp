/*
 * Reads the first 100 bytes of a file with plain file calls and compares them with what an SQLite
 * header should hold. CheckDatabaseFile runs from the broadest test to the narrowest, and each
 * refusal throws with the file's kind and path.
 */
#include "platform/db/file_checks.h"

#include "common/core/errors.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kHeaderSize = 100;

std::uint32_t BigEndian(const QByteArray& header, int offset, int bytes) {
    std::uint32_t value = 0;
    // The unsigned cast keeps bytes above 0x7F from extending their sign. Bytes 0x10 0x00 give
    // 4096.
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | static_cast<unsigned char>(header[offset + i]);
    return value;
}

[[noreturn]] void Refuse(const ExpectedFile& expected, const QString& path, const QString& what) {
    throw EDatabaseError(QStringLiteral("%1“%2”%3").arg(expected.Kind, path, what));
}

QByteArray ReadHeader(const QString& path, const ExpectedFile& expected) {
    const QFileInfo info(path);
    if (!info.exists()) Refuse(expected, path, QStringLiteral("不存在"));
    if (!info.isFile()) Refuse(expected, path, QStringLiteral("不是文件"));
    if (info.size() == 0) Refuse(expected, path, QStringLiteral("是空文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Refuse(expected, path, QStringLiteral("无法读取：%1").arg(file.errorString()));
    // May return fewer than 100 bytes for a short file; the caller tests the length before it
    // reads any offset.
    return file.read(kHeaderSize);
}

// Bytes the header says the file holds; 0 when the header's count is stale.
qint64 DeclaredSize(const QByteArray& header) {
    std::uint32_t pageSize = BigEndian(header, 16, 2);
    // A page of 65536 bytes does not fit the two-byte field, so the format stores it as 1.
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t pageCount = BigEndian(header, 28, 4);
    // The page count is current only while the change counter at 24 equals the copy at 92, noted
    // when the count was written.
    const bool countValid = BigEndian(header, 24, 4) == BigEndian(header, 92, 4);
    // Widened before multiplying, as large files pass 32 bits. 4096 times 10 pages gives 40960.
    return countValid ? qint64(pageSize) * pageCount : 0;
}

} // namespace

void CheckDatabaseFile(const QString& path, const ExpectedFile& expected) {
    const QByteArray header = ReadHeader(path, expected);
    // The explicit length 16 takes in the closing zero byte, which is part of the signature.
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < kHeaderSize || !header.startsWith(magic))
        Refuse(expected, path, QStringLiteral("不是数据库文件"));
    if (static_cast<std::int32_t>(BigEndian(header, 68, 4)) != expected.ApplicationId)
        Refuse(expected, path, QStringLiteral("不是本程序的文件"));
    const auto version = static_cast<std::int32_t>(BigEndian(header, 60, 4));
    if (version > expected.UserVersion)
        Refuse(expected, path,
               QStringLiteral("由更新版本的程序创建（版本 %1），本程序只能打开版本 %2")
                   .arg(version)
                   .arg(expected.UserVersion));
    // Zero is what SQLite leaves in a file whose user_version was never set. Older versions from 1
    // up pass.
    if (version < 1) Refuse(expected, path, QStringLiteral("版本信息无效"));
    const qint64 declared = DeclaredSize(header);
    const qint64 actual = QFileInfo(path).size();
    // A write killed as it grew the file leaves the header ahead of the pages
    // and its rollback journal beside it, which the engine plays back first,
    // the file's own size with it.
    const bool journalBeside = QFileInfo(path + QStringLiteral("-journal")).size() > 0;
    // A stale count gives declared 0 and so passes, as does a file longer than declared.
    if (actual < declared && !journalBeside)
        Refuse(expected, path,
               QStringLiteral("不完整（长度 %1 字节，应为 %2 字节）").arg(actual).arg(declared));
}
