// A backup put back in place of the ledger: through the live connection after
// a save that was killed half-way (where copying files over the ledger
// corrupts it), refused whole when the file is not a sound ledger of these
// settings, and run by the purso-restore tool.
#include "app/single_instance.h"
#include "common/core/errors.h"
#include "platform/db/file_identity.h"
#include "platform/db/sqlite_handle.h"
#include "store/backup.h"
#include "store/delivery.h"
#include "store/ledger.h"
#include "store/ledger_files.h"
#include "store/restore.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/store_entries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The sum PostTwoEntriesAndBackUp arrives at, so the two change together. This value, and the
// 1569.5 reached after PostFortyMore, are exact in binary, which lets a plain != on the double be
// used as well as QCOMPARE.
constexpr double kBackedUpBalance = 569.5;

// What a ledger file holds, read through a handle of the test's own.
struct Books {
    // "ok" for a sound file. When the check reports several problems their texts are joined
    // without a separator, so tests compare the whole string with "ok".
    QString integrity;
    QStringList entries; // voucher numbers in order
    // Stays 0 when Base_ZT has no row.
    double balance = 0;
};

// Opened for writing although it just reads: SQLite has to write to the file to roll back a hot
// journal lying beside it. restoresOverAKilledSave relies on that to see what a copied journal
// does to a copied backup, so calling this can change the file.
Books BooksIn(const QString& path) {
    SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READWRITE);
    Books books;
    SqliteStatement check = PrepareStatement(db.get(), QStringLiteral("PRAGMA integrity_check"));
    while (sqlite3_step(check.get()) == SQLITE_ROW)
        books.integrity += ColumnText(check.get(), 0);
    SqliteStatement rows =
        PrepareStatement(db.get(), QStringLiteral("select DH from Base_SZ order by DH"));
    // Stops at the first result that is not a row, so an error while reading gives a short list,
    // which the comparisons of entries and their count then show.
    while (sqlite3_step(rows.get()) == SQLITE_ROW)
        books.entries << ColumnText(rows.get(), 0);
    SqliteStatement balance = PrepareStatement(db.get(), QStringLiteral("select JE from Base_ZT"));
    if (sqlite3_step(balance.get()) == SQLITE_ROW)
        books.balance = sqlite3_column_double(balance.get(), 0);
    return books;
}

// Index 0 is the income entry and index 1 the expense. They stand in ascending order because
// BooksIn sorts by DH and the two lists are compared element by element.
const QStringList kBackedUpEntries{QStringLiteral("SR080315001"), QStringLiteral("ZC080315001")};

// The state every backup of these tests holds: 500 + 100 - 30.5.
QString PostTwoEntriesAndBackUp() {
    // The opening balance is set first and the two entries move it from there. The path returned
    // is the file the tests later restore, copy or damage.
    SetYE(500);
    SaveSZ(Entry(kBackedUpEntries[0], Day(2008, 3, 15), kIncome, 100));
    SaveSZ(Entry(kBackedUpEntries[1], Day(2008, 3, 15), kExpense, 30.5));
    return BackupLedger();
}

// The books move on after the backup: forty entries of 25, each on a page
// of its own, so that a save writes to several pages of the file.
void PostFortyMore() {
    // Numbers run from SR080401001 to SR080401040, the counter padded to three digits. The balance
    // rises by 40 * 25 = 1000, and the long note of 1500 characters is what makes each entry fill
    // a page.
    for (int i = 1; i <= 40; ++i)
        SaveSZ(Entry(QStringLiteral("SR080401%1").arg(i, 3, 10, QChar(u'0')), Day(2008, 4, 1),
                     kIncome, 25, QStringLiteral("工资"), QString(1500, u'记')));
}

