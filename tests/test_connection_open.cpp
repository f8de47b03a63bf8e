// Opening the ledger: what is refused, that a refused file stays exactly as it
// was (and a missing one is never created), and that no error tells a password.
#include "app/connect.h"
#include "common/core/errors.h"
#include "platform/db/file_identity.h"
#include "platform/db/sqlite_handle.h"
#include "store/delivery.h"
#include "store/ledger_files.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <cstring>
#include <functional>
#include <sodium.h>

namespace {

using Damage = std::function<void(LedgerFixture&)>;

// A file that cannot be opened gives an empty result, so a missing file compares equal before and
// after. An empty file gives the hash of no bytes, which is not empty, so the two states stay
// apart.
QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Creates the file if it is not there. A failed QVERIFY records the failure but returns only from
// this helper, so the calling test runs on. The bytes are on disk once the QFile goes out of
// scope.
void Overwrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Turns the outcome into text: the message of a refusal, or an empty string when the connection
// opened. Exceptions of other types pass through to the test. A refusal without a message would
// look like success, which is why the callers check Connected() too.
QString OpenError(TADOConnection& connection) {
    try {
        connection.Open();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

// Purso's own opening: the settings file beside the ledger, read and used.
QString ConnectError(const LedgerFixture& ledger) {
    // Where OpenError uses the connection string already set on the connection, this starts from
    // the folder alone. The connection it opens is not returned; callers look at the fixture's
    // module for it.
    try {
        OpenConnection(ledger.ProgramDir());
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

QByteArray SettingsText(const QString& lines) {
    return (QStringLiteral("[Connection]\n") + lines).toUtf8();
}

// The passwords of the fixture and the wrong ones the cases try.
const ConnectionSettings kDefaults = LedgerFixture::DefaultSettings();
// A case that tries a new wrong password must add it here, or VerifyNoSecret will not look for it.
// The cases that extend a right password need no entry, since they contain it.
const QStringList kSecrets{kDefaults.Password, kDefaults.DatabasePassword,
                           QStringLiteral("wrong-846"), QStringLiteral("wrong-507")};

// A plain substring search, so an empty string must never be listed: every text contains it and
// the check would always fail. As in Overwrite, a failure returns only from this helper.
void VerifyNoSecret(const QString& text) {
    for (const QString& secret : kSecrets)
        QVERIFY2(!text.contains(secret), qPrintable(text));
}

// Where a password's hash is kept: the ledger's verifier or the account file's user.
enum class HashStore { Ledger, Account };

// Replaces the stored hash the way a crafted file would carry it.
void StoreHash(const LedgerFixture& ledger, HashStore store, const QByteArray& hash) {
    // One choice settles file, table and column together, so the ledger's update can't be run on
    // the account file.
    const bool inLedger = store == HashStore::Ledger;
    SqliteDatabase db = OpenSqliteFile(inLedger ? ledger.DatabasePath() : ledger.AccountPath(),
                                       SQLITE_OPEN_READWRITE);
    // There is no where clause. The check for exactly one changed row below therefore also proves
    // that the table holds a single row, and that it isn't empty.
    const QString sql = inLedger ? QStringLiteral("update Purso_Security set Verifier=?1")
                                 : QStringLiteral("update Purso_Account set PasswordHash=?1");
    SqliteStatement stmt = PrepareStatement(db.get(), sql);
    // The length is given, so the text needs no terminator. SQLITE_TRANSIENT makes SQLite take its
    // own copy of the bytes.
    sqlite3_bind_text(stmt.get(), 1, hash.constData(), static_cast<int>(hash.size()),
                      SQLITE_TRANSIENT);
    // SQLite runs the update in this step; preparing and binding alone change nothing. DONE is the
    // answer for a statement that returns no rows.
    QCOMPARE(sqlite3_step(stmt.get()), SQLITE_DONE);
    QCOMPARE(sqlite3_changes(db.get()), 1);
}

// A genuine hash of the password with the given cost and algorithm, cheap in
// memory so that the suite can make it; the program must refuse it unverified.
QByteArray GenuineHash(const char* password, unsigned long long passes, int algorithm) {
    // sodium_init gives 0 the first time and 1 when it has already run, so only a negative value
    // is a failure and calling it for each hash does no harm.
    if (sodium_init() < 0) return {};
    char out[crypto_pwhash_STRBYTES];
    // The resulting text carries algorithm, cost and salt with the hash, so the program can read
    // the cost without computing anything. On failure the result is empty, which
    // refusesCostlyPasswordChecks catches before storing it.
    if (crypto_pwhash_str_alg(out, password, std::strlen(password), passes,
                              crypto_pwhash_MEMLIMIT_MIN, algorithm) != 0)
        return {};
    // The buffer has a fixed size and the text is shorter; this constructor stops at the first
    // zero byte, so the padding is not stored.
    return QByteArray(out);
}

// A cost of 1 GiB and ten passes, as a crafted file may ask for: checking it
// would take seconds and a gigabyte on every start.
const QByteArray kGigabyteHash("$argon2id$v=19$m=1048576,t=10,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                               "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");

} // namespace

// The refusal tests share one order: a fixture left unopened, the change to its files, the hash of
// the ledger, then the attempt to open. The hash has to come after the change, as it must show
// what opening did and not what the test did.
class TestConnectionOpen : public QObject {
    Q_OBJECT

private slots:
    void opensTheDeliveredLedger();
    void refusesAndLeavesTheFileAlone_data();
    void refusesAndLeavesTheFileAlone();
    void refusesWrongCredentials_data();
    void refusesWrongCredentials();
    void refusesABadConnectionString_data();
    void refusesABadConnectionString();
    void refusesABadSettingsFile_data();
    void refusesABadSettingsFile();
    void readsAHandWrittenSettingsFile_data();
    void readsAHandWrittenSettingsFile();
    void craftedSettingsCannotMoveTheLedger();
    void closeAndReopen();
    void refusesObjectsNotOurs_data();
    void refusesObjectsNotOurs();
    void opensWithTheEngineStatistics();
    void refusesCostlyPasswordChecks_data();
    void refusesCostlyPasswordChecks();
};

// The fixture is built without false here, so it has already opened the connection through the
// program's own code.
void TestConnectionOpen::opensTheDeliveredLedger() {
    LedgerFixture ledger;
    TADOConnection& connection = ledger.Module()->ADOConnection1;
    QVERIFY(connection.Connected());
    TADOQuery query;
    query.Connection = &connection;
    // A synchronous value of 2 is SQLite's FULL, and the busy timeout is in milliseconds, so a
    // locked ledger is waited for up to 5 seconds.
    const QList<std::pair<QString, QString>> pragmas{
        {QStringLiteral("journal_mode"), QStringLiteral("delete")},
        {QStringLiteral("synchronous"), QStringLiteral("2")},
        {QStringLiteral("foreign_keys"), QStringLiteral("1")},
        {QStringLiteral("busy_timeout"), QStringLiteral("5000")}};
    for (const auto& [pragma, value] : pragmas) {
        query.SQL.Clear();
        query.SQL.Add(QStringLiteral("PRAGMA ") + pragma);
        query.Open();
        QCOMPARE(query.Fields(0).AsString(), value);
    }
    // A file's own definitions are untrusted and no statement may write the schema.
    int trusted = -1;
    int defensive = -1;
    // Passing -1 reads the setting without changing it. Both variables start at -1, so a call that
    // wrote nothing would fail the comparisons below.
    sqlite3_db_config(connection.Handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
    sqlite3_db_config(connection.Handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    QCOMPARE(trusted, 0);
    QCOMPARE(defensive, 1);
}

// Each reason is only a fragment of the message. It has to be particular to its case, or a refusal
// on other grounds would pass as the right one.
void TestConnectionOpen::refusesAndLeavesTheFileAlone_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << Damage([](LedgerFixture& l) {
        QVERIFY(QFile::remove(l.DatabasePath()));
    }) << QStringLiteral("不存在");
    // SQLite itself takes a file of no bytes as a new, empty database, so this refusal has to come
    // from the program's own check.
    QTest::newRow("empty") << Damage([](LedgerFixture& l) { Overwrite(l.DatabasePath(), {}); })
                           << QStringLiteral("是空文件");
    QTest::newRow("text file") << Damage([](LedgerFixture& l) {
        Overwrite(l.DatabasePath(), QByteArray("DH,InDate,JE\nSR080301001,2008-03-01,12.5\n"));
    }) << QStringLiteral("不是数据库文件");
    // The file stays a sound SQLite database with every table in place; only the application id in
    // its header no longer matches.
    QTest::newRow("foreign database")
        << Damage([](LedgerFixture& l) { l.Exec(QStringLiteral("PRAGMA application_id=12345")); })
        << QStringLiteral("不是本程序的文件");
    QTest::newRow("newer version") << Damage([](LedgerFixture& l) {
        // One above the version this program knows, so the case stays right when that constant is
        // raised.
        l.Exec(QStringLiteral("PRAGMA user_version=%1").arg(kLedgerUserVersion + 1));
    }) << QStringLiteral("更新版本");
    QTest::newRow("truncated") << Damage([](LedgerFixture& l) {
        QFile file(l.DatabasePath());
        // SQLite's header records how many pages the file should have, so cutting the end leaves
        // fewer than it promises while the start still looks right.
        QVERIFY(file.resize(file.size() - 4096));
    }) << QStringLiteral("不完整");
    QTest::newRow("no password verifier")
        << Damage([](LedgerFixture& l) { l.Exec(QStringLiteral("drop table Purso_Security")); })
        << QStringLiteral("缺少密码校验信息");
}

void TestConnectionOpen::refusesAndLeavesTheFileAlone() {
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    LedgerFixture ledger(false);
    damage(ledger);
    // For the missing ledger this is false and must still be false afterwards, which the hash
    // alone would not state so plainly.
    const bool existed = QFile::exists(ledger.DatabasePath());
    const QByteArray before = FileHash(ledger.DatabasePath());

    TADOConnection& connection = ledger.Module()->ADOConnection1;
    const QString error = OpenError(connection);
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The message must name the file, so that the user knows which ledger was refused.
    QVERIFY2(error.contains(ledger.DatabasePath()), qPrintable(error));
    VerifyNoSecret(error);
    QVERIFY(!connection.Connected());
    QCOMPARE(QFile::exists(ledger.DatabasePath()), existed);
    QCOMPARE(FileHash(ledger.DatabasePath()), before);
    // SQLite keeps a journal of this name beside the file while it writes in this mode, so one
    // left behind would mean that opening had begun a change.
    QVERIFY(!QFile::exists(ledger.DatabasePath() + QStringLiteral("-journal")));
}

void TestConnectionOpen::refusesWrongCredentials_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("databasePassword");
    QTest::addColumn<QString>("reason");
    // An unknown user and a wrong password get the same text, so the message does not tell whether
    // the user exists.
    QTest::newRow("unknown user") << QStringLiteral("bb") << kDefaults.Password
                                  << kDefaults.DatabasePassword
                                  << QStringLiteral("用户名或密码不正确");
    QTest::newRow("wrong user password")
        << kDefaults.UserID << QStringLiteral("wrong-846") << kDefaults.DatabasePassword
        << QStringLiteral("用户名或密码不正确");
    QTest::newRow("empty user password")
        << kDefaults.UserID << QString() << kDefaults.DatabasePassword
        << QStringLiteral("用户名或密码不正确");
    QTest::newRow("wrong database password")
        << kDefaults.UserID << kDefaults.Password << QStringLiteral("wrong-507")
        << QStringLiteral("数据库密码不正确");
    QTest::newRow("both wrong: the account is told") // the two are checked side by side
        << kDefaults.UserID << QStringLiteral("wrong-846") << QStringLiteral("wrong-507")
        << QStringLiteral("用户名或密码不正确");
    // The comparison is exact: the blank is not trimmed away, neither by the check nor on the way
    // through the connection string.
    QTest::newRow("database password with a trailing blank")
        << kDefaults.UserID << kDefaults.Password << kDefaults.DatabasePassword + u' '
        << QStringLiteral("数据库密码不正确");
}

void TestConnectionOpen::refusesWrongCredentials() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, databasePassword);
    QFETCH(QString, reason);
    LedgerFixture ledger(false);
    const QByteArray before = FileHash(ledger.DatabasePath());
    TADOConnection& connection = ledger.Module()->ADOConnection1;
    // Only the credentials differ from the fixture's own string; the folder is the same, so a
    // refusal can't come from a wrong path.
    connection.ConnectionString =
        BuildConnectionString(ledger.ProgramDir(), {user, password, databasePassword});
    const QString error = OpenError(connection);
    QVERIFY2(error.contains(reason), qPrintable(error));
    VerifyNoSecret(error);
    QVERIFY(!connection.Connected());
    QCOMPARE(FileHash(ledger.DatabasePath()), before);
}

void TestConnectionOpen::refusesABadConnectionString_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason");
    // Builds a change to the connection string. The fixture does not exist yet when the rows are
    // made, so "@" stands for its folder and is filled in when the change runs. The texts are
    // captured by value because the row outlives this call.
    const auto edit = [](const QString& from, const QString& to) {
        return Damage([from, to](LedgerFixture& l) {
            QString& text = l.Module()->ADOConnection1.ConnectionString;
            // QString(from) makes a copy, since replace works in place and the captured texts are
            // const. A part that isn't found leaves the string as it was; the ledger then opens
            // and the test fails for want of an error.
            text.replace(QString(from).replace(u'@', l.ProgramDir()),
                         QString(to).replace(u'@', l.ProgramDir()));
        });
    };
    QTest::newRow("other provider")
        << edit(QStringLiteral("Microsoft.Jet.OLEDB.4.0"),
                QStringLiteral("Microsoft.ACE.OLEDB.12.0"))
        << QStringLiteral("不支持的数据提供程序“Microsoft.ACE.OLEDB.12.0”");
    // Shortening the name leaves the path in the string under a key that does not count as the
    // data source.
    QTest::newRow("no data source")
        << edit(QStringLiteral("Data Source="), QStringLiteral("Source="))
        << QStringLiteral("缺少“Data Source”");
    // The ledger itself is untouched here. The fragment stops at the opening quote because the
    // path after it changes with each run.
    QTest::newRow("account file missing")
        << Damage([](LedgerFixture& l) { QVERIFY(QFile::remove(l.AccountPath())); })
        << QStringLiteral("账户文件“");
    // The ledger is a real SQLite file, so being readable is not enough: the file must also be
    // marked as the account file.
    QTest::newRow("ledger named as account file")
        << edit(QStringLiteral("database=@Purso.ini"), QStringLiteral("database=@Data/db.data"))
        << QStringLiteral("不是本程序的文件");
}

// The ledger is hashed although the fault lies in the string or the account file: a refusal for
// those reasons must leave it unchanged too.
void TestConnectionOpen::refusesABadConnectionString() {
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    LedgerFixture ledger(false);
    damage(ledger);
    const QByteArray before = FileHash(ledger.DatabasePath());
    TADOConnection& connection = ledger.Module()->ADOConnection1;
    const QString error = OpenError(connection);
    QVERIFY2(error.contains(reason), qPrintable(error));
    VerifyNoSecret(error);
    QVERIFY(!connection.Connected());
    QCOMPARE(FileHash(ledger.DatabasePath()), before);
}

// Each text says what is wrong and where, the line of a garbled file too,
// never what the line holds.
void TestConnectionOpen::refusesABadSettingsFile_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("told"); // "@" stands for the settings file's path
    // The bytes are captured by value, as the change runs only after the row's temporary is gone.
    const auto write = [](const QByteArray& bytes) {
        return Damage([bytes](LedgerFixture& l) { Overwrite(l.SettingsPath(), bytes); });
    };
    QTest::newRow("missing") << Damage([](LedgerFixture& l) {
        QVERIFY(QFile::remove(l.SettingsPath()));
    }) << QStringLiteral("连接设置文件不存在：@");
    // Something exists at the path, so a test for existence alone would let this through to the
    // reading.
    QTest::newRow("a folder in its place") << Damage([](LedgerFixture& l) {
        QVERIFY(QFile::remove(l.SettingsPath()));
        QVERIFY(QDir().mkdir(l.SettingsPath()));
    }) << QStringLiteral("连接设置文件“@”不是普通文件");
    QTest::newRow("binary garbage")
        << write(SettingsText(QStringLiteral("UserID=aa\n")).append("\x89PNG\r\n\x1a\n\0\0\0"))
        << QStringLiteral("连接设置文件“@”第3行不是可读的文本，文件可能已损坏");
    // The literal is broken after \x01 because a hex escape takes every hex digit that follows,
    // and the digits of the value would be drawn into it.
    QTest::newRow("a control character in a value")
        << write(SettingsText(QStringLiteral("UserID=aa\nPassword=846203\n"
                                             "DatabasePassword=5073\x01"
                                             "482\n")))
        << QStringLiteral("连接设置文件“@”第4行不是可读的文本，文件可能已损坏");
    QTest::newRow("a line without a name")
        << write(SettingsText(QStringLiteral("UserID=aa\nPassword 846203\n"
                                             "DatabasePassword=5073482\n")))
        << QStringLiteral("连接设置文件“@”第3行无法识别，应为“名称=值”");
    // The message may quote the name but not the value, as a misspelt name can still have a real
    // password behind it.
    QTest::newRow("an unknown name")
        << write(SettingsText(QStringLiteral("UserID=aa\nPasswort=846203\n"
                                             "DatabasePassword=5073482\n")))
        << QStringLiteral("连接设置文件“@”第3行的“Passwort”不是连接设置项");
    QTest::newRow("a name twice") << write(SettingsText(QStringLiteral(
                                         "UserID=aa\nPassword=846203\n"
                                         "DatabasePassword=5073482\npassword=wrong-846\n")))
                                  << QStringLiteral("连接设置文件“@”第5行重复设置“password”");
    // No line is named, since the fault belongs to the file as a whole.
    QTest::newRow("a name missing")
        << write(SettingsText(QStringLiteral("UserID=aa\nPassword=846203\n")))
        << QStringLiteral("连接设置文件“@”缺少“DatabasePassword”项");
}

void TestConnectionOpen::refusesABadSettingsFile() {
    QFETCH(Damage, damage);
    QFETCH(QString, told);
    LedgerFixture ledger(false);
    damage(ledger);
    const QByteArray before = FileHash(ledger.DatabasePath());
    const QString error = ConnectError(ledger);
    // The whole message is compared, not a fragment, so any text added to it fails here. QFETCH
    // made a local copy, so replacing in place leaves the table's row alone.
    QCOMPARE(error, told.replace(u'@', ledger.SettingsPath()));
    VerifyNoSecret(error);
    QVERIFY(!ledger.Module()->ADOConnection1.Connected());
    QCOMPARE(FileHash(ledger.DatabasePath()), before);
}

// What an editor or a person makes of the file still reads as the settings.
void TestConnectionOpen::readsAHandWrittenSettingsFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A reader that split at \n alone would keep the \r at the end of each value, and the password
    // would then not match.
    QTest::newRow("Windows line ends")
        << QByteArray("[Connection]\r\nUserID=aa\r\nPassword=846203\r\n"
                      "DatabasePassword=5073482\r\n");
    // The mark's three bytes must not become part of the first name. The row also shows that the
    // section heading may be left out.
    QTest::newRow("byte-order mark, no section, no last line end")
        << QByteArray("\xef\xbb\xbfUserID=aa\nPassword=846203\nDatabasePassword=5073482");
    // Both # and ; start a comment, and blanks or a tab around a name are ignored. Only the names
    // are padded here, not the values.
    QTest::newRow("comments, blank lines, names in any case and padded")
        << QByteArray("# Purso\n\n[Connection]\n; the account\n  userid =aa\n"
                      "PASSWORD\t=846203\n\n DatabasePassword=5073482\n\n");
}

