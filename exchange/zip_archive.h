#pragma once
// Reads the members of a zip archive held in memory (an .xlsx workbook is
// one). Stored and deflated members are read and their checksums checked;
// anything else (zip64, encryption, other methods) is refused.
//
// The workbook writer (libxlsxwriter) links the system's minizip, and a Qt
// zip library that exports minizip's names again would take over the
// writer's calls in the same process; reading with zlib alone keeps the two
// apart.
#include <QByteArray>
#include <QHash>
#include <QString>

class ZipArchive {
public:
    // Fails with EConvertError when bytes are no complete zip archive.
    explicit ZipArchive(QByteArray bytes);

    bool Contains(const QString& name) const { return members_.contains(name); }
    // The member's uncompressed bytes; EConvertError when missing or damaged.
    QByteArray Read(const QString& name) const;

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
};
