// Checked backups before the two actions that destroy history: a copy of the
// state before the click, the newest ten kept (the fresh one always among
// them), and no action without one.
#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"
#include "store/backup.h"
#include "store/ledger.h"
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/generated_ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/sysinit_actions.h"
#include "tests/fixtures/window_driver.h"
#include "ui/FMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <sys/stat.h>

namespace {

QString BackupFolder(const LedgerFixture& ledger) {
    return ledger.BackupFolder();
}

// Lists the files in name order, hidden ones included, so that a partial copy left under a dot
// name shows up and spoils an exact comparison. The names begin with a timestamp, which makes name
// order the order in time.
QStringList Backups(const LedgerFixture& ledger) {
    return QDir(BackupFolder(ledger))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The first column of the first row as text, read from a backup file.
QString TextIn(const QString& path, const QString& sql) {
    // Opened read-only, so that looking into a backup can neither change it nor create a missing
    // one. The statement is declared after the database and is therefore released before it.
    SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
    SqliteStatement statement = PrepareStatement(db.get(), sql);
    return sqlite3_step(statement.get()) == SQLITE_ROW ? ColumnText(statement.get(), 0) : QString();
}

// The two actions that must take a backup first; the data tables below choose between them.
enum class Action { ClearHistory, SetBalance };

// Goes through the window as a user would, so the backup is tested as part of the action. The
// balance of 77 differs from the 569.5 of PostTwoEntries, which makes a change visible.
void RunAction(TMainForm& form, Action action) {
    if (action == Action::ClearHistory)
        ClearHistoryThroughWindow(form);
    else
        SetBalanceThroughWindow(form, QStringLiteral("77"));
}

// Gives the known state the checks look for: two entries and a balance of 500 + 100 - 30.5 =
// 569.5. The balance is set first because saving an entry adjusts it.
void PostTwoEntries() {
    SetYE(500);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 30.5));
}

} // namespace

// Each test has a ledger of its own with its own backup folder, so the exact counts and name lists
// cover just what that test put there.
class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void backupIsACheckedCopyWithATimestampedName();
    void keepsTheNewestTen();
    void freshBackupSurvivesTenAheadOfTheClock_data();
    void freshBackupSurvivesTenAheadOfTheClock();
    void takenNameGetsASuffix();
    void leftoversOfAnInterruptedBackupAreRemoved();
    void backupsTakenAtOnceAllArrive();
    void backupIsTheOwnersOnlyWhateverTheUmask();
    void damagedBackupIsDeletedAndRefused_data();
    void damagedBackupIsDeletedAndRefused();
    void actionBacksUpTheStateBeforeIt_data();
    void actionBacksUpTheStateBeforeIt();
    void failedBackupStopsTheAction_data();
    void failedBackupStopsTheAction();
};

