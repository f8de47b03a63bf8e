// Where the window keeps its ledger: beside a portable copy, else in the
// user's data folder, delivered there on the first start and opened as any
// ledger is; a ledger there that fails to open is never replaced.
#include "app/program_folder.h"
#include "app/run.h"
#include "platform/db/sqlite_handle.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

namespace {

int Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 0777);
}

// Starts the window on the folder as main does and returns the balance it shows.
QString StartAndQuit(const QString& programDir) {
    QString balance;
    const int code = RunPurso(*qApp, programDir, [&balance](TMainForm& window) {
        QTimer::singleShot(0, [&balance, &window] {
            balance = window.ZTJELabel->text();
            QApplication::exit(0);
        });
    });
    return code == 0 ? balance : QStringLiteral("exit %1").arg(code);
}

// What a first start lets the user do: the income page's items, the notices
// of a save.
struct FirstIncome {
    QStringList listed;
    QStringList notices;
};

// Starts the window on the folder, records an income of 8000 under 工资 by
// the page's own controls and ends once the save has told its outcome.
int RecordFirstIncome(const QString& programDir, const ScriptedDialogs& dialogs,
                      FirstIncome& seen) {
    return RunPurso(*qApp, programDir, [&dialogs, &seen](TMainForm& window) {
        QTimer::singleShot(0, &window, [&dialogs, &seen, &window] {
            QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
            QComboBox* items = window.SRItemComboBox;
            for (int i = 0; i < items->count(); ++i)
                seen.listed << items->itemText(i);
            items->setCurrentIndex(items->findText(QStringLiteral("工资")));
            QTest::keyClicks(window.SRJEEdit, QStringLiteral("8000"));
            QTest::mouseClick(window.SRSaveButton, Qt::LeftButton);
            // The save runs once the click has returned and ends in a notice.
            auto* watch = new QTimer(&window);
            QObject::connect(watch, &QTimer::timeout, &window, [&dialogs, &seen] {
                if (dialogs.shown.isEmpty()) return;
                seen.notices = dialogs.Texts();
                QApplication::exit(0);
            });
            watch->start(10);
            QTimer::singleShot(20000, &window, [] { QApplication::exit(1); });
        });
    });
}

} // namespace

class TestProgramFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void installedFirstStartDeliversAndOpens();
    void firstStartTakesAnIncomeAtOnce();
    void portableWinsBesideItsFiles_data();
    void portableWinsBesideItsFiles();
    void existingLedgerIsNeverReplaced_data();
    void existingLedgerIsNeverReplaced();

private:
    std::unique_ptr<QTemporaryDir> root_;
    QString executableDir_;
    QString home_;
};

// An empty home of its own for every test, and an executable folder with nothing beside it.
void TestProgramFolder::init() {
    root_ = std::make_unique<QTemporaryDir>();
    executableDir_ = root_->filePath(QStringLiteral("usr/bin/"));
    home_ = root_->filePath(QStringLiteral("home"));
    QDir().mkpath(executableDir_);
    QDir().mkpath(home_);
    qputenv("HOME", QFile::encodeName(home_));
    qunsetenv("XDG_DATA_HOME");
}

void TestProgramFolder::cleanup() {
    root_.reset();
}

void TestProgramFolder::installedFirstStartDeliversAndOpens() {
    const ProgramFolder folder = ChooseProgramFolder(executableDir_);
    QCOMPARE(folder.Mode, FolderMode::Installed);
    QCOMPARE(folder.Path, home_ + QStringLiteral("/.local/share/Purso/"));
    QVERIFY(DeliverIfAbsent(folder));
    QCOMPARE(Mode(folder.Path), 0700);
    QCOMPARE(Mode(folder.Path + QStringLiteral("Purso.conf")), 0600);
    QCOMPARE(Mode(folder.Path + QStringLiteral("Data/db.data")), 0600);
    QVERIFY(!QFile::exists(executableDir_ + QStringLiteral("Data")));

    ScriptedDialogs dialogs;
    QCOMPARE(StartAndQuit(folder.Path), QStringLiteral("0 元"));
    QCOMPARE(dialogs.Texts(), QStringList());

    // The second start finds the same ledger and delivers nothing.
    {
        SqliteDatabase db =
            OpenSqliteFile(folder.Path + QStringLiteral("Data/db.data"), SQLITE_OPEN_READWRITE);
        ExecuteStatements(db.get(), QStringLiteral("update Base_ZT set JE=1500.75"));
    }
    QCOMPARE(ChooseProgramFolder(executableDir_).Path, folder.Path);
    QVERIFY(!DeliverIfAbsent(folder));
    QCOMPARE(StartAndQuit(folder.Path), QStringLiteral("1500.75 元"));
    QCOMPARE(dialogs.Texts(), QStringList());

    // XDG_DATA_HOME, when set, is the user's data folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_->filePath(QStringLiteral("xdg"))));
    QCOMPARE(ChooseProgramFolder(executableDir_).Path,
             root_->filePath(QStringLiteral("xdg/Purso/")));
}