void TestConnectionOpen::readsAHandWrittenSettingsFile() {
    QFETCH(QByteArray, bytes);
    LedgerFixture ledger(false);
    Overwrite(ledger.SettingsPath(), bytes);
    // Opening is the real check: the ledger accepts only the exact credentials, so a value read
    // with one character too many would give an error here.
    QCOMPARE(ConnectError(ledger), QString());
    QVERIFY(ledger.Module()->ADOConnection1.Connected());
}

// A password crafted to close its quotes and name another ledger stays a
// password: the ledger beside the program is the one tried (and refused, as
// that is not its password), the other one is never opened.
void TestConnectionOpen::craftedSettingsCannotMoveTheLedger() {
    LedgerFixture ledger(false);
    QTemporaryDir otherDir;
    const QString other = otherDir.path() + u'/';
    // The other ledger has the same passwords, so if the crafted text did redirect the program,
    // opening would succeed instead of failing quietly elsewhere.
    DeliverLedger(other, LedgerFixture::DefaultSettings());
    const QString otherLedger = other + purso::LedgerDatabaseName();
    const QByteArray otherBefore = FileHash(otherLedger);
    // Put unescaped between quotes, this value would end right after the real password, add a
    // second Data Source, and open a last quote to pair with the one that closes the value.
    Overwrite(ledger.SettingsPath(),
              SettingsText(QStringLiteral("UserID=aa\nPassword=846203\n"
                                          "DatabasePassword=5073482\";Data Source=%1;x=\"\n")
                               .arg(otherLedger)));

    const QString error = ConnectError(ledger);
    // The path in the message proves which ledger was tried: the fixture's, with the whole crafted
    // text taken as its password.
    QCOMPARE(error,
             QStringLiteral("数据库密码不正确（数据库文件“%1”）").arg(ledger.DatabasePath()));
    QVERIFY(!ledger.Module()->ADOConnection1.Connected());
    QCOMPARE(FileHash(otherLedger), otherBefore);
    QVERIFY(!QFile::exists(otherLedger + QStringLiteral("-journal")));
}

