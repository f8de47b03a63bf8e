// Opening the ledger: what is refused, that a refused file stays exactly as it
// was (and a missing one is never created), and that no error tells a password.
#include "app/connect.h"
#include "common/core/errors.h"
#include "fixtures/ledger_fixture.h"
#include "store/delivery.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>

namespace {

using Damage = std::function<void(LedgerFixture&)>;

QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void Overwrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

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
const QStringList kSecrets{QStringLiteral("846203"), QStringLiteral("5073482"),
                           QStringLiteral("wrong-846"), QStringLiteral("wrong-507")};

void VerifyNoSecret(const QString& text) {
    for (const QString& secret : kSecrets)
        QVERIFY2(!text.contains(secret), qPrintable(text));
}

} // namespace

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
};

void TestConnectionOpen::opensTheDeliveredLedger() {
    LedgerFixture ledger;
    TADOConnection& connection = ledger.Module()->ADOConnection1;
    QVERIFY(connection.Connected());
    TADOQuery query;
    query.Connection = &connection;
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
}

void TestConnectionOpen::refusesAndLeavesTheFileAlone_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << Damage([](LedgerFixture& l) {
        QVERIFY(QFile::remove(l.DatabasePath()));
    }) << QStringLiteral("不存在");
    QTest::newRow("empty") << Damage([](LedgerFixture& l) { Overwrite(l.DatabasePath(), {}); })
                           << QStringLiteral("是空文件");
    QTest::newRow("text file") << Damage([](LedgerFixture& l) {
        Overwrite(l.DatabasePath(), QByteArray("DH,InDate,JE\nSR080301001,2008-03-01,12.5\n"));
    }) << QStringLiteral("不是数据库文件");
    QTest::newRow("foreign database")
        << Damage([](LedgerFixture& l) { l.Exec(QStringLiteral("PRAGMA application_id=12345")); })
        << QStringLiteral("不是本程序的文件");
    QTest::newRow("newer version")
        << Damage([](LedgerFixture& l) { l.Exec(QStringLiteral("PRAGMA user_version=2")); })
        << QStringLiteral("更新版本");
    QTest::newRow("truncated") << Damage([](LedgerFixture& l) {
        QFile file(l.DatabasePath());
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
    const bool existed = QFile::exists(ledger.DatabasePath());
    const QByteArray before = FileHash(ledger.DatabasePath());

    TADOConnection& connection = ledger.Module()->ADOConnection1;
    const QString error = OpenError(connection);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(ledger.DatabasePath()), qPrintable(error));
    VerifyNoSecret(error);
    QVERIFY(!connection.Connected());
    QCOMPARE(QFile::exists(ledger.DatabasePath()), existed);
    QCOMPARE(FileHash(ledger.DatabasePath()), before);
    QVERIFY(!QFile::exists(ledger.DatabasePath() + QStringLiteral("-journal")));
}