// Installed and started for the first time, Purso takes an entry at once: the
// delivered ledger lists its items on the income page.
void TestProgramFolder::firstStartTakesAnIncomeAtOnce() {
    const ProgramFolder folder = ChooseProgramFolder(executableDir_);
    QCOMPARE(folder.Mode, FolderMode::Installed);
    QVERIFY(DeliverIfAbsent(folder)); // as PrepareProgramFolder does at start
    ScriptedDialogs dialogs;
    FirstIncome seen;
    QCOMPARE(RecordFirstIncome(folder.Path, dialogs, seen), 0);
    QCOMPARE(seen.listed, (QStringList{QStringLiteral("工资"), QStringLiteral("奖金"),
                                       QStringLiteral("理财收益"), QStringLiteral("红包"),
                                       QStringLiteral("其他收入")}));
    QCOMPARE(seen.notices,
             QStringList{QStringLiteral("保存成功，可继续输入下一笔收入记录或进行其它操作!")});
    SqliteDatabase db =
        OpenSqliteFile(folder.Path + QStringLiteral("Data/db.data"), SQLITE_OPEN_READONLY);
    SqliteStatement entry =
        PrepareStatement(db.get(), QStringLiteral("select SZType, SZItem, JE, "
                                                  "(select JE from Base_ZT) from Base_SZ"));
    QCOMPARE(sqlite3_step(entry.get()), SQLITE_ROW);
    QCOMPARE(ColumnText(entry.get(), 0), QStringLiteral("收入"));
    QCOMPARE(ColumnText(entry.get(), 1), QStringLiteral("工资"));
    QCOMPARE(sqlite3_column_double(entry.get(), 2), 8000.0);
    QCOMPARE(sqlite3_column_double(entry.get(), 3), 8000.0);
    QCOMPARE(sqlite3_step(entry.get()), SQLITE_DONE);
}

void TestProgramFolder::portableWinsBesideItsFiles_data() {
    QTest::addColumn<QString>("beside");
    QTest::newRow("Data folder") << QStringLiteral("Data/");
    QTest::newRow("settings file") << QStringLiteral("Purso.conf");
}

void TestProgramFolder::portableWinsBesideItsFiles() {
    QFETCH(QString, beside);
    if (beside.endsWith(u'/'))
        QDir().mkpath(executableDir_ + beside);
    else
        QFile(executableDir_ + beside).open(QIODevice::WriteOnly);
    const ProgramFolder folder = ChooseProgramFolder(executableDir_);
    QCOMPARE(folder.Mode, FolderMode::Portable);
    QCOMPARE(folder.Path, executableDir_);
    QVERIFY(!DeliverIfAbsent(folder));
    QVERIFY(!QFile::exists(home_ + QStringLiteral("/.local/share/Purso")));
}

// Any one of the ledger's files in the folder stops the delivery; the start
// then fails as it does for a portable folder, and the file stays as it was.
void TestProgramFolder::existingLedgerIsNeverReplaced_data() {
    QTest::addColumn<QString>("present");
    QTest::newRow("damaged database") << QStringLiteral("Data/db.data");
    QTest::newRow("settings only") << QStringLiteral("Purso.conf");
    QTest::newRow("account file only") << QStringLiteral("Purso.ini");
}

void TestProgramFolder::existingLedgerIsNeverReplaced() {
    QFETCH(QString, present);
    const ProgramFolder folder = ChooseProgramFolder(executableDir_);
    const QString path = folder.Path + present;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not ours");
    file.close();

    QVERIFY(!DeliverIfAbsent(folder));
    ScriptedDialogs dialogs;
    StartAndQuit(folder.Path);
    QVERIFY2(dialogs.Texts().contains(QStringLiteral("数据库连接失败!")),
             qPrintable(dialogs.Texts().join(u'|')));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not ours"));
    QCOMPARE(QDir(folder.Path).entryList(QDir::Files).size(), present.contains(u'/') ? 0 : 1);
}

QTEST_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
