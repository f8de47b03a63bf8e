#pragma once
// A file written under a temporary name beside its target and renamed over
// it only when complete, so that a crash, a cancel or a full disk never
// leaves half a file under the chosen name. The temporary file is removed
// unless committed. Writes are buffered; the first failed one is kept and
// reported, with the system's cause, by Commit().
//
// The target stays what it was to the rest of the system: an existing file
// keeps its mode (and owner, where the system allows), a link's file is
// written in place of the link, and a file with other hard links is written
// over in place so that every name keeps showing it. A target that is no
// regular file (a folder, a device, a pipe) is refused. The temporary file
// is the owner's alone while written, and locked: temporary files of ours
// that no writer holds any more (a killed export) are removed from the
// folder at the next export there.
#include <QIODevice>
#include <QString>
#include <string>

class ExportFile final : public QIODevice {
    Q_OBJECT
public:
    // Creates the temporary file (open for writing); throws "导出失败：…" when
    // the folder cannot take it, "不能写入“PATH”：不是普通文件" for a target
    // that is no regular file.
    explicit ExportFile(const QString& target);
    ~ExportFile() override;

    const QString& Target() const { return target_; }
    const QString& TempPath() const { return temp_; }

    // Closes the temporary file, for a writer that opens the path itself.
    void HandOver();
    // Flushes, closes and renames over the target; throws on a write error.
    void Commit();
    // The "导出失败：" error for a system error number while writing the target.
    [[noreturn]] void Fail(int error) const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void flushBuffer();
    void closeFile();
    void checkTarget();
    void takeOverTarget();
    void writeInPlace();

    QString target_;
    QString path_; // the file written: the target, or the file a link target names
    QString temp_;
    int fd_ = -1;
    int lock_ = -1; // holds the temporary file's lock until it is renamed or removed
    int error_ = 0; // the first failed write's errno
    bool committed_ = false;
    std::string buffer_;
};

// "导出失败：" and the cause, in the words of the error box.
QString ExportFailure(const QString& cause, const QString& path);