void TestConnectionOpen::refusesWrongCredentials_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("databasePassword");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown user") << QStringLiteral("bb") << QStringLiteral("846203")
                                  << QStringLiteral("5073482")
                                  << QStringLiteral("用户名或密码不正确");
    QTest::newRow("wrong user password")
        << QStringLiteral("aa") << QStringLiteral("wrong-846") << QStringLiteral("5073482")
        << QStringLiteral("用户名或密码不正确");
    QTest::newRow("empty user password")
        << QStringLiteral("aa") << QString() << QStringLiteral("5073482")
        << QStringLiteral("用户名或密码不正确");
    QTest::newRow("wrong database password")
        << QStringLiteral("aa") << QStringLiteral("846203") << QStringLiteral("wrong-507")
        << QStringLiteral("数据库密码不正确");
    QTest::newRow("both wrong: the account is told") // the two are checked side by side
        << QStringLiteral("aa") << QStringLiteral("wrong-846") << QStringLiteral("wrong-507")
        << QStringLiteral("用户名或密码不正确");
    QTest::newRow("database password with a trailing blank")
        << QStringLiteral("aa") << QStringLiteral("846203") << QStringLiteral("5073482 ")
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
    const auto edit = [](QString from, QString to) {
        return Damage([from, to](LedgerFixture& l) {
            QString& text = l.Module()->ADOConnection1.ConnectionString;
            text.replace(QString(from).replace(u'@', l.ProgramDir()),
                         QString(to).replace(u'@', l.ProgramDir()));
        });
    };
    QTest::newRow("other provider")
        << edit(QStringLiteral("Microsoft.Jet.OLEDB.4.0"),
                QStringLiteral("Microsoft.ACE.OLEDB.12.0"))
        << QStringLiteral("不支持的数据提供程序“Microsoft.ACE.OLEDB.12.0”");
    QTest::newRow("no data source")
        << edit(QStringLiteral("Data Source="), QStringLiteral("Source="))
        << QStringLiteral("缺少“Data Source”");
    QTest::newRow("account file missing")
        << Damage([](LedgerFixture& l) { QVERIFY(QFile::remove(l.AccountPath())); })
        << QStringLiteral("账户文件“");
    QTest::newRow("ledger named as account file")
        << edit(QStringLiteral("database=@Purso.ini"), QStringLiteral("database=@Data/db.data"))
        << QStringLiteral("不是本程序的文件");
}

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
    const auto write = [](const QByteArray& bytes) {
        return Damage([bytes](LedgerFixture& l) { Overwrite(l.SettingsPath(), bytes); });
    };
    QTest::newRow("missing") << Damage([](LedgerFixture& l) {
        QVERIFY(QFile::remove(l.SettingsPath()));
    }) << QStringLiteral("连接设置文件不存在：@");
    QTest::newRow("a folder in its place") << Damage([](LedgerFixture& l) {
        QVERIFY(QFile::remove(l.SettingsPath()));
        QVERIFY(QDir().mkdir(l.SettingsPath()));
    }) << QStringLiteral("连接设置文件“@”不是普通文件");
    QTest::newRow("binary garbage")
        << write(SettingsText(QStringLiteral("UserID=aa\n")).append("\x89PNG\r\n\x1a\n\0\0\0"))
        << QStringLiteral("连接设置文件“@”第3行不是可读的文本，文件可能已损坏");
    QTest::newRow("a control character in a value")
        << write(SettingsText(QStringLiteral("UserID=aa\nPassword=846203\n"
                                             "DatabasePassword=5073\x01"
                                             "482\n")))
        << QStringLiteral("连接设置文件“@”第4行不是可读的文本，文件可能已损坏");
    QTest::newRow("a line without a name")
        << write(SettingsText(QStringLiteral("UserID=aa\nPassword 846203\n"
                                             "DatabasePassword=5073482\n")))
        << QStringLiteral("连接设置文件“@”第3行无法识别，应为“名称=值”");
    QTest::newRow("an unknown name")
        << write(SettingsText(QStringLiteral("UserID=aa\nPasswort=846203\n"
                                             "DatabasePassword=5073482\n")))
        << QStringLiteral("连接设置文件“@”第3行的“Passwort”不是连接设置项");
    QTest::newRow("a name twice") << write(SettingsText(QStringLiteral(
                                         "UserID=aa\nPassword=846203\n"
                                         "DatabasePassword=5073482\npassword=wrong-846\n")))
                                  << QStringLiteral("连接设置文件“@”第5行重复设置“password”");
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
    QCOMPARE(error, told.replace(u'@', ledger.SettingsPath()));
    VerifyNoSecret(error);
    QVERIFY(!ledger.Module()->ADOConnection1.Connected());
    QCOMPARE(FileHash(ledger.DatabasePath()), before);
}

// What an editor or a person makes of the file still reads as the settings.
void TestConnectionOpen::readsAHandWrittenSettingsFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Windows line ends")
        << QByteArray("[Connection]\r\nUserID=aa\r\nPassword=846203\r\n"
                      "DatabasePassword=5073482\r\n");
    QTest::newRow("byte-order mark, no section, no last line end")
        << QByteArray("\xef\xbb\xbfUserID=aa\nPassword=846203\nDatabasePassword=5073482");
    QTest::newRow("comments, blank lines, names in any case and padded")
        << QByteArray("# Purso\n\n[Connection]\n; the account\n  userid =aa\n"
                      "PASSWORD\t=846203\n\n DatabasePassword=5073482\n\n");
}

void TestConnectionOpen::readsAHandWrittenSettingsFile() {
    QFETCH(QByteArray, bytes);
    LedgerFixture ledger(false);
    Overwrite(ledger.SettingsPath(), bytes);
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
    DeliverLedger(other, LedgerFixture::DefaultSettings());
    const QString otherLedger = other + QStringLiteral("Data/db.data");
    const QByteArray otherBefore = FileHash(otherLedger);
    Overwrite(ledger.SettingsPath(),
              SettingsText(QStringLiteral("UserID=aa\nPassword=846203\n"
                                          "DatabasePassword=5073482\";Data Source=%1;x=\"\n")
                               .arg(otherLedger)));

    const QString error = ConnectError(ledger);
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
    connection.Open();
    QVERIFY(connection.Connected());
}

QTEST_MAIN(TestConnectionOpen)
#include "test_connection_open.moc"