QString ToolPath(const QString& name) {
    // The helper programs have to be built into the directory of this test's executable; started
    // from elsewhere they would not be found.
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

void CopyFile(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so an existing target goes first. A target that is not
    // there makes remove return false, which does not matter here.
    QFile::remove(to);
    // A failed QVERIFY2 returns from this helper alone; the caller runs on, with the test already
    // marked as failed.
    QVERIFY2(QFile::copy(from, to), qPrintable(from + QStringLiteral(" -> ") + to));
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    // A missing file reads as empty. The Flaw::Missing case depends on this: its bytes are empty
    // before the refusal and must still be empty after it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    // The written bytes may sit in a buffer until the QFile is destroyed at the end of the
    // function, so the next reader opens the file after that point.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void ExecIn(const QString& path, const QString& sql) {
    // Works through a handle of its own, apart from the ledger's live connection, so a backup can
    // be altered without the program under test taking part.
    SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READWRITE);
    ExecuteStatements(db.get(), sql);
}

// Where the page that holds the entries starts in the file.
qsizetype EntriesPageOffset(const QString& path) {
    // SQLite numbers pages from 1, hence the minus one: a root page of 5 with pages of 4096 bytes
    // starts at 4 * 4096 = 16384. Without the table the result is 0, the start of the file header.
    SqliteDatabase db = OpenSqliteFile(path, SQLITE_OPEN_READONLY);
    SqliteStatement page = PrepareStatement(
        db.get(), QStringLiteral("select (rootpage - 1) * (select page_size from pragma_page_size) "
                                 "from sqlite_master where name='Base_SZ'"));
    return sqlite3_step(page.get()) == SQLITE_ROW ? sqlite3_column_int(page.get(), 0) : 0;
}

// The ways a chosen file can be unfit. A new one needs a branch in FlawedBackup, whose default
// hands back an undamaged copy, and a row with its expected reason in the data function of the
// test.
enum class Flaw {
    Missing,
    NotADatabase,
    CutHalfWay,
    DamagedPage,
    ForeignFile,
    NewerVersion,
    OtherDatabasePassword,
    ExtraTrigger,
    KilledSaveBesideIt,
    TheLedgerItself
};

// Makes the file the test asks to restore, from a sound backup of the ledger.
QString FlawedBackup(Flaw flaw, const LedgerFixture& ledger, const QString& good,
                     const QTemporaryDir& scratch) {
    // Just a name so far. Nothing has been created there, which is all the Missing case needs.
    QString path = scratch.filePath(QStringLiteral("chosen.data"));
    if (flaw == Flaw::TheLedgerItself) return ledger.DatabasePath();
    if (flaw == Flaw::Missing) return path;
    if (flaw == Flaw::OtherDatabasePassword) {
        // The trailing slash matters, since the ledger's file name is appended directly. The other
        // ledger differs from the fixture's default settings in its database password alone, so
        // that password is the one thing left to refuse it for.
        const QString other = scratch.filePath(QStringLiteral("other/"));
        ConnectionSettings settings = LedgerFixture::DefaultSettings();
        settings.DatabasePassword = QStringLiteral("another-password");
        DeliverLedger(other, settings);
        return other + purso::LedgerDatabaseName();
    }
    // From here on the flaw is worked into a copy; the good backup stays as it was taken.
    CopyFile(good, path);
    QByteArray bytes = Bytes(path);
    switch (flaw) {
    case Flaw::NotADatabase:
        WriteBytes(path, "just some text\n");
        break;
    case Flaw::CutHalfWay:
        // The first half keeps the SQLite header, so the file still looks like a database and has
        // to be refused for its missing pages instead.
        WriteBytes(path, bytes.left(bytes.size() / 2));
        break;
    // The replacement is as long as what it replaces, so the file keeps its size. The 100 bytes
    // cover the start of the table's root page, where SQLite keeps the page header and the first
    // cell pointers.
    case Flaw::DamagedPage: {
        // The entries' page: the header, the schema and the password check stay sound.
        WriteBytes(path, bytes.replace(EntriesPageOffset(path), 100, QByteArray(100, '\x5a')));
        break;
    }
    case Flaw::ForeignFile:
        // Zero is what SQLite reports for a database whose program never set an id. Tables and
        // rows stay those of a real ledger.
        ExecIn(path, QStringLiteral("PRAGMA application_id=0"));
        break;
    case Flaw::NewerVersion:
        // One above the current version is the nearest value that must be refused, and it moves
        // along when the schema version is raised.
        ExecIn(path, QStringLiteral("PRAGMA user_version=%1").arg(kLedgerUserVersion + 1));
        break;
    case Flaw::KilledSaveBesideIt:
        // The database itself stays sound; the journal's presence is the flaw. SQLite pairs a
        // journal with its database by name, the path followed by "-journal".
        WriteBytes(path + QStringLiteral("-journal"), QByteArray(512, '\x01'));
        break;
    case Flaw::ExtraTrigger:
        // The trigger has changed nothing yet, so balance and entries still look right. It would
        // add a million on the next insert, which means the refusal has to come from the schema
        // and not from the rows.
        ExecIn(path, QStringLiteral("CREATE TRIGGER Base_SZ_Bonus AFTER INSERT ON Base_SZ BEGIN "
                                    "UPDATE Base_ZT SET JE = JE + 1000000; END"));
        break;
    default:
        break;
    }
    return path;
}

