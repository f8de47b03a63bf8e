// Delivering a new ledger: the three files, their identity and permissions, the
// indexes the reads rely on, and never overwriting what is already there.
#include "app/connect.h"
#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"
#include "store/delivery.h"
#include "store/ledger.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// Lets QtTest carry ConnectionSettings through a data column, which stores its values by meta
// type. It has to stand at global scope, ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(ConnectionSettings)

namespace {

// Lists the files directly in dir and in its Data folder, sorted so that lists compare by content.
// Hidden files are included, so a stray temporary file would show up. Folders are not listed, so
// an empty Data goes unnoticed. Since "Data" is appended as it stands, dir must end in a slash.
QStringList FilesUnder(const QString& dir) {
    QStringList files;
    const QDir root(dir);
    for (const QFileInfo& info :
         root.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        files << info.fileName();
    const QDir data(dir + QStringLiteral("Data"));
    for (const QFileInfo& info :
         data.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        files << QStringLiteral("Data/") + info.fileName();
    files.sort();
    return files;
}

// Kept in the sorted order that FilesUnder returns, because the two are compared as lists.
const QStringList kDelivered{QStringLiteral("Data/db.data"), QStringLiteral("Purso.conf"),
                             QStringLiteral("Purso.ini")};

// The tool is looked for beside the test program. Tests that run it skip when it is not there.
QString InitDbTool() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/purso-initdb");
}

// The permission bits as stat gives them, -1 when there is no such file.
int ModeOf(const QString& path) {
    struct stat info {};
    // encodeName gives the bytes the file system uses, which matters for the Chinese folder names
    // in these tests.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    return static_cast<int>(info.st_mode & 07777);
}

// Sets the process's umask for as long as it lives.
class UmaskForNow {
public:
    // umask returns the mask it replaces, so a single call both sets the new one and learns what
    // to put back.
    explicit UmaskForNow(int mask) : before_(::umask(static_cast<mode_t>(mask))) {}
    ~UmaskForNow() { ::umask(before_); }
    // A copy would set the old mask again at the end of its own life, perhaps while the original
    // still relies on the new one.
    UmaskForNow(const UmaskForNow&) = delete;
    UmaskForNow& operator=(const UmaskForNow&) = delete;

private:
    mode_t before_;
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The catalogue a new ledger is delivered with, as the entry pages list it.
const QStringList kDefaultItems{QStringLiteral("收入 工资"),     QStringLiteral("收入 奖金"),
                                QStringLiteral("收入 理财收益"), QStringLiteral("收入 红包"),
                                QStringLiteral("收入 其他收入"), QStringLiteral("支出 餐饮"),
                                QStringLiteral("支出 买菜"),     QStringLiteral("支出 交通"),
                                QStringLiteral("支出 购物"),     QStringLiteral("支出 居住"),
                                QStringLiteral("支出 水电燃气"), QStringLiteral("支出 通讯"),
                                QStringLiteral("支出 医疗"),     QStringLiteral("支出 教育"),
                                QStringLiteral("支出 娱乐"),     QStringLiteral("支出 人情往来"),
                                QStringLiteral("支出 其他支出")};

// "type item" of every catalogue row of the ledger file, in the lists' order.
QStringList ItemsOf(const QString& databasePath) {
    // Opened read-only, so that listing the catalogue cannot change the file under test.
    SqliteDatabase db = OpenSqliteFile(databasePath, SQLITE_OPEN_READONLY);
    // 收 sorts after 支 by code point, so Type desc puts the income items first, as kDefaultItems
    // has them. Within a type, autoid gives the order in which they were added.
    SqliteStatement stmt =
        PrepareStatement(db.get(), QStringLiteral("select Type, Item from Base_SZItem order by "
                                                  "Type desc, autoid"));
    QStringList items;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        items << ColumnText(stmt.get(), 0) + u' ' + ColumnText(stmt.get(), 1);
    return items;
}

struct ToolRun {
    // Stays -1 until a run fills it in, a value none of the expected exit codes uses.
    int exitCode = -1;
    QString errors;
};

// Runs the tool to its end and returns its exit code with what it wrote to standard error. The
// arguments go to the process without a shell, so blanks, quotes and semicolons in them arrive
// unchanged.
ToolRun RunInitDb(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess tool;
    tool.start(InitDbTool(), arguments);
    tool.write(input);
    // Closing the channel gives the tool an end of input. Without it, a tool reading a password to
    // the end of standard input would wait until the timeout.
    tool.closeWriteChannel();
    tool.waitForFinished(60000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

// Purso's own way in: the settings file read back as written, the connection
// built from it and opened on the ledger in programDir, not on any other.
void VerifyConnects(const QString& programDir, const ConnectionSettings& settings) {
    // The file is read on its own first, so a value damaged in saving shows up by field and not
    // merely as a failed connection.
    const ConnectionSettings read =
        LoadConnectionSettings(programDir + ConnectionSettingsFileName());
    QCOMPARE(read.UserID, settings.UserID);
    QCOMPARE(read.Password, settings.Password);
    QCOMPARE(read.DatabasePassword, settings.DatabasePassword);
    TDM module;
    // OpenConnection receives only the folder, so it has to find the module through the global DM.
    DM = &module;
    // Declared after module and therefore run before module is destroyed, so DM never points at a
    // dead object. It also runs when a failed check returns early.
    const auto restore = qScopeGuard([] { DM = nullptr; });
    try {
        OpenConnection(programDir);
    } catch (const Exception& e) {
        QFAIL(qPrintable(e.Message()));
    }
    // Canonical paths resolve links and dots, so two spellings of the same file compare equal.
    // This is what catches a folder or password text that redirected the data source.
    QCOMPARE(QFileInfo(ConnectedFile(module.ADOConnection1)).canonicalFilePath(),
             QFileInfo(programDir + QStringLiteral("Data/db.data")).canonicalFilePath());
    // Reads through the open connection; a newly delivered ledger has a balance of 0.
    QCOMPARE(GetYE(), 0.0);
}

} // namespace

class TestDelivery : public QObject {
    Q_OBJECT

private slots:
    void deliversTheThreeFiles();
    void settingsRoundTripAndAreOwnerOnly();
    void filesAreOwnerOnlyWhateverTheUmask_data();
    void filesAreOwnerOnlyWhateverTheUmask();
    void refusesWhenAnyFileExists_data();
    void refusesWhenAnyFileExists();
    void deliveredSettingsConnect_data();
    void deliveredSettingsConnect();
    void refusesSettingsTheFileCannotCarry_data();
    void refusesSettingsTheFileCannotCarry();
    void readsUseTheIndexes_data();
    void readsUseTheIndexes();
    void schemaRefusesBadDatesAndAmounts_data();
    void schemaRefusesBadDatesAndAmounts();
    void initDbTool();
    void initDbCatalogue_data();
    void initDbCatalogue();
    void initDbReadsPasswordsFromFiles();
    void initDbRefuses_data();
    void initDbRefuses();
};

void TestDelivery::deliversTheThreeFiles() {
    LedgerFixture ledger(false);
    QCOMPARE(FilesUnder(ledger.ProgramDir()), kDelivered);
    // SQLite keeps application_id and user_version in the database header, where they mark the
    // file's kind and its schema version. The expected values are widened to qlonglong to match
    // the 64-bit integers SQLite works with.
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA application_id")),
             QVariant(qlonglong(kLedgerApplicationId)));
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA user_version")),
             QVariant(qlonglong(kLedgerUserVersion)));
    // The balance table is delivered with its single row already in place and set to 0, while the
    // entries table starts empty.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_ZT")), QVariant(1LL));
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_ZT")), QVariant(0.0));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")), QVariant(0LL));
    QCOMPARE(ItemsOf(ledger.DatabasePath()), kDefaultItems);
    // No password is kept in the clear in either database file.
    for (const QString& path : {ledger.DatabasePath(), ledger.AccountPath()}) {
        const QByteArray bytes = ReadAll(path);
        QVERIFY(!bytes.contains(ledger.Settings().Password.toUtf8()));
        QVERIFY(!bytes.contains(ledger.Settings().DatabasePassword.toUtf8()));
    }
    QVERIFY(!LedgerAbsent(ledger.ProgramDir()));
}

