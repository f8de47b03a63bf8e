// The connection string the program builds, and how the provider reads one.
#include "app/connect.h"
#include "platform/db/connection_string.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QtTest>

Q_DECLARE_METATYPE(ConnectionSettings)

class TestConnectionString : public QObject {
    Q_OBJECT

private slots:
    void builtExactlyForTheProgramDirectory_data();
    void builtExactlyForTheProgramDirectory();
    void builtStringReadsBack();
    void parse_data();
    void parse();
};

void TestConnectionString::builtExactlyForTheProgramDirectory_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<ConnectionSettings>("settings");
    QTest::addColumn<QString>("expected");
    const ConnectionSettings defaults = LedgerFixture::DefaultSettings();
    QTest::newRow("blanks and Chinese")
        << QStringLiteral("/home/用户 一/我的 账本/") << defaults
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=846203;User ID=aa;"
                          "Data Source=/home/用户 一/我的 账本/Data/db.data;"
                          "Persist Security Info=False;"
                          "Jet OLEDB:System database=/home/用户 一/我的 账本/Purso.ini;"
                          "Jet OLEDB:Database Password =\"5073482\"");
    // A "%1" in a path or a password must not be filled by a later value.
    QTest::newRow("percent signs stay")
        << QStringLiteral("/opt/a%1b%5/")
        << ConnectionSettings{QStringLiteral("u%3"), QStringLiteral("p%2"), QStringLiteral("%1")}
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=p%2;User ID=u%3;"
                          "Data Source=/opt/a%1b%5/Data/db.data;Persist Security Info=False;"
                          "Jet OLEDB:System database=/opt/a%1b%5/Purso.ini;"
                          "Jet OLEDB:Database Password =\"%1\"");
}

void TestConnectionString::builtExactlyForTheProgramDirectory() {
    QFETCH(QString, dir);
    QFETCH(ConnectionSettings, settings);
    QFETCH(QString, expected);
    QCOMPARE(BuildConnectionString(dir, settings), expected);
}

void TestConnectionString::builtStringReadsBack() {
    const QString dir = QStringLiteral("/home/用户 一/我的 账本/");
    const ConnectionSettings defaults = LedgerFixture::DefaultSettings();
    const auto items = ConnectionStringItems::Parse(BuildConnectionString(dir, defaults));
    QCOMPARE(items.Value(QStringLiteral("Provider")), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    QCOMPARE(items.Value(QStringLiteral("password")), defaults.Password);
    QCOMPARE(items.Value(QStringLiteral("User ID")), defaults.UserID);
    QCOMPARE(items.Value(QStringLiteral("Data Source")), dir + QStringLiteral("Data/db.data"));
    QCOMPARE(items.Value(QStringLiteral("Jet OLEDB:System database")),
             dir + QStringLiteral("Purso.ini"));
    QCOMPARE(items.Value(QStringLiteral("Jet OLEDB:Database Password")), defaults.DatabasePassword);
}

void TestConnectionString::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("A=1;B=2") << QStringLiteral("B") << true
                           << QStringLiteral("2");
    QTest::newRow("key any case") << QStringLiteral("User ID=aa") << QStringLiteral("user id")
                                  << true << QStringLiteral("aa");
    QTest::newRow("key trimmed") << QStringLiteral(" Data Source =x")
                                 << QStringLiteral("Data Source") << true << QStringLiteral("x");
    QTest::newRow("quoted value") << QStringLiteral("P =\"a b\"") << QStringLiteral("P") << true
                                  << QStringLiteral("a b");
    QTest::newRow("semicolon in quotes")
        << QStringLiteral("P=\"a;b\";Q=1") << QStringLiteral("P") << true << QStringLiteral("a;b");
    QTest::newRow("doubled quote")
        << QStringLiteral("P=\"a\"\"b\"") << QStringLiteral("P") << true << QStringLiteral("a\"b");
    QTest::newRow("equals in value")
        << QStringLiteral("S=/a=b/c") << QStringLiteral("S") << true << QStringLiteral("/a=b/c");
    QTest::newRow("empty value") << QStringLiteral("Password=;U=aa") << QStringLiteral("Password")
                                 << true << QString();
    QTest::newRow("absent") << QStringLiteral("A=1") << QStringLiteral("B") << false << QString();
    QTest::newRow("item without equals ignored")
        << QStringLiteral("junk;A=1") << QStringLiteral("junk") << false << QString();
    QTest::newRow("later item wins")
        << QStringLiteral("A=1;a=2") << QStringLiteral("A") << true << QStringLiteral("2");
}

void TestConnectionString::parse() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(bool, has);
    QFETCH(QString, value);
    const auto items = ConnectionStringItems::Parse(text);
    QCOMPARE(items.Has(key), has);
    QCOMPARE(items.Value(key), value);
}

QTEST_MAIN(TestConnectionString)
#include "test_connection_string.moc"