// The ledger holds what PostTwoEntriesAndBackUp and PostFortyMore left.
void ExpectRefusedWithLedgerUnchanged(LedgerFixture& ledger, const QString& chosen,
                                      const QString& reason) {
    // Snapshots are taken before the attempt. Comparing bytes is stricter than comparing contents:
    // a write that left the same rows would still show.
    const QByteArray chosenBytes = Bytes(chosen);
    const QByteArray ledgerBytes = Bytes(ledger.DatabasePath());
    const QString backupFolder = ledger.BackupFolder();
    // Names in the folder show both kinds of change: a backup added too early, before the chosen
    // file was judged, and an old one removed by the retention.
    const QStringList backups = QDir(backupFolder).entryList(QDir::Files);

    // QFAIL leaves the helper when nothing was thrown. An exception of another type is not caught
    // here and so does not pass for a refusal.
    try {
        RestoreBackup(chosen);
        QFAIL("a flawed backup was restored");
    } catch (const EDatabaseError& error) {
        // The prefix is common to these refusals, while the reason may stand anywhere after it, so
        // the file path inside the message need not be known.
        const QString expected = QStringLiteral("恢复备份失败：");
        QVERIFY2(error.Message().startsWith(expected) && error.Message().contains(reason),
                 qPrintable(error.Message()));
    }
    QCOMPARE(Bytes(ledger.DatabasePath()), ledgerBytes);
    QCOMPARE(Bytes(chosen), chosenBytes);
    QCOMPARE(QDir(backupFolder).entryList(QDir::Files), backups);
    // Read through the program's own connection, so it also shows that the connection still works
    // after a refusal: 569.5 + 1000 = 1569.5. The next line counts 2 + 40 entries through a
    // separate handle.
    QCOMPARE(GetYE(), kBackedUpBalance + 40 * 25);
    QCOMPARE(BooksIn(ledger.DatabasePath()).entries.size(), kBackedUpEntries.size() + 40);
}

struct ToolRun {
    // The value -1 stays when the tool did not start, ran out of time or crashed, and matches none
    // of the codes 0, 1 and 2 that the tests expect.
    int exitCode = -1;
    QString output; // standard output, then standard error
};

ToolRun RunRestoreTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(ToolPath(QStringLiteral("purso-restore")), arguments);
    ToolRun run;
    // Returning early destroys the QProcess, which kills a tool still running after the 60
    // seconds.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = tool.exitCode();
    run.output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return run;
}

} // namespace

// QtTest calls a slot ending in _data first to fill the rows for the slot of the same name. Each
// test builds its own LedgerFixture, so no ledger is carried from one row or test to the next.
class TestRestore : public QObject {
    Q_OBJECT

private slots:
    void restoresOverAKilledSave_data();
    void restoresOverAKilledSave();
    void laterReadsOnTheConnectionSeeTheRestoredLedger();
    void refusesAFileThatIsNotASoundLedgerOfTheseSettings_data();
    void refusesAFileThatIsNotASoundLedgerOfTheseSettings();
    void refusesContentTheProgramCannotWorkWith_data();
    void refusesContentTheProgramCannotWorkWith();
    void keepsTheBackupBeingRestored();
    void backupOfTheFirstSchemaIsBroughtUpToDate();
    void toolRestoresOrRefuses_data();
    void toolRestoresOrRefuses();
};

