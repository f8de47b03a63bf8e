// Where the window keeps its ledger: beside a portable copy, else in the
// user's data folder, delivered there on the first start, whole, once, and
// opened as any ledger is; a ledger there that fails to open is never
// replaced; a folder a co-user could steer is never used.
#include "app/program_folder.h"
#include "app/run.h"
#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"
#include "store/delivery.h"
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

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

// What a refusal names.
QString Unsafe(const QString& path) {
    return QStringLiteral("程序文件夹“%1”可被其他用户写入，已拒绝使用。").arg(path);
}

// Every file and folder under root, relative to it, hidden ones included.
QStringList Tree(const QString& root) {
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}

// What a delivery leaves under the data folder, and a first start's lock.
const QStringList kDeliveredTree{
    QStringLiteral("Purso"), QStringLiteral("Purso/Data"), QStringLiteral("Purso/Data/db.data"),
    QStringLiteral("Purso/Purso.conf"), QStringLiteral("Purso/Purso.ini")};
const QString kLock = QStringLiteral("Purso/Data/.purso.lock");

QStringList Started(QStringList tree) {
    tree << kLock;
    tree.sort();
    return tree;
}

// The program folder's part of a tree, without a staging folder beside it.
QStringList ProgramFolderPart(const QStringList& tree) {
    QStringList part;
    for (const QString& name : tree)
        if (name == QStringLiteral("Purso") || name.startsWith(QStringLiteral("Purso/")))
            part << name;
    return part;
}

// Runs a command of a co-user (nobody) through setpriv; false when it failed.
bool AsCoUser(const QStringList& command) {
    return QProcess::execute(QStringLiteral("setpriv"),
                             QStringList{QStringLiteral("--reuid=nobody"),
                                         QStringLiteral("--regid=nogroup"),
                                         QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                                 command) == 0;
}

// A process number that no process has now: that of a child that has ended.
qint64 EndedProcess() {
    QProcess child;
    child.start(QStringLiteral("true"), QStringList());
    child.waitForFinished();
    return child.processId() > 0 ? child.processId() : 999999;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    void existingLedgerIsNeverReplaced();
    void folderWithOnlyBackupsGetsALedgerBesideThem();
    void halfDeliveredFolderIsRefusedWithWhatToDo_data();
    void halfDeliveredFolderIsRefusedWithWhatToDo();
    void dataHomeCountsOnlyWhenAbsolute_data();
    void dataHomeCountsOnlyWhenAbsolute();
    void folderOthersCanWriteIsRefused_data();
    void folderOthersCanWriteIsRefused();
    void coUserCannotSteerTheFolder_data();
    void coUserCannotSteerTheFolder();
    void racingFirstStartsDeliverOneWholeFolder();
    void killedFirstStartLeavesNothingOrEverything_data();
    void killedFirstStartLeavesNothingOrEverything();

private:
    // purso-cli copied into the executable folder, with nothing beside it.
    QString InstalledCli() const;
    QProcessEnvironment Environment() const;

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

QString TestProgramFolder::InstalledCli() const {
    QString cli = executableDir_ + QStringLiteral("purso-cli");
    if (!QFile::exists(cli)) QFile::copy(CliPath(), cli);
    return cli;
}

QProcessEnvironment TestProgramFolder::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    return environment;
}

// A ledger that is all there but fails to open stops the start, and stays
// as it was: it is never replaced by a new one.
void TestProgramFolder::existingLedgerIsNeverReplaced() {
    const ProgramFolder folder = ChooseProgramFolder(executableDir_);
    QVERIFY(DeliverIfAbsent(folder));
    const QString database = folder.Path + QStringLiteral("Data/db.data");
    WriteFile(database, "not ours");

    QVERIFY(!DeliverIfAbsent(folder));
    ScriptedDialogs dialogs;
    StartAndQuit(folder.Path);
    QVERIFY2(dialogs.Texts().contains(QStringLiteral("数据库连接失败!")),
             qPrintable(dialogs.Texts().join(u'|')));
    QCOMPARE(Read(database), QByteArray("not ours"));
}

// The ledger's files taken away and the backups kept: a new ledger goes in
// beside them, and the backups stay as they were.
void TestProgramFolder::folderWithOnlyBackupsGetsALedgerBesideThem() {
    const ProgramFolder folder = ChooseProgramFolder(executableDir_);
    const QString kept = folder.Path + QStringLiteral("Data/Backup/db-20260101-120000.data");
    WriteFile(kept, "an old backup");
    QCOMPARE(::chmod(QFile::encodeName(folder.Path).constData(), 0700), 0);
    QVERIFY(DeliverIfAbsent(folder));
    QCOMPARE(Read(kept), QByteArray("an old backup"));
    ScriptedDialogs dialogs;
    QCOMPARE(StartAndQuit(folder.Path), QStringLiteral("0 元"));
    QCOMPARE(dialogs.Texts(), QStringList());
}

// Some of the files but not all: what a first start of an older program
// left when it was killed between its renames, or when two ran at once. It
// is refused with what to do, its files stay, and the leftovers under
// temporary names (they hold the new passwords) go.
void TestProgramFolder::halfDeliveredFolderIsRefusedWithWhatToDo_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("missing");
    QTest::newRow("settings and account, as two racing starts left them")
        << QStringList{QStringLiteral("Purso.conf"), QStringLiteral("Purso.ini")}
        << QStringLiteral("Data/db.data");
    QTest::newRow("ledger only, killed after the first rename")
        << QStringList{QStringLiteral("Data/db.data")} << QStringLiteral("Purso.ini、Purso.conf");
    QTest::newRow("settings only")
        << QStringList{QStringLiteral("Purso.conf")} << QStringLiteral("Data/db.data、Purso.ini");
}