void TestBackup::backupIsACheckedCopyWithATimestampedName() {
    LedgerFixture ledger;
    PostTwoEntries();
    const QString path = BackupLedger();
    // Both sides are resolved to canonical paths, so a symbolic link on the way to the temporary
    // folder makes no difference.
    QCOMPARE(QFileInfo(path).canonicalPath(), QFileInfo(BackupFolder(ledger)).canonicalFilePath());
    // A name looks like db-20080315-221530.data, or db-20080315-221530_01.data when the plain one
    // is taken.
    static const QRegularExpression name(QStringLiteral("^db-\\d{8}-\\d{6}(_\\d\\d)?\\.data$"));
    QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
    // Exactly one file: no partial copy or journal may stay beside it.
    QCOMPARE(Backups(ledger), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(TextIn(path, QStringLiteral("select count(*) from Base_SZ")), QStringLiteral("2"));
    QCOMPARE(TextIn(path, QStringLiteral("select JE from Base_ZT")), QStringLiteral("569.5"));
    QCOMPARE(TextIn(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TestBackup::keepsTheNewestTen() {
    LedgerFixture ledger;
    QStringList made;
    // Makes 13 backups, each with its own balance from 0 to 12. Several of them fall within one
    // second, so names with a suffix must sort in the order they were made too.
    for (int i = 0; i < kKeptBackups + 3; ++i) {
        SetYE(i);
        made << QFileInfo(BackupLedger()).fileName();
    }
    // The first three are gone and the other ten remain, in the order of their making.
    QCOMPARE(Backups(ledger), made.mid(3));
    const QString newest = BackupFolder(ledger) + u'/' + made.last();
    // The last balance set was 12, that is kKeptBackups + 2; finding it proves that the newest
    // name holds the newest state.
    QCOMPARE(TextIn(newest, QStringLiteral("select JE from Base_ZT")).toDouble(),
             double(kKeptBackups + 2));
    QCOMPARE(TextIn(newest, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// The first case has future dates in the names alone, the second in the modification times as
// well, so neither may decide that the fresh backup is the oldest.
void TestBackup::freshBackupSurvivesTenAheadOfTheClock_data() {
    QTest::addColumn<bool>("futureTimes");
    QTest::newRow("names ahead of the clock") << false;
    QTest::newRow("names and file times ahead of the clock") << true;
}

// Ten backups taken while the clock was ahead, or copied in: the backup taken
// before the history is cleared must still be there afterwards.
void TestBackup::freshBackupSurvivesTenAheadOfTheClock() {
    QFETCH(bool, futureTimes);
    LedgerFixture ledger;
    ScriptedDialogs dialogs;
    // Taken while the ledger is still empty, to serve as valid content for the ten copies. Their
    // entry count of 0 tells them from the fresh backup, which must hold 2.
    const QString emptyLedger = BackupLedger();
    QStringList ahead;
    for (int i = 0; i < kKeptBackups; ++i) {
        // For i = 7 this gives db-20991231-235907.data, which sorts after any name of today.
        ahead << QStringLiteral("db-20991231-2359%1.data").arg(i, 2, 10, QChar(u'0'));
        const QString path = BackupFolder(ledger) + u'/' + ahead.last();
        QVERIFY(QFile::copy(emptyLedger, path));
        QFile file(path);
        // Qt can set a file's time only while the file is open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (futureTimes)
            QVERIFY(file.setFileTime(QDateTime(QDate(2099, 12, 31), QTime(23, 59, i)),
                                     QFileDevice::FileModificationTime));
    }
    // Leaves exactly ten files, all dated ahead, so the next backup is the eleventh and one has to
    // be removed.
    QVERIFY(QFile::remove(emptyLedger));
    PostTwoEntries();
    TMainForm form;
    form.show();
    // Clearing takes its own backup first. By name that one sorts before all the others, so
    // dropping the first name in the list would delete it.
    ClearHistoryThroughWindow(form);

    for (const auto& box : dialogs.shown)
        QVERIFY2(box.kind != ScriptedDialogs::Kind::Error, qPrintable(box.text));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 0);
    QStringList fresh = Backups(ledger);
    // Still ten: the fresh backup came in and one of the future ones went out.
    QCOMPARE(fresh.size(), kKeptBackups);
    // What is left after taking out the known names must be the one backup made by the action.
    fresh.removeIf([&](const QString& name) { return ahead.contains(name); });
    QCOMPARE(fresh.size(), 1);
    const QString backup = BackupFolder(ledger) + u'/' + fresh.first();
    QCOMPARE(TextIn(backup, QStringLiteral("select count(*) from Base_SZ")), QStringLiteral("2"));
    QCOMPARE(TextIn(backup, QStringLiteral("select JE from Base_ZT")), QStringLiteral("569.5"));
}

// Files copied in under the names of this second and the next ones stay as
// they are; the backup takes a free name.
void TestBackup::takenNameGetsASuffix() {
    LedgerFixture ledger;
    const QString first = BackupLedger();
    const QDateTime now = QDateTime::currentDateTime();
    QStringList copiedIn;
    // Covers three seconds, since the clock may move on between this loop and the backup below.
    for (int second = 0; second < 3; ++second) {
        const QString path =
            BackupFolder(ledger) +
            now.addSecs(second).toString(QStringLiteral("'/db-'yyyyMMdd-HHmmss'.data'"));
        // QFile::copy does not overwrite. If the first backup already has this second's name, the
        // copy fails and is not listed; that file is covered by the comparison with first.
        if (QFile::copy(first, path)) copiedIn << path;
    }
    // The files copied in hold the balance 0, so 42 can come only from the new backup.
    SetYE(42);
    const QString path = BackupLedger();
    QVERIFY2(!copiedIn.contains(path) && path != first, qPrintable(path));
    QCOMPARE(TextIn(path, QStringLiteral("select JE from Base_ZT")).toDouble(), 42.0);
    // A backup written over one of these files would show 42 here.
    for (const QString& other : std::as_const(copiedIn))
        QCOMPARE(TextIn(other, QStringLiteral("select JE from Base_ZT")).toDouble(), 0.0);
}

void TestBackup::leftoversOfAnInterruptedBackupAreRemoved() {
    LedgerFixture ledger;
    // No backup has been taken yet, so the folder may not exist.
    QVERIFY(QDir().mkpath(BackupFolder(ledger)));
    // Names of partial copies without a process number, one of them a journal; all three must go.
    for (const QString& name : {QStringLiteral(".db-20261220-221530.data.partial"),
                                QStringLiteral(".db-20261220-221530.data.partial-journal"),
                                QStringLiteral(".db-20261219-080000_01.data.partial")}) {
        QFile leftover(BackupFolder(ledger) + u'/' + name);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("half a copy");
    }
    // Another process's copy in progress stays; one of an earlier process that
    // had the same number (written before that number's process started) goes.
    const QString running = QStringLiteral(".db-20261221-090000.data.%1.partial")
                                .arg(QCoreApplication::applicationPid());
    // Carries the number of this running process as well, so the number alone cannot decide: the
    // file's time has to be compared with the start of the process.
    const QString reused = QStringLiteral(".db-20200101-000000.data.%1.partial")
                               .arg(QCoreApplication::applicationPid());
    for (const QString& name : {running, reused}) {
        QFile partial(BackupFolder(ledger) + u'/' + name);
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("a copy being written");
    }
    // The time is set once the content is written and the first handle is closed, because writing
    // would renew it.
    QFile earlier(BackupFolder(ledger) + u'/' + reused);
    QVERIFY(earlier.open(QIODevice::ReadWrite));
    QVERIFY(earlier.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                QFileDevice::FileModificationTime));
    earlier.close();
    const QString path = BackupLedger();
    // The list is exact: the running copy, whose leading dot sorts first, and the new backup. The
    // three old leftovers and the reused number are gone.
    QCOMPARE(Backups(ledger), (QStringList{running, QFileInfo(path).fileName()}));
}

// purso-cli backup may run beside the window and beside another backup:
// started together, each one's copy arrives whole under a name of its own.
void TestBackup::backupsTakenAtOnceAllArrive() {
    LedgerFixture ledger;
    if (LedgerFixture::OnServer()) QSKIP("the copies here are of a ledger file");
    // Thirty years of generated entries, to give each copy something to do.
    FillGeneratedLedger(ledger, QDate(1990, 1, 1), QDate(2019, 12, 31));
    // Some megabytes, so that the copies overlap.
    ledger.Exec(QStringLiteral("update Base_SZ set Remark = hex(randomblob(200))"));
    // The processes started below open the ledger file themselves, so this test lets go of it
    // first.
    ledger.Module()->ADOConnection1.Close();
    constexpr int kAtOnce = 4;
    // Two rounds of four make eight backups, fewer than the ten that are kept, so none may be
    // missing at the end. The second round starts with finished backups already in the folder.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < kAtOnce; ++i) {
            // All four are started before the first is waited for; waiting inside this loop would
            // run them one after the other.
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(CliPath(), {QStringLiteral("--dir"), ledger.ProgramDir(),
                                           QStringLiteral("backup")});
        }
        for (const auto& run : runs) {
            // The limit is in milliseconds, two minutes for each process; running out of time
            // counts as a failure.
            QVERIFY(run->waitForFinished(120000));
            QVERIFY2(run->exitCode() == 0, run->readAllStandardError().constData());
        }
    }
    const QStringList backups = Backups(ledger);
    QCOMPARE(backups.size(), 2 * kAtOnce);
    for (const QString& name : backups) {
        // Backups also lists hidden files, so a partial copy left behind fails here by its leading
        // dot.
        QVERIFY2(name.startsWith(QStringLiteral("db-")) && name.endsWith(QStringLiteral(".data")),
                 qPrintable(name));
        QCOMPARE(
            TextIn(BackupFolder(ledger) + u'/' + name, QStringLiteral("PRAGMA integrity_check")),
            QStringLiteral("ok"));
    }
}

// The backups hold every entry: no one but their owner may read them.
void TestBackup::backupIsTheOwnersOnlyWhateverTheUmask() {
    // With a umask of 0 the system removes no permissions, so any restriction must come from the
    // backup code itself. The umask belongs to the whole process and is put back before the first
    // check, because a failing check leaves the function at once.
    const mode_t umask = ::umask(0);
    LedgerFixture ledger;
    const QString path = BackupLedger();
    ::umask(umask);
    // Every right of the group and of others; the owner's rights are left out, as they are not in
    // question.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    // The folder is held to the same rule, so that others cannot even list the names.
    QCOMPARE(QFile::permissions(BackupFolder(ledger)) & others, QFileDevice::Permissions());
}

// The numbers select the cases of the switch in the test.
void TestBackup::damagedBackupIsDeletedAndRefused_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("header only") << 0;
    QTest::newRow("cut half-way") << 1;
    QTest::newRow("second page overwritten") << 2;
    QTest::newRow("not a database") << 3;
}

void TestBackup::damagedBackupIsDeletedAndRefused() {
    QFETCH(int, damage);
    LedgerFixture ledger;
    // Each remark is 200 characters of three bytes in UTF-8, about 120,000 bytes for all entries.
    // The file therefore has many pages, and cutting or overwriting part of it hits real content.
    for (int i = 0; i < 200; ++i)
        SaveSZ(Entry(QStringLiteral("SR0803%1").arg(i, 5, 10, QChar(u'0')), Day(2008, 3, 15),
                     kIncome, i, QStringLiteral("工资"), QString(200, u'备')));
    const QString path = BackupLedger();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    switch (damage) {
    case 0:
        // A SQLite file begins with a header of 100 bytes, so this still looks like a database but
        // has no pages.
        bytes.truncate(100);
        break;
    case 1:
        // The header and the first pages are intact; the rest of the file is missing.
        bytes.truncate(bytes.size() / 2);
        break;
    case 2:
        // With pages of 4096 bytes, the second begins at offset 4096. The length stays the same,
        // so only a check of the content can notice the damage.
        bytes.replace(4096, 3000, QByteArray(3000, '\x5a'));
        break;
    default:
        bytes = "just some text\n";
    }
    // Truncate matters for the shorter versions: without it the old bytes would remain behind the
    // new ones.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing writes out what is still buffered, so that VerifyBackup sees the damaged file.
    file.close();

    try {
        VerifyBackup(path);
        // Reached only when nothing was thrown; QFAIL records the failure and returns from the
        // test.
        QFAIL("a damaged backup passed its check");
    } catch (const EDatabaseError& error) {
        // The message has to start with the words that tell the user the backup failed, whatever
        // the cause.
        QVERIFY2(error.Message().startsWith(QStringLiteral("备份数据库失败：")),
                 qPrintable(error.Message()));
    }
    // The rejected copy must be gone, so that it cannot later pass for a usable backup.
    QVERIFY(!QFile::exists(path));
}

void TestBackup::actionBacksUpTheStateBeforeIt_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<qlonglong>("entriesAfter");
    QTest::addColumn<double>("balanceAfter");
    // Clearing removes both entries but keeps the balance of 569.5; setting the balance keeps both
    // entries and changes the balance to 77.
    QTest::newRow("clear the history") << Action::ClearHistory << 0LL << 569.5;
    QTest::newRow("set the balance") << Action::SetBalance << 2LL << 77.0;
}

void TestBackup::actionBacksUpTheStateBeforeIt() {
    QFETCH(Action, action);
    QFETCH(qlonglong, entriesAfter);
    QFETCH(double, balanceAfter);
    WindowDriver window;
    LedgerFixture& ledger = window.ledger;
    const ScriptedDialogs& dialogs = window.dialogs;
    // Posted before the window opens, so the state to be backed up is complete before the action
    // starts.
    PostTwoEntries();
    window.OpenWindow();
    RunAction(*window.form, action);

    // An error box would mean that the action was stopped, so its text is reported before the less
    // telling checks below.
    for (const auto& box : dialogs.shown)
        QVERIFY2(box.kind != ScriptedDialogs::Kind::Error, qPrintable(box.text));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(),
             entriesAfter);
    QCOMPARE(GetYE(), balanceAfter);
    const QStringList backups = Backups(ledger);
    // One action makes one backup; posting the entries makes none.
    QCOMPARE(backups.size(), 1);
    const QString backup = BackupFolder(ledger) + u'/' + backups.first();
    // The same two values are expected for both actions, since the copy shows the ledger as it was
    // before the click: two entries and 569.5.
    QCOMPARE(TextIn(backup, QStringLiteral("select count(*) from Base_SZ")), QStringLiteral("2"));
    QCOMPARE(TextIn(backup, QStringLiteral("select JE from Base_ZT")), QStringLiteral("569.5"));
}

