// Opening the ledger: what is refused, that a refused file stays exactly as it
// was (and a missing one is never created), and that no error tells a password.
#include "app/connect.h"
#include "common/core/errors.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QCryptographicHash>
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

// The passwords of the fixture and the wrong ones the cases try.
const ConnectionSettings kDefaults = LedgerFixture::DefaultSettings();
const QStringList kSecrets{kDefaults.Password, kDefaults.DatabasePassword,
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
    const auto edit = [](const QString& from, const QString& to) {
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
