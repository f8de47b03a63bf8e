/*
 * Finds the directory at the end of an in-memory zip archive, indexes its entries by name, and
 * hands out each member as a sequential stream that inflates or copies straight from the held
 * bytes. Open locates a member's data and wraps it in a MemberStream; Read drains such a stream
 * into one array. The streams add what they produce to a running total in the archive, so its
 * bound spans them all. Both the bytes and that total are borrowed, so a ZipArchive must outlive
 * its streams.
 */
#include "exchange/zip_archive.h"

#include "common/core/errors.h"

#include <cstring>
#include <zlib.h>

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kLongestComment = 0xffff;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// Small parts compress by more than any ratio says; they may always reach this.
constexpr qint64 kRatioFreeBytes = qint64{1024} * 1024;
constexpr qint64 kMiB = qint64{1024} * 1024;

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
        // The bytes 34 12 (hex) read as 0x1234. Without the quint8 casts a byte of 0x80 or more
        // could be sign-extended and spoil the upper half.
        return quint16(quint8(bytes_[at]) | quint8(bytes_[at + 1]) << 8);
    }
    void Need(qsizetype at, qsizetype size) const {
        // The size is subtracted from the end instead of added to the offset, so a huge offset
        // cannot overflow the sum and pass.
        if (at < 0 || size < 0 || at > bytes_.size() - size)
            Fail(QStringLiteral("不是完整的 XLSX 文件"));
    }

private:
    const QByteArray& bytes_;
};

// Searches backwards because a comment of up to 65535 bytes may follow the record. Input shorter
// than 22 bytes makes last negative, so the loop is skipped and the call fails.
qsizetype FindEndRecord(const QByteArray& bytes) {
    const qsizetype last = bytes.size() - kEndRecordSize;
    const qsizetype first = std::max<qsizetype>(0, last - kLongestComment);
    const Fields fields(bytes);
    for (qsizetype at = last; at >= first; --at)
        if (fields.U32(at) == kEndOfDirectory) return at;
    Fail(QStringLiteral("不是完整的 XLSX 文件"));
}

// One member's bytes as they inflate, counted against the member's and the
// archive's bounds and checked against its size and checksum at the end.
class MemberStream final : public QIODevice {
public:
    struct Source {
        QString Name;
        const char* Data;
        quint32 CompressedSize;
        quint32 Size;
        quint32 Crc;
        bool Deflated;
    };

    // With a ratio of 100, 2,000 compressed bytes would allow 200,000, which is raised to 1 MiB;
    // 50,000 allow 5,000,000; bounds.Member caps the result. The negative window size tells zlib
    // to expect raw deflate data without its own header. A declared size past the limit is refused
    // here, before anything is inflated.
    MemberStream(const Source& source, const ZipBounds& bounds, qint64& archiveTotal)
        : source_(source), bounds_(bounds), archiveTotal_(archiveTotal),
          limit_(std::min(bounds.Member, std::max(kRatioFreeBytes,
                                                  bounds.Ratio * qint64(source.CompressedSize)))) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.Data));
        stream_.avail_in = source.CompressedSize;
        if (source.Deflated && inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
            failure_ = QStringLiteral("无法解压");
        inflating_ = source.Deflated && failure_.isEmpty();
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (qint64(source.Size) > limit_) Refuse();
    }
    ~MemberStream() override {
        if (inflating_) inflateEnd(&stream_);
    }
    // A copy would share zlib's internal state, and both destructors would release it.
    MemberStream(const MemberStream&) = delete;
    MemberStream& operator=(const MemberStream&) = delete;

    bool isSequential() const override { return true; }
    const QString& Failure() const { return failure_; }

