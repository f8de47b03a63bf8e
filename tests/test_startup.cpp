// Start-up when the ledger cannot be reached: one notice from the connection,
// one error box from the window's set-up, the window in its stored state, and
// the next database action connects once the cause is gone.
#include "app/connect.h"
#include "store/connection_settings.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/window_driver.h"
#include "ui/FMain.h"

#include <QFile>
#include <QtTest>

enum class Fault {
    MissingDatabase,
    MissingAccountFile,
    WrongUserPassword,
    WrongDatabasePassword,
    ForeignFile,
    WrongUser,
    MissingSettings,
    GarbledSettings,
    ServerDown
};
Q_DECLARE_METATYPE(Fault)

namespace {

void RewriteSettings(const LedgerFixture& ledger,
                     const std::function<void(ConnectionSettings&)>& edit) {
    const QString path = ledger.ProgramDir() + ConnectionSettingsFileName();
    ConnectionSettings settings = LoadConnectionSettings(path);
    edit(settings);
    QVERIFY(QFile::remove(path));
    SaveConnectionSettings(path, settings);
}

// A server ledger's settings whose server is not running: nothing listens on
// the discard port of the loopback address.
const QString kServerDownReason = QStringLiteral("无法连接数据库服务器“127.0.0.1:9/purso”：");

void PointAtServerThatIsDown(ConnectionSettings& settings) {
    settings.Engine = QStringLiteral("postgresql");
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = QStringLiteral("9");
    settings.Database = QStringLiteral("purso");
    settings.User = QStringLiteral("family");
    settings.Password = QStringLiteral("login-secret-2291");
    settings.DatabasePassword = QStringLiteral("ledger-secret-8830");
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void successfulStartShowsNothing();
    void failedStart_data();
    void failedStart();
};

void TestStartup::successfulStartShowsNothing() {
    WindowDriver window(false);
    ConnectDB(window.ledger.ProgramDir());
    window.OpenWindow();
    const TMainForm& form = *window.form;
    const ScriptedDialogs& dialogs = window.dialogs;
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Purso V1.2"));
    QCOMPARE(form.ZTJELabel->text(), QStringLiteral("0 元"));
}

void TestStartup::failedStart_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("recoverable");
    QTest::addColumn<QString>("told"); // what the error box begins with, "@" for the folder
    QTest::newRow("missing database") << Fault::MissingDatabase << true << QString();
    QTest::newRow("missing account file") << Fault::MissingAccountFile << true << QString();
    QTest::newRow("foreign file") << Fault::ForeignFile << true << QString();
    QTest::newRow("wrong user") << Fault::WrongUser << false << QString();
    QTest::newRow("wrong user password") << Fault::WrongUserPassword << false << QString();
    QTest::newRow("wrong database password") << Fault::WrongDatabasePassword << false << QString();
    // The settings file is read again at each try: putting it back needs no restart.
    QTest::newRow("missing settings file")
        << Fault::MissingSettings << true << QStringLiteral("连接设置文件不存在：@Purso.conf");
    QTest::newRow("garbled settings file")
        << Fault::GarbledSettings << true << QStringLiteral("连接设置文件“@Purso.conf”第1行");
    // Nothing listens on the port: the server and the reason are told, in the
    // notice below its usual text as well as in the error box.
    QTest::newRow("server down") << Fault::ServerDown << false << kServerDownReason;
}

