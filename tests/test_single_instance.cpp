// One Purso per program folder: a second start brings the running one's
// window forward, or, when that one does not answer, is refused with a
// notice; it never reaches the database; a killed Purso's lock does not
// outlive it.
#include "app/instance_channel.h"
#include "app/run.h"
#include "app/single_instance.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kAlreadyRunning = QStringLiteral("Purso 已在运行，不能同时打开两个。");

QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Whether the kernel lists an flock of the process on the file; asking this
// way takes no lock, so it cannot disturb the process being watched.
bool HoldsFlock(qint64 pid, const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QByteArray inodeSuffix = ':' + QByteArray::number(static_cast<qulonglong>(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[4] == QByteArray::number(pid) &&
            fields[5].endsWith(inodeSuffix))
            return true;
    }
    return false;
}

// A copy of the program in the fixture's folder, so that it finds that
// folder's ledger as its own.
QString InstallPurso(const LedgerFixture& ledger) {
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/Purso");
    QString installed = ledger.ProgramDir() + QStringLiteral("Purso");
    if (!QFile::copy(built, installed)) return {};
    return installed;
}

// Every file under the folder with its bytes, mode and time, to show that a
// refused start touched nothing.
QStringList FolderState(const QString& dir) {
    QStringList state;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        state << QStringLiteral("%1 %2 %3 %4")
                     .arg(info.filePath())
                     .arg(static_cast<int>(info.permissions()))
                     .arg(info.lastModified().toMSecsSinceEpoch())
                     .arg(QString::fromLatin1(FileHash(info.filePath()).toHex()));
    }
    state.sort();
    return state;
}

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

// Root passes every permission check, so as root the folder is handed to
// nobody, who then runs the start; otherwise the suite's own user does.
void HandToOrdinaryUser(const QString& dir) {
    QVERIFY(QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    if (!RunsAsRoot()) return;
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    QStringList paths{dir};
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
}

// Starts Purso on the folder through scripted_start, as nobody when the suite
// runs as root; its message boxes' texts and "exit N".
QStringList StartAsOrdinaryUser(const QString& programDir) {
    const QString starter =
        QCoreApplication::applicationDirPath() + QStringLiteral("/scripted_start");
    QProcess start;
    if (RunsAsRoot()) {
        start.setProgram(QStringLiteral("setpriv"));
        start.setArguments({QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups"), starter, programDir});
    } else {
        start.setProgram(starter);
        start.setArguments({programDir});
    }
    start.start();
    if (!start.waitForFinished(60000)) return {QStringLiteral("did not finish")};
    const QString err = QString::fromUtf8(start.readAllStandardError());
    if (start.exitCode() != 0) return {QStringLiteral("failed: ") + err};
    return QString::fromUtf8(start.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

using Preparation = std::function<void(const LedgerFixture&)>;

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondClaimInOneProcessIsRefused();
    void runningPursoRefusesASecondAndItsKilledLockIsFree();
    void secondStartBringsTheFirstForward();
    void firstThatDoesNotAnswerLeavesTheRefusal();
    void channelOfAKilledPursoIsTakenOver();
    void folderWithoutDataFolderDoesNotBlock();
    void lockThatCannotBeTakenStopsTheStart_data();
    void lockThatCannotBeTakenStopsTheStart();
};

void TestSingleInstance::secondClaimInOneProcessIsRefused() {
    LedgerFixture ledger(false);
    ScriptedDialogs dialogs;
    auto first = ClaimProgramFolder(ledger.ProgramDir());
    QVERIFY(first);
    QVERIFY(!ClaimProgramFolder(ledger.ProgramDir()));
    QCOMPARE(dialogs.Texts(), QStringList{kAlreadyRunning});
    QCOMPARE(dialogs.shown.first().kind, ScriptedDialogs::Kind::Notice);
    QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Purso"));

    first.reset();
    QVERIFY(ClaimProgramFolder(ledger.ProgramDir()));
    QCOMPARE(dialogs.shown.size(), 1);
}

void TestSingleInstance::runningPursoRefusesASecondAndItsKilledLockIsFree() {
    LedgerFixture ledger(false);
    ScriptedDialogs dialogs;
    const QString program = InstallPurso(ledger);
    QVERIFY2(!program.isEmpty(), "the built Purso could not be copied");

    QProcess purso;
    purso.setProgram(program);
    purso.start();
    QVERIFY(purso.waitForStarted());
    const QString lockPath = InstanceLockPath(ledger.ProgramDir());
    QTRY_VERIFY_WITH_TIMEOUT(HoldsFlock(purso.processId(), lockPath), 20000);

    const QByteArray before = FileHash(ledger.DatabasePath());
    QVERIFY(!ClaimProgramFolder(ledger.ProgramDir()));
    QCOMPARE(dialogs.Texts(), QStringList{kAlreadyRunning});
    QCOMPARE(FileHash(ledger.DatabasePath()), before);

    ::kill(static_cast<pid_t>(purso.processId()), SIGKILL);
    QVERIFY(purso.waitForFinished());
    QVERIFY2(QFile::exists(lockPath), "the killed process leaves its lock file behind");
    QVERIFY(ClaimProgramFolder(ledger.ProgramDir()));
    QCOMPARE(dialogs.shown.size(), 1);
}

// The first Purso runs here, minimised and behind another window; a second
// Purso started on the same folder brings it forward and ends at once with
// status 0, showing nothing (a box would keep it from ending).
void TestSingleInstance::secondStartBringsTheFirstForward() {
    LedgerFixture ledger(false);
    ScriptedDialogs dialogs;
    const QString program = InstallPurso(ledger);
    QVERIFY2(!program.isEmpty(), "the built Purso could not be copied");
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window"));
    QProcess second;
    second.setProgram(program);
    bool inactiveBefore = false;
    bool activeAfter = false;
    QTimer giveUp;
    giveUp.setSingleShot(true);

    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    const int code = RunPurso(*app, ledger.ProgramDir(), [&](TMainForm& window) {
        QTimer::singleShot(0, [&] {
            window.showMinimized();
            other.show();
            other.activateWindow();
            QTimer::singleShot(200, [&] {
                inactiveBefore = !window.isActiveWindow();
                second.start();
            });
        });
        QObject::connect(&second, &QProcess::finished, &window, [&] {
            // The activation reaches the window through the event loop.
            auto* poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [&window, &activeAfter] {
                if (!window.isActiveWindow() || window.isMinimized()) return;
                activeAfter = true;
                QApplication::exit(0);
            });
            poll->start(20);
        });
        QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(0); });
        giveUp.start(30000);
    });
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
    }
    QCOMPARE(code, 0);
    QVERIFY(inactiveBefore);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(activeAfter);
    QVERIFY(dialogs.shown.isEmpty());
}