void TestProgramFolder::halfDeliveredFolderIsRefusedWithWhatToDo() {
    QFETCH(QStringList, present);
    QFETCH(QString, missing);
    const ProgramFolder folder = ChooseProgramFolder(executableDir_);
    for (const QString& name : present)
        WriteFile(folder.Path + name, "from an older start");
    const QString pid = QString::number(EndedProcess());
    const QStringList leftovers{QStringLiteral(".Purso.conf.new-") + pid,
                                QStringLiteral(".Purso.ini.new-") + pid,
                                QStringLiteral("Data/.db.data.new-") + pid};
    for (const QString& name : leftovers)
        WriteFile(folder.Path + name, "Password=secret");
    try {
        DeliverIfAbsent(folder);
        QFAIL("a half-delivered folder was taken");
    } catch (const EDatabaseError& error) {
        QCOMPARE(error.Message(),
                 QStringLiteral(
                     "程序文件夹“%1”中的账本不完整（缺少%2），可能是一次被中断的首次启动留下的。"
                     "如果从未在其中记过账，请删除这个文件夹后重新启动 Purso；"
                     "否则请把缺少的文件放回原处。")
                     .arg(QDir::cleanPath(folder.Path), missing));
    }
    for (const QString& name : present)
        QCOMPARE(Read(folder.Path + name), QByteArray("from an older start"));
    for (const QString& name : leftovers)
        QVERIFY2(!QFile::exists(folder.Path + name), qPrintable(name));
}

// The XDG rules: a relative XDG_DATA_HOME is invalid and ignored, else every
// working folder would get a ledger of its own.
void TestProgramFolder::dataHomeCountsOnlyWhenAbsolute_data() {
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QString>("folder"); // under the test's root
    QTest::newRow("absolute") << QByteArray("/xdg") << QStringLiteral("xdg/Purso/");
    QTest::newRow("relative") << QByteArray("xdg") << QStringLiteral("home/.local/share/Purso/");
    QTest::newRow("dot-relative") << QByteArray("./xdg")
                                  << QStringLiteral("home/.local/share/Purso/");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("home/.local/share/Purso/");
}

void TestProgramFolder::dataHomeCountsOnlyWhenAbsolute() {
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, folder);
    const QByteArray root = QFile::encodeName(root_->path());
    qputenv("XDG_DATA_HOME", dataHome.startsWith('/') ? root + dataHome : dataHome);
    QCOMPARE(ChooseProgramFolder(executableDir_).Path, root_->filePath(folder));
    // purso-cli, started in another working folder, finds the same ledger.
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.setWorkingDirectory(home_);
    cli.start(InstalledCli(), {QStringLiteral("balance")});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QVERIFY(QFile::exists(root_->filePath(folder) + QStringLiteral("Data/db.data")));
    QVERIFY(!QFile::exists(home_ + QStringLiteral("/xdg")));
}

