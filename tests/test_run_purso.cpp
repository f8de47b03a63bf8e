// The whole start-up as main runs it: the one-instance lock, the connection,
// the main window with every component on view in the window's font, and the
// message loop whose code is returned.
#include "app/ledger_health.h"
#include "app/run.h"
#include "app/single_instance.h"
#include "store/dm.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/log_recorder.h"
#include "tests/fixtures/ordinary_user.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

namespace {

struct SeenAtStart {
    QStringList noticesBefore;
    QString title;
    QString balance;
    QStringList widgetsInAnotherFont; // of those on view
    bool dataModuleSet = false;
};

QApplication& App() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Runs Purso on the folder, notes what its window shows once the loop runs
// (the window shown and polished) and ends the loop with exitCode.
int RunAndQuit(const QString& programDir, const ScriptedDialogs& dialogs, SeenAtStart& seen,
               int exitCode) {
    return RunPurso(App(), programDir, [&](TMainForm& window) {
        for (const ScriptedDialogs::Shown& box : dialogs.shown)
            if (box.kind == ScriptedDialogs::Kind::Notice) seen.noticesBefore << box.text;
        QTimer::singleShot(0, [&seen, &window, exitCode] {
            seen.title = window.windowTitle();
            seen.balance = window.ZTJELabel->text();
            seen.dataModuleSet = DM != nullptr && MainForm == &window;
            const QFont expected = window.font();
            for (const QWidget* child : window.findChildren<QWidget*>()) {
                const bool sameFont = child->font().family() == expected.family() &&
                                      child->font().pixelSize() == expected.pixelSize();
                if (child->isVisible() && !sameFont)
                    seen.widgetsInAnotherFont << child->objectName();
            }
            QApplication::exit(exitCode);
        });
    });
}

// Entries enough to fill the entries table's first page, then one byte of
// that page flipped: the first cell pointer, so that the page reads as
// damaged while the header, the schema and the balance stay sound.
void DamageEntriesPage(LedgerFixture& ledger) {
    ledger.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
        "INSERT INTO Base_SZ SELECT printf('SR261201%03d', i), 'A', '2026-12-01', '收入', "
        "'工资', i * 1.5, '备注' FROM n;"));
    const qint64 pageSize = ledger.Scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 root =
        ledger.Scalar(QStringLiteral("select rootpage from sqlite_master where name='Base_SZ'"))
            .toLongLong();
    QFile file(ledger.DatabasePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 offset = (root - 1) * pageSize + 8;
    QVERIFY(file.seek(offset));
    const char byte = file.read(1).at(0);
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(QByteArray(1, static_cast<char>(byte ^ 0xff))), 1);
}

// A copy of the sound ledger in Data/Backup under the name, its file time set
// to the given one.
QString PlaceBackup(const LedgerFixture& ledger, const QString& name, const QDateTime& time) {
    const QString folder = ledger.BackupFolder();
    QString path = folder + u'/' + name;
    QDir().mkpath(folder);
    QFile::copy(ledger.DatabasePath(), path);
    QFile backup(path);
    if (!backup.open(QIODevice::ReadWrite) ||
        !backup.setFileTime(time, QFileDevice::FileModificationTime))
        return {};
    return path;
}

} // namespace

class TestRunPurso : public QObject {
    Q_OBJECT

private slots:
    void startsOnItsLedger_data();
    void startsOnItsLedger();
    void secondStartNeverConnects();
    void damagedLedgerIsToldOnceTheWindowIsShown_data();
    void damagedLedgerIsToldOnceTheWindowIsShown();
    void soundLedgerPassesTheCheckSilently();
    void checkThatGoesAwayTellsNothing();
    void readOnlyLedgerIsToldOnceAtStart();
};

void TestRunPurso::startsOnItsLedger_data() {
    QTest::addColumn<bool>("databasePresent");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("title");
    QTest::newRow("ledger present") << true << QStringList{} << QStringLiteral("Purso V1.2");
    // The connection fails on its own thread and its notice comes on this one,
    // before the window's set-up, which then fails and keeps its stored title.
    QTest::newRow("database missing")
        << false << QStringList{QStringLiteral("数据库连接失败!")} << QStringLiteral("Purso V1.0");
}

void TestRunPurso::startsOnItsLedger() {
    QFETCH(bool, databasePresent);
    QFETCH(QStringList, notices);
    QFETCH(QString, title);
    LedgerFixture ledger(false);
    if (!databasePresent) QVERIFY(QFile::remove(ledger.DatabasePath()));
    DM = nullptr;
    ScriptedDialogs shown;
    SeenAtStart seen;

    QCOMPARE(RunAndQuit(ledger.ProgramDir(), shown, seen, 7), 7);
    QCOMPARE(seen.noticesBefore, notices);
    QCOMPARE(seen.title, title);
    if (databasePresent) QCOMPARE(seen.balance, QStringLiteral("0 元"));
    QVERIFY(seen.dataModuleSet);
    QCOMPARE(seen.widgetsInAnotherFont, QStringList{});
    QCOMPARE(DM, nullptr);
    QCOMPARE(MainForm, nullptr);
    // The lock goes with the run: the folder can be claimed again.
    QVERIFY(ClaimProgramFolder(ledger.ProgramDir()));
}

