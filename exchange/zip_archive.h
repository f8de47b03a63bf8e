#pragma once
// Reads the members of a zip archive held in memory (an .xlsx workbook is
// one). Stored and deflated members are read and their checksums checked;
// anything else (zip64, encryption, other methods) is refused.
//
// A member is inflated as it is read, never whole, and within bounds: a
// member may grow to at most Ratio times its compressed size (a small one to
// 1 MiB whatever its ratio) and to Member bytes, and all members read from
// one archive together to Archive bytes. A workbook of a real statement stays
// far inside them; an archive made to inflate without end is refused early.
//
// The workbook writer (libxlsxwriter) links the system's minizip, and a Qt
// zip library that exports minizip's names again would take over the
// writer's calls in the same process; reading with zlib alone keeps the two
// apart.
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <memory>

struct ZipBounds {
    qint64 Ratio = 100;
    qint64 Member = 768LL * 1024 * 1024;
    qint64 Archive = 1024LL * 1024 * 1024;
};

class ZipArchive {
public:
    // Fails with EConvertError when bytes are no complete zip archive.
    explicit ZipArchive(QByteArray bytes, const ZipBounds& bounds = {});

    // The member's uncompressed bytes; EConvertError when missing or damaged.
    QByteArray Read(const QString& name);
    // The member as a stream, for parts too large to hold whole. A damaged
    // member or one past the bounds ends the stream early with Failure() set.
    std::unique_ptr<QIODevice> Open(const QString& name);
    // Why the stream from Open ended early; empty when it ended as it should.
    static QString Failure(const QIODevice& member);

private:
    struct Member {
        quint16 Method = 0;
        quint32 Crc = 0;
        quint32 CompressedSize = 0;
        quint32 Size = 0;
        quint32 LocalHeader = 0;
    };
    QByteArray bytes_;
    QHash<QString, Member> members_;
    ZipBounds bounds_;
    qint64 inflated_ = 0; // by every member read so far
};
