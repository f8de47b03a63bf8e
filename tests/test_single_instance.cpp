// One Purso per program folder: a second start is refused with a notice and
// never reaches the database; a killed Purso's lock does not outlive it.
#include "app/single_instance.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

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

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondClaimInOneProcessIsRefused();
    void runningPursoRefusesASecondAndItsKilledLockIsFree();
    void folderWithoutDataFolderDoesNotBlock();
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

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