void TestRunPurso::secondStartNeverConnects() {
    LedgerFixture ledger(false);
    // Without a database a connection attempt would show its notice.
    QVERIFY(QFile::remove(ledger.DatabasePath()));
    DM = nullptr;
    ScriptedDialogs shown;
    const auto running = ClaimProgramFolder(ledger.ProgramDir());
    QVERIFY(running);
    SeenAtStart seen;
    QCOMPARE(RunAndQuit(ledger.ProgramDir(), shown, seen, 0), 1);
    QCOMPARE(shown.Texts(), QStringList{QStringLiteral("Purso 已在运行，不能同时打开两个。")});
    QVERIFY(seen.title.isEmpty());
}

void TestRunPurso::damagedLedgerIsToldOnceTheWindowIsShown_data() {
    QTest::addColumn<bool>("withBackups");
    QTest::newRow("no backup") << false;
    // The newest by its file time, not by its name.
    QTest::newRow("backups") << true;
}

void TestRunPurso::damagedLedgerIsToldOnceTheWindowIsShown() {
    QFETCH(bool, withBackups);
    LedgerFixture ledger(false);
    QString newest;
    const QDateTime taken = QDateTime::currentDateTime().addDays(-1);
    if (withBackups) {
        QVERIFY(!PlaceBackup(ledger, QStringLiteral("db-29991231-235959.data"), taken.addDays(-30))
                     .isEmpty());
        newest = PlaceBackup(ledger, QStringLiteral("db-20200101-000000.data"), taken);
        QVERIFY(!newest.isEmpty());
    }
    DamageEntriesPage(ledger);
    DM = nullptr;
    ScriptedDialogs shown;
    QStringList noticesBefore;
    bool visibleAtNotice = false;
    QString title;

    RunPurso(App(), ledger.ProgramDir(), [&](TMainForm& window) {
        noticesBefore = shown.Texts();
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (shown.shown.isEmpty()) return;
            poll->stop();
            visibleAtNotice = window.isVisible();
            title = window.windowTitle();
            QApplication::exit(0);
        });
        poll->start(10);
        QTimer::singleShot(60000, [] { QApplication::exit(1); });
    });
    QCOMPARE(noticesBefore, QStringList{});
    QVERIFY(visibleAtNotice);
    QCOMPARE(title, QStringLiteral("Purso V1.2")); // the start itself went on as always
    QCOMPARE(shown.shown.size(), 1);
    QCOMPARE(shown.shown.first().kind, ScriptedDialogs::Kind::Notice);
    const QString notice = shown.shown.first().text;
    const QString opening = QStringLiteral("账本文件“%1”已损坏（").arg(ledger.DatabasePath());
    const QString closing =
        withBackups ? QStringLiteral("）。\n最新的备份是“%1”（%2），可以用它恢复账本。")
                          .arg(newest, taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    : QStringLiteral("）。\n没有备份：文件夹“%1Data/Backup”中没有可用的备份。")
                          .arg(ledger.ProgramDir());
    QVERIFY2(notice.startsWith(opening) && notice.endsWith(closing), qPrintable(notice));
    // Between them, what the engine found, without its heading.
    const QString finding =
        notice.mid(opening.size(), notice.size() - opening.size() - closing.size());
    QVERIFY2(finding.contains(QStringLiteral("page")) && !finding.contains(u'*'),
             qPrintable(finding));
}

void TestRunPurso::soundLedgerPassesTheCheckSilently() {
    LedgerFixture ledger(false);
    ScriptedDialogs shown;
    const QByteArray before = [&] {
        QFile file(ledger.DatabasePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const LogRecorder log;
    const LedgerHealthCheck check(ledger.DatabasePath());
    QTRY_VERIFY_WITH_TIMEOUT(log.Contains(QStringLiteral("quick check passed")), 30000);
    QCOMPARE(shown.Texts(), QStringList{});
    QFile file(ledger.DatabasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(!QFile::exists(ledger.DatabasePath() + QStringLiteral("-journal")));
}

// Quitting Purso while the check runs: the check stops, and its outcome is
// never shown on whatever comes next.
void TestRunPurso::checkThatGoesAwayTellsNothing() {
    LedgerFixture ledger(false);
    DamageEntriesPage(ledger);
    ScriptedDialogs shown;
    { const LedgerHealthCheck check(ledger.DatabasePath()); }
    QTest::qWait(50);
    QCOMPARE(shown.Texts(), QStringList{});
}

// A ledger file the user may only read opens for viewing, and the user hears
// so before the window shows, not from the first save that fails.
void TestRunPurso::readOnlyLedgerIsToldOnceAtStart() {
    if (IgnoresFileModes()) {
        const ChildTestRun run = RunCurrentTestAsNobody();
        QVERIFY2(run.passed, qPrintable(run.output));
        return;
    }
    LedgerFixture ledger(false);
    QVERIFY(QFile::setPermissions(ledger.DatabasePath(),
                                  QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    DM = nullptr;
    ScriptedDialogs shown;
    SeenAtStart seen;

    QCOMPARE(RunAndQuit(ledger.ProgramDir(), shown, seen, 0), 0);
    const QStringList told{QStringLiteral("账本文件只读，只能查看，不能保存。")};
    QCOMPARE(seen.noticesBefore, told);
    QCOMPARE(shown.Texts(), told);
    QCOMPARE(shown.shown.front().kind, ScriptedDialogs::Kind::Notice);
    QCOMPARE(seen.title, QStringLiteral("Purso V1.2"));
    QCOMPARE(seen.balance, QStringLiteral("0 元"));
}

QTEST_MAIN(TestRunPurso)
#include "test_run_purso.moc"