void TestStartup::failedStart() {
    QFETCH(Fault, fault);
    QFETCH(bool, recoverable);
    QFETCH(QString, told);
    WindowDriver window(false);
    LedgerFixture& ledger = window.ledger;
    const ScriptedDialogs& dialogs = window.dialogs;
    const QString database = ledger.DatabasePath();
    const QString accountFile = ledger.AccountPath();
    const QString settingsFile = ledger.SettingsPath();
    const QStringList files{database, accountFile, settingsFile};
    for (const QString& file : files)
        QVERIFY(QFile::copy(file, file + QStringLiteral(".kept")));
    switch (fault) {
    case Fault::MissingDatabase:
        QVERIFY(QFile::remove(database));
        break;
    case Fault::MissingAccountFile:
        QVERIFY(QFile::remove(accountFile));
        break;
    case Fault::ForeignFile:
        // Another SQLite file: the account file is one, with its own identity.
        QVERIFY(QFile::remove(database));
        QVERIFY(QFile::copy(accountFile, database));
        break;
    case Fault::WrongUser:
        RewriteSettings(ledger, [](ConnectionSettings& s) { s.UserID = QStringLiteral("bb"); });
        break;
    case Fault::WrongUserPassword:
        RewriteSettings(ledger,
                        [](ConnectionSettings& s) { s.Password = QStringLiteral("111111"); });
        break;
    case Fault::WrongDatabasePassword:
        RewriteSettings(
            ledger, [](ConnectionSettings& s) { s.DatabasePassword = QStringLiteral("2222222"); });
        break;
    case Fault::ServerDown:
        RewriteSettings(ledger, PointAtServerThatIsDown);
        break;
    case Fault::MissingSettings:
        QVERIFY(QFile::remove(settingsFile));
        break;
    case Fault::GarbledSettings: {
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("\xff\xfe[\0C\0o\0n\0", 10)); // saved as UTF-16 by an editor
        break;
    }
    }

    ConnectDB(ledger.ProgramDir());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Notice);
    const QString notice = QStringLiteral("数据库连接失败!");
    if (fault == Fault::ServerDown) {
        QVERIFY2(dialogs.shown[0].text.startsWith(notice + u'\n' + kServerDownReason),
                 qPrintable(dialogs.shown[0].text));
        QVERIFY2(dialogs.shown[0].text.contains(QStringLiteral("Connection refused")),
                 qPrintable(dialogs.shown[0].text));
    } else {
        QCOMPARE(dialogs.shown[0].text, notice);
    }
    QCOMPARE(dialogs.shown[0].caption, QStringLiteral("Purso"));

    window.OpenWindow();
    TMainForm& form = *window.form;
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[1].kind, ScriptedDialogs::Kind::Error);
    if (!told.isEmpty())
        QVERIFY2(dialogs.shown[1].text.startsWith(told.replace(u'@', ledger.ProgramDir())),
                 qPrintable(dialogs.shown[1].text));
    for (const QString& secret :
         {ledger.Settings().Password, ledger.Settings().DatabasePassword, QStringLiteral("111111"),
          QStringLiteral("2222222"), QStringLiteral("login-secret-2291"),
          QStringLiteral("ledger-secret-8830")})
        for (int box = 0; box < 2; ++box)
            QVERIFY2(!dialogs.shown[box].text.contains(secret),
                     qPrintable(dialogs.shown[box].text));
    QCOMPARE(form.windowTitle(), QStringLiteral("Purso V1.0"));
    QCOMPARE(form.ZTJELabel->text(), QStringLiteral("ZTJELabel"));
    QVERIFY(form.PageControl1->isVisible());
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    QVERIFY(!form.Image2->isVisible());

    // The system page needs no database until one of its actions is used.
    window.Click(form.SpeedButton5);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet5);

    // Every other page fails at its first database access and the area stays.
    window.Click(form.SpeedButton1);
    QCOMPARE(dialogs.shown.size(), 3);
    QCOMPARE(dialogs.shown[2].kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet5);
    if (!recoverable) return;

    for (const QString& file : files) {
        QFile::remove(file);
        QVERIFY(QFile::copy(file + QStringLiteral(".kept"), file));
    }
    window.Click(form.SpeedButton1);
    QCOMPARE(dialogs.shown.size(), 3);
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);
    QCOMPARE(form.SRDHEdit->text().left(2), QStringLiteral("SR"));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