void TestBackup::failedBackupStopsTheAction_data() {
    QTest::addColumn<Action>("action");
    QTest::newRow("clear the history") << Action::ClearHistory;
    QTest::newRow("set the balance") << Action::SetBalance;
}

void TestBackup::failedBackupStopsTheAction() {
    QFETCH(Action, action);
    WindowDriver window;
    LedgerFixture& ledger = window.ledger;
    const ScriptedDialogs& dialogs = window.dialogs;
    PostTwoEntries();
    // A file where the backup folder should be: the folder cannot be made.
    QFile blocker(BackupFolder(ledger));
    // Opening for writing is enough to create the empty file that takes the folder's place.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window.OpenWindow();
    RunAction(*window.form, action);

    // The error has to be the last thing shown: no message of success may follow it.
    QCOMPARE(dialogs.shown.last().kind, ScriptedDialogs::Kind::Error);
    QVERIFY2(dialogs.shown.last().text.startsWith(QStringLiteral("备份数据库失败：")),
             qPrintable(dialogs.shown.last().text));
    // Neither action may have gone ahead: clearing would leave 0 entries, and setting the balance
    // would leave 77 instead of 569.5.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 2);
    QCOMPARE(GetYE(), 569.5);
    // The failed attempt must leave the ledger itself undamaged as well.
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
}

// Supplies main; the moc output included below is needed because the class is declared in this
// .cpp file.
QTEST_MAIN(TestBackup)
#include "test_backup.moc"
