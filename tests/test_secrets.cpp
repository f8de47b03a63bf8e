// No password in the clear anywhere the program shows or writes something:
// not in its message texts, not in the boxes and log lines of a session that
// runs into every kind of failure, not in the database, the account file or
// the backups. The settings file, which must hold them, is its owner's only.
#include "app/connect.h"
#include "common/core/errors.h"
#include "platform/widgets/guard.h"
#include "store/backup.h"
#include "store/connection_settings.h"
#include "store/delivery.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/log_recorder.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/store_entries.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ConnectionSettings kOwnSettings{QStringLiteral("家人"), QStringLiteral("Qx7#密钥-2718"),
                                      QStringLiteral("Lm3!库口令-1618")};

QStringList Passwords() {
    const ConnectionSettings defaults = LedgerFixture::DefaultSettings();
    return {defaults.Password, defaults.DatabasePassword, kOwnSettings.Password,
            kOwnSettings.DatabasePassword};
}

// The passwords a text holds, in UTF-8 or UTF-16 (as a file may store text).
QStringList SecretsIn(const QByteArray& bytes) {
    QStringList found;
    for (const QString& password : Passwords()) {
        const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()),
                               password.size() * 2);
        if (bytes.contains(password.toUtf8()) || bytes.contains(utf16)) found << password;
    }
    return found;
}

// Every file under dir except the settings file, which has to hold the passwords.
QStringList WrittenFiles(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(ConnectionSettingsFileName())) files << path;
    }
    return files;
}

void Connect(TADOConnection& connection, const QString& text) {
    connection.Close();
    connection.ConnectionString = text;
}

// A session on a ledger of its own settings that goes wrong in every way a
// password could leak through: wrong passwords, a foreign provider, a
// failing statement with a password as its parameter, a failed start-up.
void RunSession(const QString& ownDir) {
    TADOConnection& connection = DM->ADOConnection1;
    const QString right = BuildConnectionString(ownDir, kOwnSettings);
    Connect(connection, right);
    SetYE(1234.5);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    BackupLedger();

    const ConnectionSettings defaults = LedgerFixture::DefaultSettings();
    for (const ConnectionSettings& wrong :
         {ConnectionSettings{kOwnSettings.UserID, defaults.Password, kOwnSettings.DatabasePassword},
          ConnectionSettings{kOwnSettings.UserID, kOwnSettings.Password, defaults.DatabasePassword},
          ConnectionSettings{defaults.UserID, kOwnSettings.Password,
                             kOwnSettings.DatabasePassword}}) {
        Connect(connection, BuildConnectionString(ownDir, wrong));
        RunGuarded([] { GetYE(); });
        RunGuarded(
            [] { SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 1)); });
    }
    QString foreign = right;
    Connect(connection, foreign.replace(QStringLiteral("Microsoft.Jet.OLEDB.4.0"),
                                        QStringLiteral("Other.Provider")));
    RunGuarded([] { GetYE(); });

    Connect(connection, right);
    RunGuarded([] {
        TADOQuery& query = DM->ADOQuery1;
        query.Close();
        query.SQL.Clear();
        query.SQL.Add(QStringLiteral("insert into Base_ZT(NoSuchColumn) values(:v)"));
        query.Parameters.ParamByName(QStringLiteral("v")).Value = kOwnSettings.Password;
        query.ExecSQL();
    });
    ConnectDB(QStringLiteral("/nonexistent/"));
    ConnectDB(ownDir);
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT

private slots:
    void sourceMessagesHoldNoPassword();
    void sessionShowsAndWritesNoPassword();
    void ownSettingsAreWrittenForTheOwnerOnly();
    void settingsOpenToOthersAreNarrowedWhenOurs_data();
    void settingsOpenToOthersAreNarrowedWhenOurs();
    void settingsOpenToOthersAreRefusedWhenNotOurs();
};