// A Purso that holds the lock but does not answer (hung, or from before the
// channel existed) gets today's refusal once the wait is over.
void TestSingleInstance::firstThatDoesNotAnswerLeavesTheRefusal() {
    LedgerFixture ledger(false);
    ScriptedDialogs dialogs;
    const auto first = ClaimProgramFolder(ledger.ProgramDir());
    QVERIFY(first);
    QLocalServer silent; // takes the connection, never reads it
    QVERIFY(silent.listen(InstanceChannelName(ledger.ProgramDir())));
    const FolderClaim claim = ClaimOrBringForward(ledger.ProgramDir());
    QVERIFY(!claim.Lock);
    QVERIFY(!claim.HandedOver);
    QCOMPARE(dialogs.Texts(), QStringList{kAlreadyRunning});
}

// SIGKILL leaves the socket file behind; the next Purso, holding the lock,
// listens in its place and answers.
void TestSingleInstance::channelOfAKilledPursoIsTakenOver() {
    LedgerFixture ledger(false);
    ScriptedDialogs dialogs;
    const QString program = InstallPurso(ledger);
    QVERIFY2(!program.isEmpty(), "the built Purso could not be copied");
    const QString lockPath = InstanceLockPath(ledger.ProgramDir());
    const QString socketPath = InstanceChannelName(ledger.ProgramDir());
    QVERIFY(socketPath.startsWith(ledger.ProgramDir() + QStringLiteral("Data/")));
    for (int start = 1; start <= 2; ++start) {
        QProcess purso;
        purso.setProgram(program);
        purso.start();
        QVERIFY(purso.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(HoldsFlock(purso.processId(), lockPath), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(AskRunningPursoToShow(ledger.ProgramDir()), 20000);
        ::kill(static_cast<pid_t>(purso.processId()), SIGKILL);
        QVERIFY(purso.waitForFinished());
        QVERIFY(QFile::exists(socketPath));
        QVERIFY(!AskRunningPursoToShow(ledger.ProgramDir()));
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestSingleInstance::folderWithoutDataFolderDoesNotBlock() {
    QTemporaryDir empty;
    ScriptedDialogs dialogs;
    const QString dir = empty.path() + u'/';
    auto first = ClaimProgramFolder(dir);
    QVERIFY(first);
    QVERIFY(ClaimProgramFolder(dir));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!QFile::exists(InstanceLockPath(dir)));
}

void TestSingleInstance::lockThatCannotBeTakenStopsTheStart_data() {
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<QString>("cause"); // "@" stands for the program folder
    QTest::newRow("read-only data folder") << Preparation([](const LedgerFixture& ledger) {
        QVERIFY(QFile::setPermissions(ledger.ProgramDir() + QStringLiteral("Data"),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }) << false << QStringLiteral("文件夹“@Data”只读或无权访问，不能在其中创建锁文件");
    // As after one start with sudo: the lock file belongs to root, mode 0600.
    QTest::newRow("lock file owned by another user")
        << Preparation([](const LedgerFixture& ledger) {
               QFile lock(InstanceLockPath(ledger.ProgramDir()));
               QVERIFY(lock.open(QIODevice::WriteOnly));
               QVERIFY(lock.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
           })
        << true << QStringLiteral("锁文件“@Data/.purso.lock”属于其他用户，当前用户无权打开");
    // Followed, the link would have the start create or change the file it names.
    QTest::newRow("a link in the lock's place") << Preparation([](const LedgerFixture& ledger) {
        QVERIFY(QFile::link(ledger.ProgramDir() + QStringLiteral("made-through-the-link"),
                            InstanceLockPath(ledger.ProgramDir())));
    }) << false << QStringLiteral("锁文件“@Data/.purso.lock”是符号链接或不是普通文件，已拒绝使用");
}

void TestSingleInstance::lockThatCannotBeTakenStopsTheStart() {
    QFETCH(Preparation, prepare);
    QFETCH(bool, needsRoot);
    QFETCH(QString, cause);
    if (needsRoot && !RunsAsRoot()) QSKIP("giving a file to another user needs root");
    LedgerFixture ledger(false);
    HandToOrdinaryUser(ledger.ProgramDir());
    prepare(ledger);
    const QStringList before = FolderState(ledger.ProgramDir());

    const QStringList shown = StartAsOrdinaryUser(ledger.ProgramDir());
    const QString expected =
        QStringLiteral("无法锁定数据文件夹：") + QString(cause).replace(u'@', ledger.ProgramDir());
    QCOMPARE(shown, (QStringList{expected, QStringLiteral("exit 1")}));
    QCOMPARE(FolderState(ledger.ProgramDir()), before);
    QFile::setPermissions(ledger.ProgramDir() + QStringLiteral("Data"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