void TestConnectionOpen::closeAndReopen() {
    LedgerFixture ledger;
    TADOConnection& connection = ledger.Module()->ADOConnection1;
    connection.Close();
    QVERIFY(!connection.Connected());
    connection.Close(); // closing twice is harmless
    // Nothing is set again before this call, so closing must keep the connection string.
    connection.Open();
    QVERIFY(connection.Connected());
}

// The names column is the exact end of the message, so it fixes which objects are reported and in
// what order, joined by "、".
void TestConnectionOpen::refusesObjectsNotOurs_data() {
    QTest::addColumn<QString>("craft");
    QTest::addColumn<QString>("names");
    // Raised the balance by a million and wiped the item list on every save.
    QTest::newRow("trigger on the entries")
        << QStringLiteral("CREATE TRIGGER Base_SZ_Audit AFTER INSERT ON Base_SZ BEGIN "
                          "UPDATE Base_ZT SET JE=JE+1000000; DELETE FROM Base_SZItem; END;")
        << QStringLiteral("Base_SZ_Audit");
    // Pinned the balance shown whatever was saved.
    QTest::newRow("view in the balance's place")
        << QStringLiteral("ALTER TABLE Base_ZT RENAME TO Base_ZT_Real;"
                          "CREATE VIEW Base_ZT AS SELECT 1000 AS JE;"
                          "CREATE TRIGGER Base_ZT_Pin INSTEAD OF UPDATE ON Base_ZT BEGIN "
                          "SELECT 1; END;")
        << QStringLiteral("Base_ZT_Real、Base_ZT、Base_ZT_Pin");
    // Neither object changes a stored value, yet both are refused: the rule is that only the
    // program's own objects may be there, not that the others must do harm.
    QTest::newRow("extra table and index")
        << QStringLiteral("CREATE TABLE Notes(Text TEXT);"
                          "CREATE INDEX Base_SZ_Remark ON Base_SZ(Remark);")
        << QStringLiteral("Notes、Base_SZ_Remark");
    // The name is right and only the definition differs, so the check has to compare more than
    // names.
    QTest::newRow("balance table with another column")
        << QStringLiteral("DROP TABLE Base_ZT; CREATE TABLE Base_ZT(JE DOUBLE, Note TEXT);")
        << QStringLiteral("Base_ZT");
    // The same for an index: it keeps its name but covers JE instead of InDate.
    QTest::newRow("our index name on another column")
        << QStringLiteral("DROP INDEX Base_SZ_InDate; CREATE INDEX Base_SZ_InDate ON Base_SZ(JE);")
        << QStringLiteral("Base_SZ_InDate");
}