// The literals of every layer the program is built from (the delivery tool,
// which writes the settings file, is no part of the program).
void TestSecrets::sourceMessagesHoldNoPassword() {
    const QString root = qEnvironmentVariable("PURSO_TEST_SOURCE_DIR");
    QVERIFY2(!root.isEmpty(), "PURSO_TEST_SOURCE_DIR is not set");
    int files = 0;
    for (const char* folder : {"ui", "app", "store", "platform", "common", "report"}) {
        QDirIterator it(root + u'/' + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QStringList found = SecretsIn(file.readAll());
            QVERIFY2(found.isEmpty(), qPrintable(file.fileName() + u' ' + found.join(u',')));
        }
    }
    QVERIFY(files > 20);
}

void TestSecrets::sessionShowsAndWritesNoPassword() {
    LedgerFixture ledger;
    QTemporaryDir own;
    const QString ownDir = own.path() + u'/';
    DeliverLedger(ownDir, kOwnSettings);
    ScriptedDialogs dialogs;
    QStringList logLines;
    {
        // Every line Purso could log, debug included, is held to the same rule.
        const LogRecorder log;
        RunSession(ownDir);
        logLines = log.Lines();
    }
    // The ledger with the default settings gets a backup too (ConnectDB left
    // the connection reading the own folder's settings at each opening).
    ledger.Module()->ADOConnection1.Close();
    ledger.Module()->ADOConnection1.BeforeConnect = nullptr;
    ledger.Module()->ADOConnection1.ConnectionString = ledger.ConnectionString();
    BackupLedger();

    QVERIFY2(dialogs.shown.size() >= 9, qPrintable(dialogs.Texts().join(u'\n')));
    for (const QString& text : dialogs.Texts() + logLines) {
        const QStringList found = SecretsIn(text.toUtf8());
        QVERIFY2(found.isEmpty(), qPrintable(text));
    }
    QStringList files = WrittenFiles(ownDir) + WrittenFiles(ledger.ProgramDir());
    QVERIFY2(files.filter(QStringLiteral("/Backup/")).size() == 2, qPrintable(files.join(u' ')));
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList found = SecretsIn(file.readAll());
        QVERIFY2(found.isEmpty(), qPrintable(path + u' ' + found.join(u',')));
    }
}

void TestSecrets::ownSettingsAreWrittenForTheOwnerOnly() {
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    DeliverLedger(programDir, kOwnSettings);
    const QString path = programDir + ConnectionSettingsFileName();
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // It does hold them: that is where the program takes them from.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!SecretsIn(file.readAll()).isEmpty());
}

void TestSecrets::settingsOpenToOthersAreNarrowedWhenOurs_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("readable by all") << 0644;
    QTest::newRow("writable by the group") << 0620;
    QTest::newRow("readable by others only") << 0604;
    QTest::newRow("everything for everyone") << 0777;
}

void TestSecrets::settingsOpenToOthersAreNarrowedWhenOurs() {
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    DeliverLedger(programDir, kOwnSettings);
    const QByteArray path = QFile::encodeName(programDir + ConnectionSettingsFileName());
    QCOMPARE(::chmod(path.constData(), static_cast<mode_t>(mode)), 0);
    QCOMPARE(LoadConnectionSettings(QFile::decodeName(path)).Password, kOwnSettings.Password);
    struct stat info {};
    QCOMPARE(::stat(path.constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

// Another user's file that others may read: its passwords are no longer
// secret, and it is not ours to narrow, so it is not used.
void TestSecrets::settingsOpenToOthersAreRefusedWhenNotOurs() {
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    DeliverLedger(programDir, kOwnSettings);
    const QString path = programDir + ConnectionSettingsFileName();
    const QByteArray name = QFile::encodeName(path);
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == kNobody || ::chown(name.constData(), kNobody, kNobody) != 0)
        QSKIP("giving the file to another user needs root");
    QCOMPARE(::chmod(name.constData(), 0644), 0);
    try {
        LoadConnectionSettings(path);
        QFAIL("another user's file open to others was used");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.Message(),
                 QStringLiteral("连接设置文件“%1”可被其他用户读取或修改，且不属于当前用户，"
                                "已拒绝使用；请让文件的所有者把它设为仅本人可读写（chmod 600）")
                     .arg(path));
    }
    struct stat info {};
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
}

QTEST_MAIN(TestSecrets)
#include "test_secrets.moc"
