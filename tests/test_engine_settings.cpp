// The engine in the settings file: a server's settings written and read back
// whole, refused when they cannot name a server, and turned into a connection
// string that reads back to the same values.
#include "common/core/errors.h"
#include "platform/db/connection_string.h"
#include "store/connection_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Every field the round-trip tests compare gets a value of its own, so two fields swapped in
// writing or reading would show. Callers build the settings anew instead of sharing one object.
ConnectionSettings ServerSettings() {
    ConnectionSettings settings;
    settings.Engine = QStringLiteral("postgresql");
    settings.Host = QStringLiteral("db.home.example");
    settings.Port = QStringLiteral("5433");
    settings.Database = QStringLiteral("家庭账本");
    settings.User = QStringLiteral("family");
    // The spaces at both ends, the semicolon, the double quote and the equals sign all have a
    // meaning in a settings line or a connection string. A writer that quotes too little would
    // trim or cut this value.
    settings.Password = QStringLiteral(" p;a\"ss=word ");
    settings.SslMode = QStringLiteral("verify-full");
    settings.SslRootCert = QStringLiteral("/etc/ssl/家/root.crt");
    settings.ConnectTimeout = QStringLiteral("3");
    settings.DatabasePassword = QStringLiteral("5073482");
    return settings;
}

// A failed QVERIFY here leaves this helper alone: the test is marked failed, yet its caller goes
// on with the next line. The mode is narrowed to the owner's reading and writing, which is 0600,
// the same mode the saving test expects.
void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

class TestEngineSettings : public QObject {
    Q_OBJECT
private slots:
    void serverSettingsReadBackWhole();
    void refused_data();
    void refused();
    void connectionStringCarriesEveryValue();
};

void TestEngineSettings::serverSettingsReadBackWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Purso.conf"));
    SaveConnectionSettings(path, ServerSettings());
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode carries beside the permissions. What is left
    // must be 0600: no bit for the group or for others, since the file holds two passwords.
    QCOMPARE(int(info.st_mode & 0777), 0600);
    const ConnectionSettings read = LoadConnectionSettings(path);
    const ConnectionSettings written = ServerSettings();
    // The engine is checked through OnServer() and not by its text; the nine other values are
    // compared one by one below.
    QVERIFY(read.OnServer());
    QCOMPARE(read.Host, written.Host);
    QCOMPARE(read.Port, written.Port);
    QCOMPARE(read.Database, written.Database);
    QCOMPARE(read.User, written.User);
    QCOMPARE(read.Password, written.Password);
    QCOMPARE(read.SslMode, written.SslMode);
    QCOMPARE(read.SslRootCert, written.SslRootCert);
    QCOMPARE(read.ConnectTimeout, written.ConnectTimeout);
    QCOMPARE(read.DatabasePassword, written.DatabasePassword);
}

void TestEngineSettings::refused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no database, no service")
        << QByteArray("[Connection]\nEngine=postgresql\nHost=h\nDatabasePassword=x\n")
        << QStringLiteral("缺少“Database”或“Service”项");
    QTest::newRow("unknown engine")
        << QByteArray("[Connection]\nEngine=oracle\nDatabase=d\nDatabasePassword=x\n")
        << QStringLiteral("只能是“sqlite”或“postgresql”");
    QTest::newRow("no database password")
        << QByteArray("[Connection]\nEngine=postgresql\nDatabase=d\n")
        << QStringLiteral("缺少“DatabasePassword”项");
}

void TestEngineSettings::refused() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Purso.conf"));
    WriteFile(path, file);
    // Loading and checking stand in the same try, so a row passes whichever of the two throws. If
    // neither does, QFAIL records the failure and returns. An exception of another type is not
    // caught here.
    try {
        CheckConnectionSettings(LoadConnectionSettings(path));
        QFAIL("the settings were taken");
    } catch (const EDatabaseError& e) {
        // Only a part of the message is asked for, so the words around it may change. On failure
        // the whole message is printed.
        QVERIFY2(e.Message().contains(expected), qPrintable(e.Message()));
    }
}

// Every value, however quoted it must be, comes back whole and adds no item.
void TestEngineSettings::connectionStringCarriesEveryValue() {
    const ConnectionSettings settings = ServerSettings();
    const auto items = ConnectionStringItems::Parse(ServerConnectionString(settings));
    QCOMPARE(items.Value(QStringLiteral("Provider")), QStringLiteral("PostgreSQL"));
    QCOMPARE(items.Value(QStringLiteral("Host")), settings.Host);
    QCOMPARE(items.Value(QStringLiteral("Port")), settings.Port);
    QCOMPARE(items.Value(QStringLiteral("Database")), settings.Database);
    QCOMPARE(items.Value(QStringLiteral("User ID")), settings.User);
    QCOMPARE(items.Value(QStringLiteral("Password")), settings.Password);
    QCOMPARE(items.Value(QStringLiteral("SslMode")), settings.SslMode);
    QCOMPARE(items.Value(QStringLiteral("SslRootCert")), settings.SslRootCert);
    QCOMPARE(items.Value(QStringLiteral("Connect Timeout")), settings.ConnectTimeout);
    QCOMPARE(items.Value(QStringLiteral("Jet OLEDB:Database Password")), settings.DatabasePassword);
    // Ten is the provider and the nine settings above. Had the semicolon in the password ended its
    // value, the rest of it could have turned into a further key, which the comparisons by name
    // would not notice.
    QCOMPARE(items.Keys().size(), 10);
}

// Nothing here draws, so the main function without a GUI application is enough and the test needs
// no display.
QTEST_GUILESS_MAIN(TestEngineSettings)
#include "test_engine_settings.moc"