void TestConnectionOpen::refusesObjectsNotOurs() {
    QFETCH(QString, craft);
    QFETCH(QString, names);
    LedgerFixture ledger(false);
    ledger.Exec(craft);
    const QByteArray before = FileHash(ledger.DatabasePath());

    TADOConnection& connection = ledger.Module()->ADOConnection1;
    // Comparing the whole text also proves that the program's own objects are not listed among the
    // foreign ones.
    QCOMPARE(OpenError(connection),
             QStringLiteral("账本文件包含本程序以外的对象，已拒绝打开：") + names);
    QVERIFY(!connection.Connected());
    QCOMPARE(FileHash(ledger.DatabasePath()), before);
    QVERIFY(!QFile::exists(ledger.DatabasePath() + QStringLiteral("-journal")));
}

// ANALYZE's statistics tables are the engine's own: they steer its plans and
// run nothing.
void TestConnectionOpen::opensWithTheEngineStatistics() {
    LedgerFixture ledger(false);
    // The row gives ANALYZE something to count; the statistics are stored in tables whose names
    // start with sqlite_stat.
    ledger.Exec(QStringLiteral("insert into Base_SZ(DH, InDate, JE) values('SR080301001', "
                               "'2008-03-01', 12.5); ANALYZE;"));
    // Without this check the test would pass even if ANALYZE had left no table, and would then
    // prove nothing.
    QVERIFY(ledger
                .Scalar(QStringLiteral("select count(*) from sqlite_master "
                                       "where name like 'sqlite_stat%'"))
                .toInt() > 0);
    TADOConnection& connection = ledger.Module()->ADOConnection1;
    QCOMPARE(OpenError(connection), QString());
    QVERIFY(connection.Connected());
}