void TestDelivery::settingsRoundTripAndAreOwnerOnly() {
    LedgerFixture ledger(false);
    // Qt reports the current user's rights beside the owner's, so mode 0600 appears as four flags.
    // Equality also rules out any right for the group or others.
    QCOMPARE(QFileInfo(ledger.SettingsPath()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser);
    const ConnectionSettings read = LoadConnectionSettings(ledger.SettingsPath());
    QCOMPARE(read.UserID, ledger.Settings().UserID);
    QCOMPARE(read.Password, ledger.Settings().Password);
    QCOMPARE(read.DatabasePassword, ledger.Settings().DatabasePassword);
    // Saving refuses a path that already exists, even with the very settings the file holds.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, SaveConnectionSettings(ledger.SettingsPath(), read));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             LoadConnectionSettings(ledger.ProgramDir() + QStringLiteral("none")));
}

void TestDelivery::filesAreOwnerOnlyWhateverTheUmask_data() {
    // Under umask 0 nothing is taken away from the requested rights, so the files are private only
    // if the program asks for that itself. The last row repeats this case through the command line
    // tool.
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("byTool");
    QTest::newRow("umask 0") << 0 << false;
    QTest::newRow("umask 022") << 022 << false;
    QTest::newRow("umask 077") << 077 << false;
    QTest::newRow("umask 0, purso-initdb") << 0 << true;
}

void TestDelivery::filesAreOwnerOnlyWhateverTheUmask() {
    QFETCH(int, mask);
    QFETCH(bool, byTool);
    if (byTool && !QFileInfo::exists(InitDbTool())) QSKIP("purso-initdb is not built");
    QTemporaryDir dir;
    const QString programDir = dir.path() + QStringLiteral("/程序/");
    // The same value ModeOf gives for a missing file, so a journal that never appeared fails the
    // comparison below.
    int journalMode = -1;
    {
        // Holds for this block only. Delivery and the open transaction both run under it, and the
        // old mask is back before the modes are compared, or as soon as a failed check returns.
        const UmaskForNow umask(mask);
        if (byTool) {
            QProcess tool; // inherits the umask
            tool.start(InitDbTool(), {programDir});
            QVERIFY(tool.waitForFinished(60000));
            QCOMPARE(tool.exitCode(), 0);
        } else {
            DeliverLedger(programDir, LedgerFixture::DefaultSettings());
        }
        // The journal of a save in progress, made while the umask still applies.
        SqliteDatabase db =
            OpenSqliteFile(programDir + QStringLiteral("Data/db.data"), SQLITE_OPEN_READWRITE);
        // The transaction is left open on purpose: with SQLite's rollback journal, the -journal
        // file appears at the first change and goes when the transaction ends. Its mode therefore
        // has to be read before the ROLLBACK.
        ExecuteStatements(db.get(), QStringLiteral("BEGIN; update Base_ZT set JE=1;"));
        journalMode = ModeOf(programDir + QStringLiteral("Data/db.data-journal"));
        ExecuteStatements(db.get(), QStringLiteral("ROLLBACK;"));
    }

    QCOMPARE(ModeOf(programDir + QStringLiteral("Data")), 0700);
    QCOMPARE(ModeOf(programDir + QStringLiteral("Data/db.data")), 0600);
    // The journal holds pages of the ledger, so it must be as private as the database. SQLite
    // creates it with the permissions of the database file.
    QCOMPARE(journalMode, 0600);
    QCOMPARE(ModeOf(programDir + QStringLiteral("Purso.ini")), 0600);
    QCOMPARE(ModeOf(programDir + QStringLiteral("Purso.conf")), 0600);
    // The program folder is the user's own: its mode follows the umask as usual.
    QCOMPARE(ModeOf(programDir), 0777 & ~mask);
}

void TestDelivery::refusesWhenAnyFileExists_data() {
    QTest::addColumn<QString>("existing");
    // One case for each delivered file, so that any single one of them is shown to be enough to
    // stop a delivery.
    for (const QString& name : kDelivered)
        QTest::newRow(qPrintable(name)) << name;
}

void TestDelivery::refusesWhenAnyFileExists() {
    QFETCH(QString, existing);
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    // Data is made first, since one of the cases places its file in there.
    QDir().mkpath(programDir + QStringLiteral("Data"));
    QFile file(programDir + existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    QVERIFY(!LedgerAbsent(programDir));
    try {
        DeliverLedger(programDir, LedgerFixture::DefaultSettings());
        QFAIL("delivered over an existing file");
    } catch (const EDatabaseError& e) {
        // The message has to name the full path of the file in the way, so that the user can tell
        // which one it is.
        QVERIFY2(e.Message().contains(programDir + existing), qPrintable(e.Message()));
    }
    // The file that was there must be the only one afterwards. This fails if delivery wrote one of
    // the others before it noticed the conflict.
    QCOMPARE(FilesUnder(programDir), QStringList{existing});
    QCOMPARE(ReadAll(programDir + existing), QByteArray("mine"));
}

// Every value the connection string must quote, in the passwords, the user
// name and the program folder.
void TestDelivery::deliveredSettingsConnect_data() {
    // The settings are given in the order user, password, database password.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<ConnectionSettings>("settings");
    QTest::newRow("blanks at the ends of the passwords")
        << QStringLiteral("账本")
        << ConnectionSettings{QStringLiteral("aa"), QStringLiteral("  846203 "),
                              QStringLiteral(" 5073482  ")};
    QTest::newRow("blanks at the ends of the folder and the user")
        << QStringLiteral(" 我的 账本 ")
        << ConnectionSettings{QStringLiteral(" aa "), QStringLiteral("846203"),
                              QStringLiteral("5073482")};
    QTest::newRow("semicolons") << QStringLiteral("a;b")
                                << ConnectionSettings{QStringLiteral("a;a"),
                                                      QStringLiteral("84;62;03"),
                                                      QStringLiteral(";5073482;")};
    QTest::newRow("double quotes")
        << QStringLiteral("say \"hi\"")
        << ConnectionSettings{QStringLiteral("\"aa\""), QStringLiteral("\"846\"203\""),
                              QStringLiteral("\"\"")};
    QTest::newRow("equals signs") << QStringLiteral("x=y")
                                  << ConnectionSettings{QStringLiteral("a=a"),
                                                        QStringLiteral("=846203="),
                                                        QStringLiteral("Data Source=x")};
    QTest::newRow("Chinese") << QStringLiteral("家庭 账本")
                             << ConnectionSettings{QStringLiteral("家人"),
                                                   QStringLiteral("用户 密码"),
                                                   QStringLiteral("账本口令")};
    // Text that closes a quote and goes on with items of its own. Were it not quoted properly, it
    // would add a second user or data source to the connection string, and VerifyConnects would
    // see another file or a failed connection.
    QTest::newRow("a password that looks like items")
        << QStringLiteral("账本;Data Source=x")
        << ConnectionSettings{QStringLiteral("aa"), QStringLiteral(" \";User ID=bb;x=\" "),
                              QStringLiteral("…\";Data Source=/elsewhere/db.data;x=\"")};
}

void TestDelivery::deliveredSettingsConnect() {
    QFETCH(QString, folder);
    QFETCH(ConnectionSettings, settings);
    QTemporaryDir dir;
    // The folder is not created here, so DeliverLedger has to make it, under a name with the same
    // awkward characters.
    const QString programDir = dir.path() + u'/' + folder + u'/';
    // An exception is turned into a failure that carries its message, which names the cause next
    // to the data row.
    try {
        DeliverLedger(programDir, settings);
    } catch (const Exception& e) {
        QFAIL(qPrintable(e.Message()));
    }
    VerifyConnects(programDir, settings);
}

void TestDelivery::refusesSettingsTheFileCannotCarry_data() {
    QTest::addColumn<ConnectionSettings>("settings");
    QTest::newRow("line break in a password")
        << ConnectionSettings{QStringLiteral("aa"), QStringLiteral("84\n6"), QStringLiteral("1")};
    QTest::newRow("carriage return in a password")
        << ConnectionSettings{QStringLiteral("aa"), QStringLiteral("1"), QStringLiteral("507\r")};
    QTest::newRow("line break") << ConnectionSettings{QStringLiteral("a\na"), QStringLiteral("1"),
                                                      QStringLiteral("1")};
    // An empty user name is refused like the line breaks, though it contains no forbidden
    // character.
    QTest::newRow("no user") << ConnectionSettings{QString(), QStringLiteral("1"),
                                                   QStringLiteral("1")};
}

void TestDelivery::refusesSettingsTheFileCannotCarry() {
    QFETCH(ConnectionSettings, settings);
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, DeliverLedger(programDir, settings));
    // The settings have to be checked before anything is written, since a refusal must leave no
    // file behind, not even the database.
    QCOMPARE(FilesUnder(programDir), QStringList());
}

void TestDelivery::readsUseTheIndexes_data() {
    QTest::addColumn<QString>("sql");
    // The # dates and the mid function are not SQLite's own, so the statements go through
    // TADOQuery, as the program's reads do, and not to SQLite directly.
    QTest::newRow("date range") << QStringLiteral(
        "select * from Base_SZ where InDate>=#2008-03-01# and InDate<=#2008-03-31#");
    QTest::newRow("voucher numbers of a day")
        << QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc");
    QTest::newRow("items of a type")
        << QStringLiteral("select Item from Base_SZItem where Type=:Type order by autoid");
}

void TestDelivery::readsUseTheIndexes() {
    QFETCH(QString, sql);
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    query.SQL.Clear();
    // EXPLAIN QUERY PLAN returns how SQLite would run the statement and does not run it, so the
    // ledger's contents play no part in the rows read here.
    query.SQL.Add(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    // Every parameter gets the same text, whatever it stands for. The value only has to be there,
    // as the result is the plan and not the matching rows.
    for (int i = 0; i < query.Parameters.Count(); ++i)
        query.Parameters[i].Value = QStringLiteral("SR080301");
    query.Open();
    QStringList plan;
    for (; !query.Eof(); query.Next())
        plan << query.FieldByName(QStringLiteral("detail")).AsString();
    const QString text = plan.join(u'\n');
    // SQLite words a covering index as USING COVERING INDEX, which this text does not match.
    // Extending an index so that it covers one of these queries would therefore need a change
    // here.
    QVERIFY2(text.contains(QStringLiteral("USING INDEX")), qPrintable(text));
    // SCAN means reading the whole table; a lookup through an index is worded SEARCH.
    QVERIFY2(!text.contains(QStringLiteral("SCAN Base_")), qPrintable(text));
    // A temporary B-tree would mean a separate sort, so the index has to deliver the rows in the
    // order by order as well.
    QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
}

void TestDelivery::schemaRefusesBadDatesAndAmounts_data() {
    // Each row is the raw SQL text of a date and an amount, quotes included, which lets NULL and a
    // bare number be tried too.
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("date") << QStringLiteral("'2008-03-15', 12.5") << true;
    QTest::newRow("leap day") << QStringLiteral("'2008-02-29', 1") << true;
    QTest::newRow("null amount") << QStringLiteral("'2008-03-15', NULL") << true;
    QTest::newRow("no such day") << QStringLiteral("'2007-02-29', 1") << false;
    QTest::newRow("day 31 in a short month") << QStringLiteral("'2008-04-31', 1") << false;
    QTest::newRow("month 13") << QStringLiteral("'2008-13-01', 1") << false;
    QTest::newRow("unpadded") << QStringLiteral("'2008-3-5', 1") << false;
    QTest::newRow("with time") << QStringLiteral("'2008-03-15 10:00:00', 1") << false;
    // 39522 is the day number of 2008-03-15, so this is a date in meaning but not in the text form
    // the column demands.
    QTest::newRow("a number for a date") << QStringLiteral("39522, 1") << false;
    QTest::newRow("text amount") << QStringLiteral("'2008-03-15', 'abc'") << false;
}

void TestDelivery::schemaRefusesBadDatesAndAmounts() {
    QFETCH(QString, values);
    QFETCH(bool, accepted);
    LedgerFixture ledger(false);
    bool inserted = true;
    try {
        ledger.Exec(QStringLiteral("insert into Base_SZ(InDate,JE) values(%1)").arg(values));
    } catch (const EDatabaseError&) {
        inserted = false;
    }
    QCOMPARE(inserted, accepted);
}

// Runs the tool three times on one folder. The first run delivers, the second finds the ledger and
// fails with 1, and the third finds it too but ends with 0 because of --if-absent. The database is
// compared byte for byte, so neither later run may touch it.
void TestDelivery::initDbTool() {
    if (!QFileInfo::exists(InitDbTool())) QSKIP("purso-initdb is not built");
    QTemporaryDir dir;
    const QString programDir = dir.path() + QStringLiteral("/程序 目录/");
    QCOMPARE(RunInitDb({QStringLiteral("--user"), QStringLiteral("bb"), programDir}).exitCode, 0);
    QCOMPARE(FilesUnder(programDir), kDelivered);
    // Taken before the later runs, as the state they have to leave unchanged.
    const QByteArray database = ReadAll(programDir + QStringLiteral("Data/db.data"));
    QCOMPARE(LoadConnectionSettings(programDir + QStringLiteral("Purso.conf")).UserID,
             QStringLiteral("bb"));

    QCOMPARE(RunInitDb({programDir}).exitCode, 1);
    QCOMPARE(RunInitDb({QStringLiteral("--if-absent"), programDir}).exitCode, 0);
    QCOMPARE(ReadAll(programDir + QStringLiteral("Data/db.data")), database);
    QCOMPARE(FilesUnder(programDir), kDelivered);
}

void TestDelivery::initDbCatalogue_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("default catalogue") << QStringList() << kDefaultItems;
    QTest::newRow("--empty-catalogue")
        << QStringList{QStringLiteral("--empty-catalogue")} << QStringList();
}

void TestDelivery::initDbCatalogue() {
    if (!QFileInfo::exists(InitDbTool())) QSKIP("purso-initdb is not built");
    QFETCH(QStringList, options);
    QFETCH(QStringList, items);
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    // The folder goes last, after the options. The row without options thus runs the tool with the
    // folder alone.
    const ToolRun run = RunInitDb(options << programDir);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(ItemsOf(programDir + QStringLiteral("Data/db.data")), items);
}

// Passwords off the command line, blanks at their ends kept: one from a file,
// one from standard input, each with the line end a shell or an editor adds.
void TestDelivery::initDbReadsPasswordsFromFiles() {
    if (!QFileInfo::exists(InitDbTool())) QSKIP("purso-initdb is not built");
    QTemporaryDir dir;
    const QString programDir = dir.path() + QStringLiteral("/账本 ;\"1\"/");
    const QString passwordFile = dir.path() + QStringLiteral("/user password");
    // Only the line end at the close may be dropped. The two blanks at either end belong to the
    // password and are expected back below.
    WriteFile(passwordFile, QStringLiteral("  p;w \"1\"  \n").toUtf8());
    const ToolRun run =
        RunInitDb({QStringLiteral("--password-file"), passwordFile,
                   QStringLiteral("--db-password-file"), QStringLiteral("-"), programDir},
                  QStringLiteral(" 库 口令 \r\n").toUtf8());
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // No --user was given, so the user name aa is the tool's default.
    VerifyConnects(programDir,
                   ConnectionSettings{QStringLiteral("aa"), QStringLiteral("  p;w \"1\"  "),
                                      QStringLiteral(" 库 口令 ")});

    // Help goes to standard output, which RunInitDb does not return, so this run has a process of
    // its own.
    QProcess help;
    help.start(InitDbTool(), {QStringLiteral("--help")});
    help.waitForFinished(60000);
    // In Chinese like purso-cli's, the columns lined up by display width.
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    QVERIFY2(text.startsWith(QStringLiteral("用法：purso-initdb")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("进程列表（ps）")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("--db-password-file <F>")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("--empty-catalogue")), qPrintable(text));
    // Qt's command line parser describes its built-in help option with a sentence starting with
    // this English word. Finding it would mean an untranslated line.
    QVERIFY2(!text.contains(QStringLiteral("Displays")), qPrintable(text));
}

void TestDelivery::initDbRefuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("exitCode");
    // "@" stands for the temporary folder, whose path is known only once the test runs. It is
    // replaced both in the arguments and in the expected message.
    const QString file = QStringLiteral("@pw");
    QTest::newRow("a password and its file")
        << QStringList{QStringLiteral("--password"), QStringLiteral("1"),
                       QStringLiteral("--password-file"), file}
        << QStringLiteral("--password 与 --password-file 只能给出其一") << 1;
    QTest::newRow("both passwords from standard input")
        << QStringList{QStringLiteral("--password-file"), QStringLiteral("-"),
                       QStringLiteral("--db-password-file"), QStringLiteral("-")}
        << QStringLiteral("标准输入只能提供一个密码") << 1;
    QTest::newRow("no such password file")
        << QStringList{QStringLiteral("--db-password-file"), QStringLiteral("@none")}
        << QStringLiteral("无法读取密码文件“@none”") << 1;
    QTest::newRow("a password file that is no text")
        << QStringList{QStringLiteral("--db-password-file"), QStringLiteral("@bad")}
        << QStringLiteral("密码文件“@bad”不是 UTF-8 文本") << 1;
    // One folder is given here and the test appends its own, which makes the two arguments the
    // message counts.
    QTest::newRow("two folders") << QStringList{QStringLiteral("@other/")}
                                 << QStringLiteral(
                                        "需要 1 个参数，给出了 2 个（见 purso-initdb --help）")
                                 << 2;
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--catalogue")}
                                       << QStringLiteral("（见 purso-initdb --help）") << 2;
    // The line end closing the file is dropped, but the one in the middle stays in the password
    // and is refused as a control character when the settings are checked.
    QTest::newRow("a line break inside a password")
        << QStringList{QStringLiteral("--password-file"), QStringLiteral("@two lines")}
        << QStringLiteral("连接设置“Password”含有不允许的控制字符") << 1;
}