// A part of the folder that others may write into is refused, by the window
// and by purso-cli alike, and verify names it.
void TestProgramFolder::folderOthersCanWriteIsRefused_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("mode");
    QTest::newRow("the program folder, world-writable") << QString() << 0777;
    QTest::newRow("the program folder, group-writable") << QString() << 0770;
    QTest::newRow("Data") << QStringLiteral("Data") << 0757;
    QTest::newRow("Data/Backup") << QStringLiteral("Data/Backup") << 0777;
    QTest::newRow("the settings") << QStringLiteral("Purso.conf") << 0620;
    QTest::newRow("the account file") << QStringLiteral("Purso.ini") << 0602;
}

void TestProgramFolder::folderOthersCanWriteIsRefused() {
    QFETCH(QString, part);
    QFETCH(int, mode);
    const QString dir = root_->filePath(QStringLiteral("portable/"));
    DeliverLedger(dir, ConnectionSettings{QStringLiteral("aa"), FreshPassword(), FreshPassword()});
    QDir().mkpath(dir + QStringLiteral("Data/Backup"));
    QVERIFY(UnsafeProgramFolder(dir).isEmpty());
    const QString path = part.isEmpty() ? root_->filePath(QStringLiteral("portable")) : dir + part;
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    QCOMPARE(UnsafeProgramFolder(dir), Unsafe(path));

    ScriptedDialogs dialogs;
    QCOMPARE(StartAndQuit(dir), QStringLiteral("exit 1"));
    QCOMPARE(dialogs.Texts(), QStringList{Unsafe(path)});
    const CliRun balance = RunCli({QStringLiteral("--dir"), dir, QStringLiteral("balance")});
    QCOMPARE(balance.ExitCode, 1);
    QVERIFY2(balance.Err.contains(Unsafe(path)), qPrintable(balance.Err));
    const CliRun verify = RunCli({QStringLiteral("--dir"), dir, QStringLiteral("verify")});
    QCOMPARE(verify.ExitCode, 1);
    QVERIFY2(verify.Out.contains(QStringLiteral("[失败] 文件夹权限：") + Unsafe(path)),
             qPrintable(verify.Out));
}

// A co-user (nobody, through setpriv) at work on root's ledger: a link
// planted where the lock goes, a settings file of their own, an installed
// folder that is a link into their world-writable folder. Root's purso-cli
// refuses each, and neither creates nor writes anything of the co-user's.
void TestProgramFolder::coUserCannotSteerTheFolder_data() {
    QTest::addColumn<QString>("attack");
    QTest::newRow("lock link planted in a world-writable folder") << QStringLiteral("lock link");
    QTest::newRow("a co-user's 0600 settings file") << QStringLiteral("settings");
    QTest::newRow("installed folder linked into a co-user's 0777 folder")
        << QStringLiteral("linked folder");
}