protected:
    // Returns 0 after a proper end and -1 after a failure. The request is capped at 1 GiB so that
    // it fits zlib's uInt counters. Output is counted before it is handed on, so a chunk that
    // crosses a bound is withheld. Size and checksum can be compared only on the read that reaches
    // the end, so earlier chunks reach the caller unverified.
    qint64 readData(char* data, qint64 maxSize) override {
        if (!failure_.isEmpty() || ended_) return failure_.isEmpty() ? 0 : -1;
        const qint64 wanted = std::min<qint64>(maxSize, 1 << 30);
        const qint64 got = source_.Deflated ? Inflate(data, wanted) : Copy(data, wanted);
        if (got < 0) return -1;
        total_ += got;
        archiveTotal_ += got;
        if (total_ > limit_ || archiveTotal_ > bounds_.Archive) {
            Refuse();
            return -1;
        }
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data), uInt(got));
        if (ended_ && (total_ != qint64(source_.Size) || crc_ != source_.Crc)) return Damaged();
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 Inflate(char* data, qint64 wanted) {
        stream_.next_out = reinterpret_cast<Bytef*>(data);
        stream_.avail_out = uInt(wanted);
        const int result = inflate(&stream_, Z_NO_FLUSH);
        // Input used up while the output buffer still has room means the deflate data stops before
        // its end marker, so a truncated member counts as damaged.
        if (result == Z_STREAM_END)
            ended_ = true;
        else if (result != Z_OK || (stream_.avail_in == 0 && stream_.avail_out != 0))
            return Damaged();
        return wanted - stream_.avail_out;
    }
    // Uses total_ as the read position, so readData must add each result before the next call. An
    // empty member ends on its first read with 0 bytes.
    qint64 Copy(char* data, qint64 wanted) {
        const qint64 left = qint64(source_.Size) - total_;
        const qint64 got = std::min(wanted, left);
        std::memcpy(data, source_.Data + total_, std::size_t(got));
        ended_ = got == left;
        return got;
    }
    qint64 Damaged() {
        failure_ = QStringLiteral("“%1”已损坏").arg(source_.Name);
        return -1;
    }
    // Names the bound that was crossed, the archive's first. The ratio text also holds when the 1
    // MiB floor set the limit, since the floor applies only where it is at least the ratio's
    // allowance.
    void Refuse() {
        if (archiveTotal_ > bounds_.Archive)
            failure_ = QStringLiteral("解压后超过 %1 MB，不像是账单").arg(bounds_.Archive / kMiB);
        else if (limit_ == bounds_.Member)
            failure_ = QStringLiteral("“%1”解压后超过 %2 MB，不像是账单")
                           .arg(source_.Name)
                           .arg(bounds_.Member / kMiB);
        else
            failure_ = QStringLiteral("“%1”解压后超过压缩数据的 %2 倍，不像是账单")
                           .arg(source_.Name)
                           .arg(bounds_.Ratio);
    }

    Source source_;
    ZipBounds bounds_;
    qint64& archiveTotal_;
    qint64 limit_;
    // Zeroed so that inflateInit2 finds null allocator fields and uses zlib's defaults.
    z_stream stream_{};
    bool inflating_ = false;
    bool ended_ = false;
    qint64 total_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
    QString failure_;
};

} // namespace

ZipArchive::ZipArchive(QByteArray bytes, const ZipBounds& bounds)
    : bytes_(std::move(bytes)), bounds_(bounds) {
    // Reads bytes_, since the parameter has already been moved from.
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
        // If a name occurs twice, the later entry replaces the earlier one.
        members_.insert(QString::fromUtf8(bytes_.constData() + at + 46, nameSize), member);
        at += 46 + nameSize + extra;
    }
}

std::unique_ptr<QIODevice> ZipArchive::Open(const QString& name) {
    const auto found = members_.constFind(name);
    if (found == members_.cend()) Fail(QStringLiteral("缺少“%1”").arg(name));
    const Member& member = *found;
    const Fields fields(bytes_);
    const qsizetype local = member.LocalHeader;
    if (fields.U32(local) != kLocalHeader) Fail(QStringLiteral("“%1”已损坏").arg(name));
    // The name and extra lengths are read again from the local header, because its extra field may
    // differ from the directory's. A header at 0 with an 11-byte name and no extra field puts the
    // data at 41.
    const qsizetype data = local + 30 + fields.U16(local + 26) + fields.U16(local + 28);
    fields.Need(data, member.CompressedSize);
    // Copy reads Size bytes while only CompressedSize was checked against the archive's end, so a
    // stored member must have both equal; otherwise it is refused below.
    const bool stored = member.Method == kStored && member.CompressedSize == member.Size;
    if (!stored && member.Method != kDeflated)
        Fail(QStringLiteral("“%1”的压缩方式无法读取").arg(name));
    return std::make_unique<MemberStream>(MemberStream::Source{name, bytes_.constData() + data,
                                                               member.CompressedSize, member.Size,
                                                               member.Crc, !stored},
                                          bounds_, inflated_);
}

QString ZipArchive::Failure(const QIODevice& member) {
    // The cast is unchecked: pass only a device that came from Open.
    return static_cast<const MemberStream&>(member).Failure();
}

QByteArray ZipArchive::Read(const QString& name) {
    const std::unique_ptr<QIODevice> member = Open(name);
    QByteArray content;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = member->read(chunk, sizeof chunk);
        if (got <= 0) break;
        content.append(chunk, got);
    }
    // The loop stops alike at the end and on an error; only the failure text tells them apart, and
    // partial content is then dropped.
    if (const QString failure = Failure(*member); !failure.isEmpty()) Fail(failure);
    return content;
}