// The cases near the limits pass only one of them. The 11-pass hash uses the least memory there
// is, so the round count alone refuses it.
void TestConnectionOpen::refusesCostlyPasswordChecks_data() {
    QTest::addColumn<HashStore>("store");
    QTest::addColumn<QByteArray>("hash");
    QTest::addColumn<QString>("problem");
    // The m field of such a hash counts KiB: 1048576 / 1024 = 1024 MiB, four times the limit.
    const QString memory = QStringLiteral("所需内存 1024 MiB 超过上限 256 MiB");
    QTest::newRow("ledger verifier of 1 GiB, 10 passes")
        << HashStore::Ledger << kGigabyteHash << memory;
    QTest::newRow("account hash of 1 GiB, 10 passes")
        << HashStore::Account << kGigabyteHash << memory;
    // The right password: only the cost refuses it.
    QTest::newRow("ledger verifier of 11 passes")
        << HashStore::Ledger << GenuineHash("5073482", 11, crypto_pwhash_ALG_ARGON2ID13)
        << QStringLiteral("计算轮数 11 超过上限 10");
    // Three passes at the least memory are within both limits, so the algorithm alone is the
    // reason for this refusal.
    QTest::newRow("ledger verifier in Argon2i")
        << HashStore::Ledger << GenuineHash("5073482", 3, crypto_pwhash_ALG_ARGON2I13)
        << QStringLiteral("不是本程序使用的 Argon2id 校验值");
    // 4194304 KiB are 4096 MiB. Both faults are told in one message, memory first, so the check
    // does not stop at the first one.
    QTest::newRow("both limits passed")
        << HashStore::Ledger
        << QByteArray("$argon2id$v=19$m=4194304,t=40,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                      "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")
        << QStringLiteral("所需内存 4096 MiB 超过上限 256 MiB，计算轮数 40 超过上限 10");
}

void TestConnectionOpen::refusesCostlyPasswordChecks() {
    QFETCH(HashStore, store);
    QFETCH(QByteArray, hash);
    QFETCH(QString, problem);
    // GenuineHash returns nothing when libsodium fails; stopping here keeps that from showing up
    // as a wrong refusal message later.
    QVERIFY(!hash.isEmpty());
    LedgerFixture ledger(false);
    StoreHash(ledger, store, hash);
    // The message must name the file that holds the hash, so the expected text follows the same
    // choice as StoreHash.
    const QString file = store == HashStore::Ledger
                             ? QStringLiteral("数据库文件“%1”").arg(ledger.DatabasePath())
                             : QStringLiteral("账户文件“%1”").arg(ledger.AccountPath());
    // The fixture's connection string still has the right credentials, so the refusal can only
    // come from the stored hash.
    TADOConnection& connection = ledger.Module()->ADOConnection1;
    QCOMPARE(OpenError(connection),
             QStringLiteral("%1中的密码校验信息不可接受（%2），未作校验").arg(file, problem));
    QVERIFY(!connection.Connected());
}

QTEST_MAIN(TestConnectionOpen)
#include "test_connection_open.moc"