void TestProgramFolder::coUserCannotSteerTheFolder() {
    QFETCH(QString, attack);
    if (::geteuid() != 0) QSKIP("a co-user is played through setpriv, which needs root");
    // The co-user's own corner, world-writable as /tmp is.
    const QString corner = root_->filePath(QStringLiteral("corner"));
    QVERIFY(QDir().mkpath(corner));
    QCOMPARE(::chmod(QFile::encodeName(root_->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(corner).constData(), 0777), 0);
    const QString target = corner + QStringLiteral("/made-by-root");
    QString dir = root_->filePath(QStringLiteral("portable/"));
    QString refused;
    QStringList arguments{QStringLiteral("--dir"), dir, QStringLiteral("balance")};
    if (attack == QStringLiteral("linked folder")) {
        QVERIFY(AsCoUser({QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("0777"),
                          corner + QStringLiteral("/Purso")}));
        QVERIFY(QDir().mkpath(home_ + QStringLiteral("/.local/share")));
        QVERIFY(QFile::link(corner + QStringLiteral("/Purso"),
                            home_ + QStringLiteral("/.local/share/Purso")));
        dir = home_ + QStringLiteral("/.local/share/Purso/");
        refused = Unsafe(home_ + QStringLiteral("/.local/share/Purso"));
        arguments = QStringList{QStringLiteral("balance")};
    } else {
        DeliverLedger(dir,
                      ConnectionSettings{QStringLiteral("aa"), FreshPassword(), FreshPassword()});
        if (attack == QStringLiteral("lock link")) {
            QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
            QVERIFY(AsCoUser({QStringLiteral("mv"), dir + QStringLiteral("Data"),
                              dir + QStringLiteral("Data.old")}));
            QVERIFY(AsCoUser({QStringLiteral("mkdir"), dir + QStringLiteral("Data")}));
            QVERIFY(AsCoUser({QStringLiteral("ln"), QStringLiteral("-s"), target,
                              dir + QStringLiteral("Data/.purso.lock")}));
            refused = Unsafe(QDir::cleanPath(dir));
        } else {
            // The file is the co-user's, readable and writable by them alone.
            const QString settings = dir + QStringLiteral("Purso.conf");
            QCOMPARE(::chown(QFile::encodeName(settings).constData(), 65534, 65534), 0);
            refused = Unsafe(settings);
        }
    }
    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(InstalledCli(), arguments);
    QVERIFY(cli.waitForFinished(60000));
    const QString errors = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY2(errors.contains(refused), qPrintable(errors));
    QVERIFY(!QFile::exists(target));
    if (attack == QStringLiteral("linked folder"))
        QCOMPARE(QDir(corner + QStringLiteral("/Purso"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
}

// Several first starts at once: one delivers, the others find its ledger;
// every one of them works, and nothing of the others' is left.
void TestProgramFolder::racingFirstStartsDeliverOneWholeFolder() {
    constexpr int kRounds = 8;
    constexpr int kAtOnce = 5;
    const QString cli = InstalledCli();
    for (int round = 0; round < kRounds; ++round) {
        QDir(home_).removeRecursively();
        QDir().mkpath(home_);
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < kAtOnce; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->setProcessEnvironment(Environment());
            starts.back()->start(cli, {QStringLiteral("balance")});
        }
        for (const auto& start : starts) {
            QVERIFY(start->waitForFinished(60000));
            QVERIFY2(start->exitCode() == 0, start->readAllStandardError().constData());
            QCOMPARE(start->readAllStandardOutput().trimmed(), QByteArray("0 元"));
        }
        QCOMPARE(Tree(home_ + QStringLiteral("/.local/share")), Started(kDeliveredTree));
    }
}

// The first start killed right after each of its renames: the folder is then
// either not there or whole, and the next start delivers or opens it and
// leaves no file of the killed one behind (those hold the new passwords).
void TestProgramFolder::killedFirstStartLeavesNothingOrEverything_data() {
    QTest::addColumn<int>("killAfterRename");
    for (int n = 1; n <= 4; ++n)
        QTest::addRow("after rename %d", n) << n;
}

void TestProgramFolder::killedFirstStartLeavesNothingOrEverything() {
    QFETCH(int, killAfterRename);
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_AFTER_RENAME_LIBRARY));
    environment.insert(QStringLiteral("KILL_AFTER_RENAME"), QString::number(killAfterRename));
    QProcess killed;
    killed.setProcessEnvironment(environment);
    killed.start(InstalledCli(), {QStringLiteral("balance")});
    QVERIFY(killed.waitForFinished(60000));
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
    const QString share = home_ + QStringLiteral("/.local/share");
    const QStringList left = ProgramFolderPart(Tree(share));
    QVERIFY2(left.isEmpty() || left == kDeliveredTree, qPrintable(Tree(share).join(u' ')));

    QProcess next;
    next.setProcessEnvironment(Environment());
    next.start(InstalledCli(), {QStringLiteral("balance")});
    QVERIFY(next.waitForFinished(60000));
    QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    QCOMPARE(next.readAllStandardOutput().trimmed(), QByteArray("0 元"));
    QCOMPARE(Tree(share), Started(kDeliveredTree));
}

QTEST_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
