// When an export cannot or should not happen: an empty listing, a cancelled
// save dialog, "取消" in the progress window, a folder that cannot be written
// and a full disk (a small tmpfs); and "打印" without a printer. Nothing is
// ever left under the chosen name or a temporary one.
#include "platform/printing/quickrep.h"
#include "platform/printing/report_preview.h"
#include "tests/fixtures/export_driver.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both print paths, the query page and the preview, are compared with this one text, so they have
// to word the notice identically.
const QString kNoPrinter =
    QStringLiteral("没有找到打印机。可以用“导出”或预览窗口的“导出PDF”保存为 PDF 文件。");

// Fills the table for four tests, each of which then runs once per row. The two CSV rows share a
// file name, so only the filter tells them apart.
void AddFileTypes() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << ExportDriver::kXlsx << QStringLiteral("收支明细.xlsx");
    QTest::newRow("csv utf-8") << ExportDriver::kCsvUtf8 << QStringLiteral("收支明细.csv");
    QTest::newRow("csv gb18030") << ExportDriver::kCsvGb18030 << QStringLiteral("收支明细.csv");
    QTest::newRow("pdf") << ExportDriver::kPdf << QStringLiteral("收支明细.pdf");
}

// True only for a program that started, ended by itself within 30 seconds and returned 0. The exit
// status is checked before the code because the code means nothing after a crash.
bool Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A tmpfs mounted over a folder for the length of a test (root only).
class Mount {
public:
    // For an ordinary user the `&&` stops before mount is even started. A failed mount raises
    // nothing, so callers must ask Mounted() and skip the test.
    Mount(const QString& folder, const QString& options) : folder_(folder) {
        mounted_ =
            geteuid() == 0 && Run(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                   QStringLiteral("-o"), options, QStringLiteral("tmpfs"), folder});
    }
    // Runs when the test function returns, before cleanup(), so the folder is no longer a mount
    // point when the temporary directory is deleted.
    ~Mount() {
        if (mounted_) Run(QStringLiteral("umount"), {folder_});
    }
    bool Mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

// Tries to create a file instead of reading the mode bits, since root passes those checks whatever
// they say. The probe is removed at once so that it can't be counted as a leftover of the export.
bool CanCreateIn(const QString& folder) {
    QFile probe(folder + QStringLiteral("/probe"));
    const bool created = probe.open(QIODevice::WriteOnly);
    if (created) probe.remove();
    return created;
}

int VisibleWindows() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(),
                             [](const QWidget* window) { return window->isVisible(); }));
}

} // namespace

class TestExportFailures : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyListingSaysSoAndAsksNothing();
    void cancelledSaveDialogWritesNothing_data() { AddFileTypes(); }
    void cancelledSaveDialogWritesNothing();
    void cancelInProgressRemovesThePartialFile_data() { AddFileTypes(); }
    void cancelInProgressRemovesThePartialFile();
    void unwritableFolderShowsTheError_data() { AddFileTypes(); }
    void unwritableFolderShowsTheError();
    void fullDiskShowsTheErrorAndLeavesNoFile_data() { AddFileTypes(); }
    void fullDiskShowsTheErrorAndLeavesNoFile();
    void printWithoutAPrinterSaysSo();

private:
    // Held by pointer so that init() can make a fresh directory for every test and data row.
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
};

void TestExportFailures::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Tests change the mode of this subfolder or mount over it, leaving the temporary directory
    // around it untouched.
    folder_ = dir_->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder_));
}

void TestExportFailures::cleanup() {
    // The unwritable folder test leaves mode 0500 behind, under which an ordinary user could not
    // delete a file remaining in the folder.
    chmod(QFile::encodeName(folder_).constData(), 0700);
    dir_.reset();
}

void TestExportFailures::emptyListingSaysSoAndAsksNothing() {
    ExportDriver driver;
    driver.OpenQueryPage();
    driver.Click(driver.form->ExportButton);
    QCOMPARE(driver.dialogs.Texts(), QStringList{QStringLiteral("没有可导出的记录。")});
    QCOMPARE(driver.dialogs.shown.front().kind, ScriptedDialogs::Kind::Notice);
    QVERIFY(driver.dialogs.saveRequests.isEmpty());
}

void TestExportFailures::cancelledSaveDialogWritesNothing() {
    QFETCH(QString, filter);
    ExportDriver driver;
    driver.StoreMany(3);
    driver.OpenQueryPage();
    driver.Export(QString(), filter);
    // One request shows that the export got as far as asking for a name, so the empty folder below
    // is not just an export that never began.
    QCOMPARE(driver.dialogs.saveRequests.size(), 1);
    QVERIFY(driver.dialogs.shown.isEmpty());
    QVERIFY(FilesIn(folder_).isEmpty());
}