void TestRestore::restoresOverAKilledSave_data() {
    // Counts from 1 and names the page write at which the helper dies: 1 leaves no page written, 3
    // leaves two. The later values give a ledger file that is part old and part new.
    QTest::addColumn<int>("killAtWrite");
    QTest::newRow("before the first page of the commit") << 1;
    QTest::newRow("after one page") << 2;
    QTest::newRow("after two pages") << 3;
}

// Purso is killed while it writes a save into db.data: the save's rollback
// journal is left beside it, hot. Copying a backup over db.data would have
// that journal played back into the copy; the restore goes through the
// connection, which rolls the killed save back first.
void TestRestore::restoresOverAKilledSave() {
    QFETCH(int, killAtWrite);
    LedgerFixture ledger;
    const QString backup = PostTwoEntriesAndBackUp();
    PostFortyMore();
    // The helper process is about to save into the same file, so this process lets go of it first.
    ledger.Module()->ADOConnection1.Close();

    QProcess poster;
    poster.start(ToolPath(QStringLiteral("crash_poster")),
                 {ledger.ProgramDir(), QStringLiteral("7"), QString::number(killAtWrite)});
    QVERIFY(poster.waitForFinished(60000));
    // A normal exit would mean that the save was not interrupted, and the rest of the test would
    // then cover an ordinary restore.
    QCOMPARE(poster.exitStatus(), QProcess::CrashExit);
    QVERIFY2(poster.readAllStandardOutput().isEmpty(), "the killed save was reported as saved");
    const QString journal = ledger.DatabasePath() + QStringLiteral("-journal");
    QVERIFY(QFile::exists(journal));

    // The copy the old instructions made goes wrong in this very situation.
    QTemporaryDir copied;
    // The names have to match, db.data and db.data-journal, or SQLite would not take the second
    // file for the journal of the first.
    CopyFile(backup, copied.filePath(QStringLiteral("db.data")));
    CopyFile(journal, copied.filePath(QStringLiteral("db.data-journal")));
    const Books spoilt = BooksIn(copied.filePath(QStringLiteral("db.data")));
    // One difference is enough, because which part suffers depends on the pages the journal holds
    // for this killAtWrite.
    QVERIFY2(spoilt.integrity != QStringLiteral("ok") || spoilt.balance != kBackedUpBalance ||
                 spoilt.entries != kBackedUpEntries,
             "a backup copied beside the journal came through whole: the fixture lost its point");

    // The returned path is the backup RestoreBackup takes of the ledger it is about to replace,
    // read again below.
    const QString before = RestoreBackup(backup);
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(GetYE(), kBackedUpBalance);
    const Books restored = BooksIn(ledger.DatabasePath());
    QCOMPARE(restored.integrity, QStringLiteral("ok"));
    QCOMPARE(restored.entries, kBackedUpEntries);
    QCOMPARE(restored.balance, kBackedUpBalance);
    // The ledger as the kill left it, its killed save rolled back, is kept.
    const Books kept = BooksIn(before);
    QCOMPARE(kept.integrity, QStringLiteral("ok"));
    // Two plus forty: the entries saved before the kill are there, and the one the helper was
    // saving is not. The balance agrees at 1569.5.
    QCOMPARE(kept.entries.size(), kBackedUpEntries.size() + 40);
    QCOMPARE(kept.balance, kBackedUpBalance + 40 * 25);
}