void TestDelivery::initDbRefuses() {
    if (!QFileInfo::exists(InitDbTool())) QSKIP("purso-initdb is not built");
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString at = dir.path() + u'/';
    WriteFile(at + QStringLiteral("pw"), "846203\n");
    // The literal is split because a hex escape takes in every hex digit that follows, so the
    // digits after \xfe would become part of it. The byte 0xff cannot occur in UTF-8, which makes
    // the file no valid text.
    WriteFile(at + QStringLiteral("bad"), "\xff\xfe"
                                          "5073482\n");
    WriteFile(at + QStringLiteral("two lines"), "846203\n846203\n");
    for (QString& argument : arguments)
        argument.replace(u'@', at);
    const QString programDir = at + QStringLiteral("ledger/");
    // Standard input is filled in every case, so the rows using "-" have a password to read and
    // are refused for the reason under test, not for empty input.
    const ToolRun run = RunInitDb(arguments << programDir, "846203\n");
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(told.replace(u'@', at)), qPrintable(run.errors));
    // A refused run must leave neither a database nor a settings file, so that a corrected command
    // can be run on the same folder.
    QVERIFY(!QFileInfo::exists(programDir + QStringLiteral("Data/db.data")));
    QVERIFY(!QFileInfo::exists(programDir + ConnectionSettingsFileName()));
}

// The application object made here is also what lets InitDbTool ask for applicationDirPath.
QTEST_MAIN(TestDelivery)
#include "test_delivery.moc"