// "取消" pressed in the progress window while the rows are written.
void TestExportFailures::cancelInProgressRemovesThePartialFile() {
    QFETCH(QString, filter);
    QFETCH(QString, name);
    ExportDriver driver;
    // Enough rows to keep the export running while the 1 ms timer looks for the progress window.
    driver.StoreMany(30'000);
    driver.OpenQueryPage();
    QString label;
    QTimer cancel;
    cancel.setInterval(1);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = driver.form->findChild<QProgressDialog*>(QStringLiteral("ProgressWindow"));
        // Returning without stopping the timer means another look at the next tick. Waiting for a
        // value of at least 1 puts the click after the work has begun.
        if (!progress || !progress->isVisible() || progress->value() < 1) return;
        label = progress->labelText();
        for (QPushButton* button : progress->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("取消")) QTest::mouseClick(button, Qt::LeftButton);
        cancel.stop();
    });
    cancel.start();
    driver.Export(folder_ + u'/' + name, filter);
    // The label stays empty if the timer never caught the window, so this also proves that the
    // cancel step was reached.
    QCOMPARE(label, QStringLiteral("正在导出…"));
    QVERIFY2(driver.dialogs.shown.isEmpty(), qPrintable(driver.dialogs.Texts().join(u'|')));
    QVERIFY2(FilesIn(folder_).isEmpty(), qPrintable(FilesIn(folder_).join(u'|')));
}

void TestExportFailures::unwritableFolderShowsTheError() {
    QFETCH(QString, filter);
    QFETCH(QString, name);
    chmod(QFile::encodeName(folder_).constData(), 0500);
    // Root writes anywhere: a read-only tmpfs stands in for the folder.
    std::unique_ptr<Mount> readOnly;
    // For an ordinary user mode 0500 is enough and `readOnly` stays null. Root can still create
    // the probe and gets the mount instead.
    if (CanCreateIn(folder_)) {
        readOnly = std::make_unique<Mount>(folder_, QStringLiteral("ro,size=64k"));
        if (!readOnly->Mounted()) QSKIP("the folder cannot be made unwritable");
    }
    ExportDriver driver;
    driver.StoreMany(3);
    driver.OpenQueryPage();
    const QString path = folder_ + u'/' + name;
    driver.Export(path, filter);
    QCOMPARE(driver.dialogs.shown.size(), 1);
    QCOMPARE(driver.dialogs.shown.front().kind, ScriptedDialogs::Kind::Error);
    // The two ways of blocking the folder fail for different reasons, a read-only file system or
    // missing permission, and the message must name the right one.
    const QString cause =
        readOnly ? QStringLiteral("磁盘是只读的") : QStringLiteral("没有写入这个文件夹的权限");
    QCOMPARE(driver.dialogs.shown.front().text,
             QStringLiteral("导出失败：") + cause + QStringLiteral("，无法写入 ") + path + u'.');
    QVERIFY(FilesIn(folder_).isEmpty());
}

void TestExportFailures::fullDiskShowsTheErrorAndLeavesNoFile() {
    QFETCH(QString, filter);
    QFETCH(QString, name);
    // Declared before the driver, so it is destroyed after it and the unmount comes last.
    Mount small(folder_, QStringLiteral("size=64k"));
    if (!small.Mounted()) QSKIP("a small tmpfs needs root");
    ExportDriver driver;
    // Far more than 64 KiB in every form, the compressed workbook included.
    driver.StoreMany(20'000, QStringLiteral("一段足够长的备注文字，"));
    driver.OpenQueryPage();
    const QString path = folder_ + u'/' + name;
    driver.Export(path, filter);
    QCOMPARE(driver.dialogs.shown.size(), 1);
    QCOMPARE(driver.dialogs.shown.front().kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(driver.dialogs.shown.front().text,
             QStringLiteral("导出失败：磁盘空间不足，无法写入 ") + path + u'.');
    // Checked while the tmpfs is still mounted, so this lists the full disk itself and not the
    // folder hidden beneath it.
    QVERIFY2(FilesIn(folder_).isEmpty(), qPrintable(FilesIn(folder_).join(u'|')));
}

// From the query page and from the preview: the notice, and no print job.
void TestExportFailures::printWithoutAPrinterSaysSo() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    ExportDriver driver;
    driver.StoreMany(3);
    driver.OpenQueryPage();
    driver.Click(driver.form->PrintButton);
    QCOMPARE(driver.dialogs.Texts(), QStringList{kNoPrinter});
    QCOMPARE(driver.dialogs.shown.front().kind, ScriptedDialogs::Kind::Notice);
    // Only the query page may be visible: no preview and no progress window.
    QCOMPARE(VisibleWindows(), 1);

    // Starts false, so the test also fails if the preview hook is never called.
    bool noProgress = false;
    TQuickRep::OnPreviewShown = [&](TQRPreview& preview) {
        QTest::mouseClick(preview.findChild<QToolButton*>(QStringLiteral("PrintButton")),
                          Qt::LeftButton);
        // Two windows are the query page and the preview; a progress window would make three.
        noProgress = VisibleWindows() == 2;
        preview.reject();
    };
    driver.Click(driver.form->BrowseButton);
    // The hook is static and captures locals by reference, so it must be cleared before this
    // function returns.
    TQuickRep::OnPreviewShown = nullptr;
    QVERIFY(noProgress);
    // The texts accumulate over the driver's life: the first notice came from the query page, the
    // second from the preview.
    QCOMPARE(driver.dialogs.Texts(), QStringList({kNoPrinter, kNoPrinter}));
}

QTEST_MAIN(TestExportFailures)
#include "test_export_failures.moc"