// Statements compiled before the restore, and the result left open on the
// shared query, must not show the pages that were replaced.
void TestRestore::laterReadsOnTheConnectionSeeTheRestoredLedger() {
    LedgerFixture ledger;
    const QString backup = PostTwoEntriesAndBackUp();
    // Frees ZC080315001 again, so the number NewDH proposes tells the two states apart: 001 before
    // the restore, 002 once the deleted entry is back.
    DeleteSZ(kBackedUpEntries[1]);
    PostFortyMore();
    SetYE(7);
    // These two calls have to come before the restore. They run the same reads that are repeated
    // after it, so anything kept from the old pages would come out below.
    QCOMPARE(NewDH(QStringLiteral("ZC"), Day(2008, 3, 15)), QStringLiteral("ZC080315001"));
    QCOMPARE(GetYE(), 7.0);

    RestoreBackup(backup);
    QCOMPARE(GetYE(), kBackedUpBalance);
    QCOMPARE(NewDH(QStringLiteral("ZC"), Day(2008, 3, 15)), QStringLiteral("ZC080315002"));
    // Forty numbers were used on this day before the restore. A stale read would lead to 041
    // instead of 001.
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 4, 1)), QStringLiteral("SR080401001"));
    // Saving has to work too, not just reading: 569.5 + 0.5 = 570, and the two restored entries
    // become three.
    SaveSZ(Entry(QStringLiteral("SR080316001"), Day(2008, 3, 16), kIncome, 0.5));
    QCOMPARE(GetYE(), kBackedUpBalance + 0.5);
    const Books books = BooksIn(ledger.DatabasePath());
    QCOMPARE(books.integrity, QStringLiteral("ok"));
    QCOMPARE(books.entries.size(), 3);
}

void TestRestore::refusesAFileThatIsNotASoundLedgerOfTheseSettings_data() {
    QTest::addColumn<Flaw>("flaw");
    // Part of the message, worded differently for each flaw, so a file refused for the wrong
    // reason fails the test.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << Flaw::Missing << QStringLiteral("不存在");
    QTest::newRow("not a database") << Flaw::NotADatabase << QStringLiteral("不是数据库文件");
    QTest::newRow("cut half-way") << Flaw::CutHalfWay << QStringLiteral("不完整");
    QTest::newRow("a damaged page") << Flaw::DamagedPage << QStringLiteral("未通过完整性检查");
    QTest::newRow("another program's file")
        << Flaw::ForeignFile << QStringLiteral("不是本程序的文件");
    QTest::newRow("a newer version")
        << Flaw::NewerVersion << QStringLiteral("由更新版本的程序创建");
    QTest::newRow("another database password")
        << Flaw::OtherDatabasePassword << QStringLiteral("数据库密码不正确");
    QTest::newRow("a trigger of someone else's")
        << Flaw::ExtraTrigger
        << QStringLiteral("不能使用：账本文件包含本程序以外的对象，已拒绝打开：Base_SZ_Bonus");
    QTest::newRow("a killed save's journal beside it")
        << Flaw::KilledSaveBesideIt << QStringLiteral("旁边留有一次中断的保存");
    QTest::newRow("the ledger itself")
        << Flaw::TheLedgerItself << QStringLiteral("就是正在使用的账本文件");
}

void TestRestore::refusesAFileThatIsNotASoundLedgerOfTheseSettings() {
    QFETCH(Flaw, flaw);
    QFETCH(QString, reason);
    LedgerFixture ledger;
    const QString good = PostTwoEntriesAndBackUp();
    PostFortyMore();
    QTemporaryDir scratch;
    // The file is crafted after the forty entries are posted, so for TheLedgerItself the chosen
    // path is the live ledger in its final state.
    ExpectRefusedWithLedgerUnchanged(ledger, FlawedBackup(flaw, ledger, good, scratch), reason);
}

