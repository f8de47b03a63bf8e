// "导出" onto a name that is already taken: the file there keeps what the
// rest of the system knows of it (its mode, its links, its other names); a
// name that is no regular file is refused; and temporary files an earlier
// export left behind (killed while writing) go at the next export there.
#include "tests/fixtures/export_driver.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat Status(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& content, mode_t mode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

class TestExportTargets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void existingFileStaysWhatItWas_data();
    void existingFileStaysWhatItWas();
    void newFileFollowsTheUmask();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void removesTheLeftoversNoExportHolds();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
};

void TestExportTargets::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    folder_ = dir_->path();
}

void TestExportTargets::existingFileStaysWhatItWas_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("form"); // how the chosen name holds the file
    for (const QString& form :
         {QStringLiteral("own-only file"), QStringLiteral("link"), QStringLiteral("hard link")}) {
        QTest::addRow("xlsx, %s", qPrintable(form)) << ExportDriver::kXlsx << form;
        QTest::addRow("csv, %s", qPrintable(form)) << ExportDriver::kCsvUtf8 << form;
    }
}

// The old content is replaced whole; the file keeps its mode and inode's
// names: a link still links, the other name of a hard link shows the export.
void TestExportTargets::existingFileStaysWhatItWas() {
    QFETCH(QString, filter);
    QFETCH(QString, form);
    const QString file = folder_ + QStringLiteral("/账本.dat");
    Write(file, QByteArray(100'000, 'o'), 0600);
    QString chosen = file;
    if (form == QStringLiteral("link")) {
        chosen = folder_ + QStringLiteral("/链接");
        QVERIFY(QFile::link(file, chosen));
    } else if (form == QStringLiteral("hard link")) {
        chosen = folder_ + QStringLiteral("/另一个名字");
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(chosen).constData()),
                 0);
    }
    const ino_t inode = Status(file).st_ino;
    ExportDriver driver;
    driver.StoreMany(3);
    driver.OpenQueryPage();
    driver.Export(chosen, filter);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{QStringLiteral("已导出 3 条记录到 ") + QDir::toNativeSeparators(chosen)});
    const QByteArray written = Content(file);
    QVERIFY(written.startsWith(filter == ExportDriver::kXlsx ? "PK\x03\x04" : "\xEF\xBB\xBF"));
    QVERIFY(!written.contains("ooo"));
    QCOMPARE(Content(chosen), written);
    QCOMPARE(int(Status(file).st_mode & 07777), 0600);
    if (form == QStringLiteral("link")) QVERIFY(S_ISLNK(Status(chosen).st_mode));
    if (form == QStringLiteral("hard link")) {
        QCOMPARE(Status(file).st_ino, inode);
        QCOMPARE(Status(chosen).st_ino, inode);
    }
    QCOMPARE(FilesIn(folder_).size(), form == QStringLiteral("own-only file") ? 1 : 2);
}

void TestExportTargets::newFileFollowsTheUmask() {
    const mode_t before = ::umask(027);
    ExportDriver driver;
    driver.StoreMany(3);
    driver.OpenQueryPage();
    const QString path = folder_ + QStringLiteral("/新.csv");
    driver.Export(path, ExportDriver::kCsvUtf8);
    ::umask(before);
    QCOMPARE(int(Status(path).st_mode & 07777), 0640);
}

void TestExportTargets::refusesWhatIsNoRegularFile_data() {
    QTest::addColumn<QString>("target"); // relative to the folder unless absolute
    QTest::newRow("a character device") << QStringLiteral("/dev/null");
    QTest::newRow("a pipe") << QStringLiteral("pipe");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a link to a pipe") << QStringLiteral("link");
}

void TestExportTargets::refusesWhatIsNoRegularFile() {
    QFETCH(QString, target);
    QVERIFY(::mkfifo(QFile::encodeName(folder_ + QStringLiteral("/pipe")).constData(), 0600) == 0);
    QVERIFY(QDir(folder_).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(folder_ + QStringLiteral("/pipe"), folder_ + QStringLiteral("/link")));
    const QString path = target.startsWith(u'/') ? target : folder_ + u'/' + target;
    const QStringList before = FilesIn(folder_);
    const mode_t kind = Status(QFileInfo(path).canonicalFilePath()).st_mode & S_IFMT;
    ExportDriver driver;
    driver.StoreMany(3);
    driver.OpenQueryPage();
    driver.Export(path, ExportDriver::kXlsx);
    QCOMPARE(driver.dialogs.shown.size(), 1);
    QCOMPARE(driver.dialogs.shown.front().kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(driver.dialogs.shown.front().text,
             QStringLiteral("不能写入“%1”：不是普通文件.").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(Status(QFileInfo(path).canonicalFilePath()).st_mode & S_IFMT, kind);
    QCOMPARE(FilesIn(folder_), before);
}

// One leftover of a killed export, one of an export still writing (its lock
// held here), and a file of the user's that only looks like one.
void TestExportTargets::removesTheLeftoversNoExportHolds() {
    const QString leftover = folder_ + QStringLiteral("/.收支明细.xlsx.0badc0de.part");
    const QString busy = folder_ + QStringLiteral("/.其他.csv.12345678.part");
    const QString users = folder_ + QStringLiteral("/.笔记.part");
    for (const QString& path : {leftover, busy, users})
        Write(path, "half", 0600);
    const int held = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    ExportDriver driver;
    driver.StoreMany(3);
    driver.OpenQueryPage();
    driver.Export(folder_ + QStringLiteral("/新.xlsx"), ExportDriver::kXlsx);
    ::close(held);
    QStringList left = FilesIn(folder_);
    left.sort();
    QStringList kept{QStringLiteral(".其他.csv.12345678.part"), QStringLiteral(".笔记.part"),
                     QStringLiteral("新.xlsx")};
    kept.sort();
    QCOMPARE(left, kept);
}

QTEST_MAIN(TestExportTargets)
#include "test_export_targets.moc"
