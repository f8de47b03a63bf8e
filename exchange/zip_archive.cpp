#include "exchange/zip_archive.h"

#include "common/core/errors.h"

#include <zlib.h>

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kLongestComment = 0xffff;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

[[noreturn]] void Fail(const QString& reason) {
    throw EConvertError(reason);
}

// Little-endian fields at an offset, checked against the archive's end.
class Fields {
public:
    explicit Fields(const QByteArray& bytes) : bytes_(bytes) {}
    quint32 U32(qsizetype at) const { return quint32(U16(at)) | quint32(U16(at + 2)) << 16; }
    quint16 U16(qsizetype at) const {
        Need(at, 2);
        return quint16(quint8(bytes_[at]) | quint8(bytes_[at + 1]) << 8);
    }
    void Need(qsizetype at, qsizetype size) const {
        if (at < 0 || size < 0 || at > bytes_.size() - size)
            Fail(QStringLiteral("不是完整的 XLSX 文件"));
    }

private:
    const QByteArray& bytes_;
};

qsizetype FindEndRecord(const QByteArray& bytes) {
    const qsizetype last = bytes.size() - kEndRecordSize;
    const qsizetype first = std::max<qsizetype>(0, last - kLongestComment);
    const Fields fields(bytes);
    for (qsizetype at = last; at >= first; --at)
        if (fields.U32(at) == kEndOfDirectory) return at;
    Fail(QStringLiteral("不是完整的 XLSX 文件"));
}

QByteArray Inflate(const char* data, quint32 compressedSize, quint32 size) {
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) Fail(QStringLiteral("无法解压"));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = compressedSize;
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = size;
    const int result = inflate(&stream, Z_FINISH);
    const bool complete = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!complete) return {};
    return out;
}

} // namespace

ZipArchive::ZipArchive(QByteArray bytes) : bytes_(std::move(bytes)) {
    const Fields fields(bytes_);
    const qsizetype end = FindEndRecord(bytes_);
    const quint16 count = fields.U16(end + 10);
    qsizetype at = fields.U32(end + 16);
    for (quint16 i = 0; i < count; ++i) {
        if (fields.U32(at) != kDirectoryEntry) Fail(QStringLiteral("压缩目录已损坏"));
        Member member;
        member.Method = fields.U16(at + 10);
        member.Crc = fields.U32(at + 16);
        member.CompressedSize = fields.U32(at + 20);
        member.Size = fields.U32(at + 24);
        const quint16 nameSize = fields.U16(at + 28);
        const qsizetype extra = fields.U16(at + 30) + fields.U16(at + 32);
        member.LocalHeader = fields.U32(at + 42);
        fields.Need(at + 46, nameSize);
        members_.insert(QString::fromUtf8(bytes_.constData() + at + 46, nameSize), member);
        at += 46 + nameSize + extra;
    }
}

QByteArray ZipArchive::Read(const QString& name) const {
    const auto found = members_.constFind(name);
    if (found == members_.cend()) Fail(QStringLiteral("缺少“%1”").arg(name));
    const Member& member = *found;
    const Fields fields(bytes_);
    const qsizetype local = member.LocalHeader;
    if (fields.U32(local) != kLocalHeader) Fail(QStringLiteral("“%1”已损坏").arg(name));
    const qsizetype data = local + 30 + fields.U16(local + 26) + fields.U16(local + 28);
    fields.Need(data, member.CompressedSize);
    const char* start = bytes_.constData() + data;
    QByteArray content;
    if (member.Method == kStored && member.CompressedSize == member.Size)
        content = QByteArray(start, member.Size);
    else if (member.Method == kDeflated)
        content = Inflate(start, member.CompressedSize, member.Size);
    else
        Fail(QStringLiteral("“%1”的压缩方式无法读取").arg(name));
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size()));
    if (content.size() != qsizetype(member.Size) || crc != member.Crc)
        Fail(QStringLiteral("“%1”已损坏").arg(name));
    return content;
}