// What a restore must refuse even though the file opens as a ledger: the
// program could not work with it, and after the refusal the ledger, the
// chosen file and the backups are exactly as they were.
void TestRestore::refusesContentTheProgramCannotWorkWith_data() {
    // The SQL is run on a copy of a sound backup, so each row differs from a good file by what it
    // says here.
    QTest::addColumn<QString>("craft");
    QTest::addColumn<QString>("reason");
    // Lowers the version number and leaves the tables, so the two contradict each other.
    QTest::newRow("a first-version backup already holding the import tables")
        << QStringLiteral("PRAGMA user_version=1")
        << QStringLiteral("是第 1 版的账本，却含有以后版本才有的表或索引：Base_Import、");
    // The expected version is filled in from the constant, so this row stays right when the schema
    // moves on.
    QTest::newRow("no entries table")
        << QStringLiteral("DROP TABLE Base_SZ")
        << QStringLiteral("缺少第 %1 版账本应有的表或索引：Base_SZ、").arg(kLedgerUserVersion);
    // The import tables are dropped as well. Otherwise the file would be refused for holding them,
    // as in the first row, and the missing entries table would go untested.
    QTest::newRow("no entries table, of the first version")
        << QStringLiteral("DROP TABLE Base_SZ; DROP TABLE Base_Import; DROP TABLE Base_ImportMap;"
                          "PRAGMA user_version=1")
        << QStringLiteral("缺少第 1 版账本应有的表或索引：Base_SZ、");
    QTest::newRow("no balance table, of the first version")
        << QStringLiteral("DROP TABLE Base_ZT; DROP TABLE Base_Import; DROP TABLE Base_ImportMap;"
                          "PRAGMA user_version=1")
        << QStringLiteral("缺少第 1 版账本应有的表或索引：Base_ZT");
    // The backup already has its one row, and two more make three. The count is what gets
    // reported, before the null among them.
    QTest::newRow("three balance rows, one of them null")
        << QStringLiteral(
               "insert into Base_ZT(JE) values(10); insert into Base_ZT(JE) values(NULL)")
        << QStringLiteral("的余额表应恰有一行，实有 3 行");
    QTest::newRow("no balance row")
        << QStringLiteral("delete from Base_ZT") << QStringLiteral("的余额表应恰有一行，实有 0 行");
    QTest::newRow("a null balance")
        << QStringLiteral("update Base_ZT set JE=NULL") << QStringLiteral("的余额不是有效的金额");
    // 9e999 is beyond the range of a double, and SQLite stores it as infinity.
    QTest::newRow("an infinite balance")
        << QStringLiteral("update Base_ZT set JE=9e999") << QStringLiteral("的余额不是有效的金额");
    // A sound number is two letters, six digits of date and three of sequence, as in ZC080315001.
    // Here 260101 is followed by 9999, one digit too many.
    QTest::newRow("a four-digit sequence")
        << QStringLiteral("update Base_SZ set DH='ZC2601019999' where DH='ZC080315001'")
        << QStringLiteral("含有格式不正确的单号：ZC2601019999");
    QTest::newRow("a type the allocator never writes")
        << QStringLiteral("update Base_SZ set DH='XX080315001' where DH='ZC080315001'")
        << QStringLiteral("含有格式不正确的单号：XX080315001");
    // Letters, length and digits all fit; 080230 fails on the calendar alone, as February 2008
    // ends on the 29th.
    QTest::newRow("a day that does not exist")
        << QStringLiteral("update Base_SZ set DH='ZC080230001' where DH='ZC080315001'")
        << QStringLiteral("含有格式不正确的单号：ZC080230001");
    // Having no where clause, the update gives both entries the same number.
    QTest::newRow("a repeated number") << QStringLiteral("update Base_SZ set DH='SR080315001'")
                                       << QStringLiteral("含有重复的单号：SR080315001");
    // One number is null and the other empty; both count as missing, hence 2.
    QTest::newRow("entries without a number")
        << QStringLiteral("update Base_SZ set DH=NULL where DH='ZC080315001';"
                          "update Base_SZ set DH='' where DH='SR080315001'")
        << QStringLiteral("有 2 条收支记录没有单号");
}

void TestRestore::refusesContentTheProgramCannotWorkWith() {
    QFETCH(QString, craft);
    QFETCH(QString, reason);
    LedgerFixture ledger;
    const QString good = PostTwoEntriesAndBackUp();
    PostFortyMore();
    QTemporaryDir scratch;
    const QString chosen = scratch.filePath(QStringLiteral("crafted.data"));
    CopyFile(good, chosen);
    ExecIn(chosen, craft);
    ExpectRefusedWithLedgerUnchanged(ledger, chosen, reason);
    // Nothing of the private copy stays beside the ledger.
    QCOMPARE(QDir(QFileInfo(ledger.DatabasePath()).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("Backup"), QStringLiteral("db.data")}));
}

// Taking the backup of the ledger as it was must not, by the retention of
// the newest ten, remove the very backup the user chose.
void TestRestore::keepsTheBackupBeingRestored() {
    LedgerFixture ledger;
    const QString oldest = PostTwoEntriesAndBackUp();
    // With the oldest this makes exactly kKeptBackups files, so the backup taken by the restore is
    // one too many and the retention would pick the oldest. For ten kept: 1 + 9, then the
    // eleventh.
    for (int i = 1; i < kKeptBackups; ++i) {
        // A different balance in each backup. The last one set, kKeptBackups - 1, identifies the
        // ledger as it stood just before the restore.
        SetYE(i);
        BackupLedger();
    }
    const QString before = RestoreBackup(oldest);
    QVERIFY(QFile::exists(oldest));
    QVERIFY(QFile::exists(before));
    QCOMPARE(GetYE(), kBackedUpBalance);
    QCOMPARE(BooksIn(before).balance, double(kKeptBackups - 1));
}

// A backup taken before the import tables existed (the migration's own
// backup is one) restores, and the ledger is then of this version again.
void TestRestore::backupOfTheFirstSchemaIsBroughtUpToDate() {
    LedgerFixture ledger;
    const QString backup = PostTwoEntriesAndBackUp();
    // The backup file itself is taken back to the first schema; the live ledger keeps the current
    // one.
    ExecIn(backup, SchemaDowngradeSql(1));
    PostFortyMore();
    RestoreBackup(backup);
    QCOMPARE(GetYE(), kBackedUpBalance);
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA user_version")).toLongLong(),
             qlonglong(kLedgerUserVersion));
    // The query fails if the table was not created again, so the zero stands for both present and
    // empty.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_Import")).toLongLong(), 0);
    QCOMPARE(BooksIn(ledger.DatabasePath()).entries.size(), 2);
}

void TestRestore::toolRestoresOrRefuses_data() {
    // Selects how the test prepares the situation; "restore" needs no preparation. The exit codes
    // expected are 0 for a restored ledger, 1 for a refusal and 2 for wrong usage.
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("restored") << QStringLiteral("restore") << 0 << QStringLiteral("已用备份“");
    QTest::newRow("no arguments") << QStringLiteral("usage") << 2
                                  << QStringLiteral("需要一个备份文件和一个程序文件夹");
    QTest::newRow("a damaged backup")
        << QStringLiteral("damaged") << 1 << QStringLiteral("恢复备份失败：备份文件“");
    QTest::newRow("Purso is running")
        << QStringLiteral("locked") << 1
        << QStringLiteral("Purso 正在使用这个程序文件夹，不能恢复。请先关闭 Purso 窗口再试。");
    QTest::newRow("a data folder others can write into")
        << QStringLiteral("unsafe") << 1 << QStringLiteral("”可被其他用户写入，已拒绝使用。");
}

void TestRestore::toolRestoresOrRefuses() {
    QFETCH(QString, run);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    LedgerFixture ledger;
    const QString backup = PostTwoEntriesAndBackUp();
    // Moves the ledger away from the backup, so the final balance tells which happened: 569.5 when
    // restored, 1234 when left alone.
    SetYE(1234);
    ledger.Module()->ADOConnection1.Close();
    if (run == QStringLiteral("damaged")) WriteBytes(backup, "just some text\n");
    // Adds write permission for others to those the folder already has, so nothing but that one
    // bit changes.
    if (run == QStringLiteral("unsafe"))
        QVERIFY(QFile::setPermissions(
            ledger.ProgramDir() + QStringLiteral("Data"),
            QFile::permissions(ledger.ProgramDir() + QStringLiteral("Data")) | QFile::WriteOther));
    // Declared outside the condition so that the lock lives until the end of the test and is still
    // held while the tool runs.
    std::unique_ptr<SingleInstanceLock> running;
    if (run == QStringLiteral("locked"))
        running = std::make_unique<SingleInstanceLock>(ledger.ProgramDir());

    const ToolRun result = RunRestoreTool(
        run == QStringLiteral("usage") ? QStringList{} : QStringList{backup, ledger.ProgramDir()});
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    QVERIFY2(result.output.contains(said), qPrintable(result.output));
    // Checked on refusals too: the ledger must still be sound and hold 1234.
    const Books books = BooksIn(ledger.DatabasePath());
    QCOMPARE(books.integrity, QStringLiteral("ok"));
    QCOMPARE(books.balance, exitCode == 0 ? kBackedUpBalance : 1234.0);
}

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
