// The shared ledger on a real PostgreSQL server: delivery by purso-initdb,
// connections refused with messages that name the server and hold no
// secret, several processes saving on one day at once, and the server
// killed and started again under a posting loop, SSL that the server asks
// for and the client checks, a network link that goes dead without a word.
#include "app/connect.h"
#include "app/ledger_migration.h"
#include "common/core/errors.h"
#include "platform/db/ado.h"
#include "platform/db/file_identity.h"
#include "store/backup.h"
#include "store/backup_catalog.h"
#include "store/default_catalogue.h"
#include "store/delivery.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "store/restore.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/log_recorder.h"
#include "tests/fixtures/server_ledger.h"
#include "tests/fixtures/server_under_test.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString& kDatabasePassword = kServerLedgerPassword;

// purso-cli migrate on the ledger of the program folder source.
ToolRun Migrate(const QString& source, const QStringList& arguments) {
    return Run(Tool(QStringLiteral("purso-cli")),
               QStringList{QStringLiteral("--dir"), source, QStringLiteral("migrate")} + arguments);
}

QString OpenFailure(const QString& connectionString) {
    TDM module;
    module.ADOConnection1.ConnectionString = connectionString;
    try {
        module.ADOConnection1.Open();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

// The lines "DH AMOUNT" of every poster, keyed by the stored number.
QMap<QString, double> Acknowledged(const QStringList& outputs) {
    QMap<QString, double> stored;
    for (const QString& output : outputs)
        for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(u' ');
            if (parts.size() == 2) stored.insert(parts[0], parts[1].toDouble());
        }
    return stored;
}

double SignedSum(const QMap<QString, double>& entries) {
    double sum = 0;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        sum += it.key().startsWith(QStringLiteral("SR")) ? it.value() : -it.value();
    return sum;
}

// Every stored number of the prefix, in order: 001, 002, ... with no gap.
void CheckGapless(const ServerLedger& ledger, const QString& prefix, int expected) {
    const QString numbers =
        ledger
            .Scalar(QStringLiteral("select string_agg(DH, ',' order by DH) from Base_SZ "
                                   "where DH like '%1%%'")
                        .arg(prefix))
            .toString();
    const QStringList list = numbers.split(u',', Qt::SkipEmptyParts);
    QCOMPARE(list.size(), expected);
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list[i], prefix + QStringLiteral("240520") +
                              QString::number(i + 1).rightJustified(3, u'0'));
}

// A server of the test's own (for killing it, or cutting its link, without
// touching the others'); while it lives, it is the tests' server.
class OwnServer {
public:
    explicit OwnServer(const QStringList& options = {}) : previous_(qgetenv("PURSO_TEST_SERVER")) {
        state_ = dir_.filePath(QStringLiteral("server"));
        Script(QStringLiteral("start"), options);
        qputenv("PURSO_TEST_SERVER", state_.toUtf8());
    }
    ~OwnServer() {
        Script(QStringLiteral("stop"));
        qputenv("PURSO_TEST_SERVER", previous_);
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    void Script(const QString& action, const QStringList& options = {}) const {
        const ToolRun run = Run(qEnvironmentVariable("PURSO_TEST_SOURCE_DIR") +
                                    QStringLiteral("/scripts/pg-test-server.sh"),
                                QStringList{action, state_} + options, 120000);
        if (run.Exit != 0)
            qFatal("pg-test-server.sh %s: %s", qPrintable(action), qPrintable(run.Output));
    }

private:
    QTemporaryDir dir_;
    QString state_;
    QByteArray previous_;
};

// Runs an action on a thread of its own after a delay, unless it is
// disarmed (or destroyed) first.
class Later {
public:
    Later(std::chrono::milliseconds delay, std::function<void()> action)
        : thread_([this, delay, action = std::move(action)] {
              std::unique_lock lock(mutex_);
              if (!woken_.wait_for(lock, delay, [this] { return disarmed_; })) action();
          }) {}
    ~Later() { Disarm(); }
    Later(const Later&) = delete;
    Later& operator=(const Later&) = delete;
    void Disarm() {
        {
            const std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        woken_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool disarmed_ = false;
    std::thread thread_;
};

QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A file ledger with the texts that break careless copies: Chinese, quotes,
// line breaks, a backslash, blanks at the ends; amounts that are no round
// decimal; an item and an import record of each kind.
void FillFileLedger(const QString& programDir) {
    TDM module;
    DM = &module;
    module.ADOConnection1.ConnectionString = BuildConnectionString(
        programDir, LoadConnectionSettings(programDir + ConnectionSettingsFileName()));
    const QStringList remarks{
        QStringLiteral("午饭'和\"晚饭\""), QStringLiteral("第一行\n第二行\r\n第三行"),
        QStringLiteral("  两端有空格  "), QStringLiteral("反斜杠\\与%s\t制表符"), QString()};
    SetYE(1234.56);
    AddSZItem(QStringLiteral("工资"), QStringLiteral("收入"));
    AddSZItem(QStringLiteral("O'Brien 的\"店\""), QStringLiteral("支出"));
    // More entries than one insert of the copy carries, and not a multiple of it.
    for (int i = 0; i < 450; ++i) {
        TSZItem entry;
        const bool income = i % 3 == 0;
        entry.SZType = income ? QStringLiteral("收入") : QStringLiteral("支出");
        entry.ZTName = QStringLiteral("A");
        entry.SZItem = income ? QStringLiteral("工资") : QStringLiteral("O'Brien 的\"店\"");
        entry.JE = 0.1 * (i + 1) + 1.0 / 3.0;
        entry.Remark = remarks[i % remarks.size()];
        entry.InDate = DateToDateTime(QDate(2023, 12, 25).addDays(i / 4));
        entry.DH = NewDH(income ? QStringLiteral("SR") : QStringLiteral("ZC"), entry.InDate);
        SaveSZ(entry);
    }
    TADOQuery query;
    query.Connection = &module.ADOConnection1;
    query.SQL.Add(QStringLiteral("insert into Base_Import(Source,RowKey,DH) values('alipay','行 1',"
                                 "'SR231225001')"));
    query.ExecSQL();
    query.SQL.Clear();
    query.SQL.Add(QStringLiteral("insert into Base_ImportMap(Source,SZType,Category,SZItem) "
                                 "values('wechat','支出','餐饮','O''Brien 的\"店\"')"));
    query.ExecSQL();
    DM = nullptr;
}

} // namespace

class TestServerLedger : public QObject {
    Q_OBJECT
private slots:
    void initdbDeliversAndRefusesASecondTime();
    void refusedConnections_data();
    void refusedConnections();
    void concurrentPosting_data();
    void concurrentPosting();
    void serverKilledDuringPosting();
    void sslConnections_data();
    void sslConnections();
    void deadLinkEndsTheActionInTime_data();
    void deadLinkEndsTheActionInTime();
    void busyServerIsNotCutOff();
    void migrationRoundTrip();
    void migrationRefusals_data();
    void migrationRefusals();
    void backupIsAFileAndRestoresIntoTheServer();
    void deferredCommandFailureIsToldByTheNextStatement();
    void repeatedNumberStopsTheMigration();
};

void TestServerLedger::initdbDeliversAndRefusesASecondTime() {
    ServerLedger ledger;
    const QString settingsPath = ledger.ProgramDir() + ConnectionSettingsFileName();
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(settingsPath).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QFile settings(settingsPath);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(settings.readAll());
    QVERIFY(text.contains(QStringLiteral("Engine=postgresql\n")));
    QVERIFY(text.contains(QStringLiteral("Database=") + ledger.Database()));
    QCOMPARE(ledger.Scalar(QStringLiteral("select Version from Purso_Meta")).toLongLong(),
             qlonglong(kLedgerUserVersion));
    QVERIFY(!ledger.Scalar(QStringLiteral("select Verifier from Purso_Security"))
                 .toString()
                 .contains(kDatabasePassword));

    ledger.Open();
    QCOMPARE(GetYE(), 0.0);
    QCOMPARE(NewDH(QStringLiteral("SR"), DateToDateTime(QDate(2024, 5, 20))),
             QStringLiteral("SR240520001"));

    QTemporaryDir other;
    const ToolRun again = Run(Tool(QStringLiteral("purso-initdb")),
                              {QStringLiteral("--postgresql"), Conninfo(ledger.Settings()),
                               QStringLiteral("--db-password"), QStringLiteral("x"), other.path()});
    QCOMPARE(again.Exit, 1);
    QVERIFY2(again.Output.contains(QStringLiteral("已有本程序的表")), qPrintable(again.Output));
    QVERIFY(!QFile::exists(other.filePath(ConnectionSettingsFileName())));
}

void TestServerLedger::refusedConnections_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong server password")
        << QStringLiteral("password") << QStringLiteral("password authentication failed");
    QTest::newRow("no such database")
        << QStringLiteral("database") << QStringLiteral("does not exist");
    QTest::newRow("wrong ledger password")
        << QStringLiteral("ledger") << QStringLiteral("数据库密码不正确");
}

// Over TCP with a login of its own, so that the server asks for a password.
void TestServerLedger::refusedConnections() {
    QFETCH(QString, change);
    QFETCH(QString, expected);
    const QString secret = QStringLiteral("family-secret-5521");
    ServerLedger ledger;
    ConnectionSettings settings =
        PasswordLogin(ledger, QStringLiteral("purso_family"), secret, QStringLiteral("127.0.0.1"));
    QCOMPARE(OpenFailure(ServerConnectionString(settings)), QString()); // the right ones open
    QString shownSecret = secret;
    if (change == QStringLiteral("password"))
        settings.Password = shownSecret = QStringLiteral("wrong-guess-9917");
    if (change == QStringLiteral("database")) settings.Database = QStringLiteral("no_such_ledger");
    if (change == QStringLiteral("ledger"))
        settings.DatabasePassword = shownSecret = QStringLiteral("错的密码-4410");
    const QString message = OpenFailure(ServerConnectionString(settings));
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("127.0.0.1:") + settings.Port), qPrintable(message));
    QVERIFY2(!message.contains(shownSecret), qPrintable(message));
    QVERIFY2(!message.contains(secret), qPrintable(message));
    QVERIFY2(!message.contains(kDatabasePassword), qPrintable(message));
}

void TestServerLedger::concurrentPosting_data() {
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("entries");
    QTest::newRow("2 x 500") << 2 << 500;
    // 999 numbers a day for each type: four posters of 499 use 998 of each.
    QTest::newRow("4 x 499") << 4 << 499;
}

void TestServerLedger::concurrentPosting() {
    QFETCH(int, processes);
    QFETCH(int, entries);
    ServerLedger ledger;
    std::vector<std::unique_ptr<QProcess>> posters;
    for (int i = 0; i < processes; ++i) {
        posters.push_back(std::make_unique<QProcess>());
        posters.back()->start(Tool(QStringLiteral("server_poster")),
                              {ledger.ProgramDir(), QString::number(entries),
                               QString::number(i % 2), QString::number(i + 1)});
    }
    QStringList outputs;
    for (auto& poster : posters) {
        QVERIFY(poster->waitForFinished(300000));
        QCOMPARE(poster->exitCode(), 0);
        const QString out = QString::fromUtf8(poster->readAllStandardOutput());
        QVERIFY2(!out.contains(QStringLiteral("ERR")), poster->readAllStandardError().constData());
        outputs << out;
    }
    const QMap<QString, double> acknowledged = Acknowledged(outputs);
    const int total = processes * entries;
    QCOMPARE(acknowledged.size(), total); // no number reported twice
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(),
             qlonglong(total));
    const int income = (total + (processes % 2 == 0 ? 0 : 1)) / 2;
    CheckGapless(ledger, QStringLiteral("SR"), income);
    CheckGapless(ledger, QStringLiteral("ZC"), total - income);
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(),
             SignedSum(acknowledged));
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select sum(case when SZType='收入' then JE else -JE end) "
                                        "from Base_SZ"))
                 .toDouble(),
             SignedSum(acknowledged));
}

void TestServerLedger::serverKilledDuringPosting() {
    OwnServer server;
    ServerLedger ledger;
    ledger.Open();
    QCOMPARE(GetYE(), 0.0);
    QProcess poster;
    // Paced, so that the loop is still saving when the server goes (a save
    // takes a fraction of a millisecond on loopback).
    poster.start(Tool(QStringLiteral("server_poster")),
                 {ledger.ProgramDir(), QStringLiteral("300"), QStringLiteral("0"),
                  QStringLiteral("9"), QStringLiteral("10")});
    QVERIFY(poster.waitForStarted());
    QString output;
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += QString::fromUtf8(poster.readAllStandardOutput()), output.count(u'\n') >= 60),
        60000);
    server.Script(QStringLiteral("kill"));
    // The window's own connection: the action in progress fails, naming the server.
    try {
        GetYE();
        QFAIL("a read on a killed server succeeded");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.Message().contains(ledger.Settings().Host), qPrintable(e.Message()));
        QVERIFY(!e.Message().contains(kDatabasePassword));
    }
    server.Script(QStringLiteral("restart"));
    QVERIFY(poster.waitForFinished(180000));
    QCOMPARE(poster.exitCode(), 0);
    output += QString::fromUtf8(poster.readAllStandardOutput());
    QVERIFY2(output.contains(QStringLiteral("ERR")), "the poster never saw the server gone");
    const QMap<QString, double> acknowledged = Acknowledged({output});
    QCOMPARE(acknowledged.size(), 300);
    // The next action reconnects by itself.
    const double balance = GetYE();
    const QMap<QString, double> stored = Acknowledged(
        {ledger
             .Scalar(QStringLiteral("select string_agg(DH || ' ' || cast(JE as text), E'\\n') "
                                    "from Base_SZ"))
             .toString()});
    for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it)
        QCOMPARE(stored.value(it.key(), -1), it.value());
    // A commit the server made just before it was killed is stored though its
    // answer never came: the poster saved that entry again. One at most.
    QVERIFY(stored.size() - acknowledged.size() <= 1);
    QCOMPARE(balance, SignedSum(stored));
}

// The server asks for SSL of one login (pg_hba.conf: no TCP without it); the
// program checks the server's certificate when told to. A refusal names the
// server and nothing secret, neither in the message nor in the log.
void TestServerLedger::sslConnections_data() {
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<QString>("rootCert"); // a file of the server's folder, or none
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("serverSpeaksSsl");
    QTest::addColumn<QString>("refusal"); // a part of the server's reason; none: it opens
    const QString ip = QStringLiteral("127.0.0.1");
    const QString localhost = QStringLiteral("localhost");
    const QString disable = QStringLiteral("disable");
    const QString require = QStringLiteral("require");
    const QString verifyFull = QStringLiteral("verify-full");
    const QString ca = QStringLiteral("ca.crt");
    QTest::newRow("SSL-only login without SSL")
        << disable << QString() << ip << true << QStringLiteral("no encryption");
    QTest::newRow("SSL required") << require << QString() << ip << true << QString();
    QTest::newRow("verify-full with the server's CA")
        << verifyFull << ca << localhost << true << QString();
    QTest::newRow("verify-full with another CA")
        << verifyFull << QStringLiteral("other-ca.crt") << localhost << true
        << QStringLiteral("certificate verify failed");
    QTest::newRow("verify-full, a name the certificate lacks")
        << verifyFull << ca << ip << true << QStringLiteral("does not match host name");
    QTest::newRow("SSL required, server without")
        << require << QString() << ip << false << QStringLiteral("does not support SSL");
}

void TestServerLedger::sslConnections() {
    QFETCH(QString, sslMode);
    QFETCH(QString, rootCert);
    QFETCH(QString, host);
    QFETCH(bool, serverSpeaksSsl);
    QFETCH(QString, refusal);
    std::unique_ptr<OwnServer> plain;
    if (!serverSpeaksSsl)
        plain = std::make_unique<OwnServer>(QStringList{QStringLiteral("--without-ssl")});
    const QString secret = QStringLiteral("ssl-family-secret-3307");
    ServerLedger ledger;
    ConnectionSettings settings =
        PasswordLogin(ledger, QStringLiteral("purso_ssl_only"), secret, host);
    settings.SslMode = sslMode;
    if (!rootCert.isEmpty()) settings.SslRootCert = TestServerFolder() + u'/' + rootCert;

    TDM module;
    module.ADOConnection1.ConnectionString = ServerConnectionString(settings);
    QString message;
    QStringList logLines;
    {
        const LogRecorder log;
        try {
            module.ADOConnection1.Open();
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        logLines = log.Lines();
    }

    if (refusal.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        TADOQuery query;
        query.Connection = &module.ADOConnection1;
        query.SQL.Add(QStringLiteral(
            "select count(*) from pg_stat_ssl where ssl and pid = pg_backend_pid()"));
        query.Open();
        QCOMPARE(query.Fields(0).AsString(), QStringLiteral("1"));
    } else {
        const QString server = QStringLiteral("无法连接数据库服务器“%1:%2/%3”：")
                                   .arg(host, settings.Port, ledger.Database());
        QVERIFY2(message.startsWith(server), qPrintable(message));
        QVERIFY2(message.contains(refusal), qPrintable(message));
    }
    for (const QString& text : logLines + QStringList{message}) {
        QVERIFY2(!text.contains(secret), qPrintable(text));
        QVERIFY2(!text.contains(kDatabasePassword), qPrintable(text));
    }
}

namespace {

constexpr int kLinkTimeout = 2; // the settings' ConnectTimeout, seconds
// Beyond the timeout: the probe's last second, a busy test machine.
constexpr std::chrono::milliseconds kLinkBound(kLinkTimeout * 1000 + 4000);
// Should the program never give up, help comes after this, so that the test
// ends (failing) rather than hangs.
constexpr std::chrono::seconds kRescueAfter(kLinkTimeout + 20);

qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void RunStatement(TADOConnection& connection, const QString& sql) {
    TADOQuery query;
    query.Connection = &connection;
    query.SQL.Add(sql);
    query.ExecSQL();
}

// The action of the moment on the window's connection, the link cut at that
// moment; what it failed with.
QString FailureOnDeadLink(const QString& moment, TADOConnection& connection,
                          const std::function<void()>& cut) {
    try {
        if (moment == QStringLiteral("idle")) {
            cut();
            GetYE();
        } else if (moment == QStringLiteral("transaction")) {
            RunInTransaction(connection, [&] {
                RunStatement(connection, QStringLiteral("update Base_ZT set JE=JE+1"));
                cut();
            });
        } else {
            Later cutter(std::chrono::milliseconds(500), cut);
            RunStatement(connection, QStringLiteral("select pg_sleep(30)"));
        }
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

} // namespace

// The cable to the server is pulled: nothing comes back, not even a reset.
// The action under way fails within the connect timeout with the message
// that names the server; nothing of it is stored, and once the link is back
// the next action connects again by itself and finds no row held.
void TestServerLedger::deadLinkEndsTheActionInTime_data() {
    QTest::addColumn<QString>("moment");
    QTest::newRow("between two actions") << QStringLiteral("idle");
    QTest::newRow("before the commit of a change") << QStringLiteral("transaction");
    QTest::newRow("while the server works on a statement") << QStringLiteral("statement");
}

void TestServerLedger::deadLinkEndsTheActionInTime() {
    if (geteuid() != 0) QSKIP("a server behind a link of its own needs root (a network namespace)");
    QFETCH(QString, moment);
    OwnServer server({QStringLiteral("--behind-link")});
    ServerLedger ledger;
    QFile addressFile(TestServerFolder() + QStringLiteral("/address"));
    QVERIFY(addressFile.open(QIODevice::ReadOnly));
    const QString address = QString::fromUtf8(addressFile.readAll()).trimmed();
    const QString secret = QStringLiteral("link-secret-8812");
    ConnectionSettings settings =
        PasswordLogin(ledger, QStringLiteral("purso_linked"), secret, address);
    settings.ConnectTimeout = QString::number(kLinkTimeout);
    TDM module;
    DM = &module;
    const auto unset = qScopeGuard([] { DM = nullptr; });
    TADOConnection& connection = module.ADOConnection1;
    connection.ConnectionString = ServerConnectionString(settings);
    SetYE(100);

    std::atomic<qint64> cutAt{0};
    const auto cut = [&] {
        server.Script(QStringLiteral("cut"));
        cutAt = SteadyMs();
    };
    QString message;
    {
        Later rescue(kRescueAfter, [&] { server.Script(QStringLiteral("mend")); });
        message = FailureOnDeadLink(moment, connection, cut);
    }
    const qint64 taken = SteadyMs() - cutAt;
    const QString shownServer =
        QStringLiteral("%1:%2/%3").arg(address, settings.Port, ledger.Database());
    QVERIFY2(taken <= kLinkBound.count(), qPrintable(QStringLiteral("%1 ms").arg(taken)));
    QVERIFY2(message.startsWith(QStringLiteral("与数据库服务器“%1”的连接已断开，本次操作未完成；"
                                               "下一次操作将重新连接。")
                                    .arg(shownServer)),
             qPrintable(message));
    QVERIFY2(!message.contains(secret), qPrintable(message));
    QVERIFY2(!message.contains(kDatabasePassword), qPrintable(message));

    // Another window, while the link is still dead, changes the balance: the
    // server has given up the cut-off session and its row within the bound.
    try {
        ExecOnTestDatabase(ledger.Database(),
                           QStringLiteral("set lock_timeout = %1; update Base_ZT set JE = JE")
                               .arg(kLinkBound.count()));
    } catch (const EDatabaseError& e) {
        QFAIL(qPrintable(e.Message()));
    }
    // The next action while the link is still dead tries to connect afresh,
    // and gives up within the timeout too.
    const qint64 retried = SteadyMs();
    QString failure = QStringLiteral("an action on a dead link succeeded");
    try {
        GetYE();
    } catch (const EDatabaseError& e) {
        failure = e.Message();
    }
    const qint64 retryMs = SteadyMs() - retried;
    QVERIFY2(failure.startsWith(QStringLiteral("无法连接数据库服务器“%1”：").arg(shownServer)),
             qPrintable(failure));
    QVERIFY2(!failure.contains(secret), qPrintable(failure));
    QVERIFY2(retryMs <= kLinkBound.count(), qPrintable(QStringLiteral("%1 ms").arg(retryMs)));
    server.Script(QStringLiteral("mend"));
    // Should anything still hold the balance's row, it is let go after a
    // while: the test then fails rather than hangs.
    Later rescue(kRescueAfter, [&] {
        ExecAsServerAdmin(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                         "where datname = '%1'")
                              .arg(ledger.Database()));
    });
    const qint64 again = SteadyMs();
    QCOMPARE(GetYE(), 100.0);
    SetYE(250);
    QCOMPARE(GetYE(), 250.0);
    QVERIFY2(SteadyMs() - again <= kLinkBound.count(),
             qPrintable(QStringLiteral("%1 ms").arg(SteadyMs() - again)));
}

// A statement that keeps the server busy longer than the connect timeout,
// the server saying nothing all the while, is waited for.
void TestServerLedger::busyServerIsNotCutOff() {
    ServerLedger ledger;
    ConnectionSettings settings =
        PasswordLogin(ledger, QStringLiteral("purso_busy"), QStringLiteral("busy-secret-6604"),
                      QStringLiteral("127.0.0.1"));
    settings.ConnectTimeout = QStringLiteral("1");
    TDM module;
    module.ADOConnection1.ConnectionString = ServerConnectionString(settings);
    TADOQuery query;
    query.Connection = &module.ADOConnection1;
    query.SQL.Add(QStringLiteral("select count(*) from (select pg_sleep(4)) as slept"));
    query.Open();
    QCOMPARE(query.Fields(0).AsString(), QStringLiteral("1"));
}

void TestServerLedger::migrationRoundTrip() {
    QTemporaryDir file;
    QTemporaryDir server;
    QTemporaryDir back;
    const QString fileDir = file.path() + u'/';
    DeliverLedger(fileDir, ConnectionSettings{QStringLiteral("aa"), QStringLiteral("846203"),
                                              QStringLiteral("5073482")});
    FillFileLedger(fileDir);
    const QStringList original = DumpProgramFolder(fileDir);
    // The delivered catalogue and two items of the filling: copied once, not doubled.
    QCOMPARE(original.size(), 450 + qsizetype(DefaultCatalogue().size()) + 2 + 1 + 1 + 1);
    const QString sourceFile = fileDir + QStringLiteral("Data/db.data");
    const QByteArray sourceHash = FileHash(sourceFile);
    const QDateTime sourceTime = QFileInfo(sourceFile).lastModified();

    const QString database = CreateTestDatabase();
    const auto dropped = qScopeGuard([&] { DropTestDatabase(database); });
    // The server ledger gets a database password of its own.
    QFile passwordFile(file.filePath(QStringLiteral("db-password")));
    QVERIFY(passwordFile.open(QIODevice::WriteOnly));
    passwordFile.write(kDatabasePassword.toUtf8() + '\n');
    passwordFile.close();
    const ToolRun up = Migrate(
        fileDir, {QStringLiteral("--to-postgresql"), Conninfo(TestServerSettings(database)),
                  QStringLiteral("--db-password-file"), passwordFile.fileName(), server.path()});
    QVERIFY2(up.Exit == 0, qPrintable(up.Output));
    QVERIFY2(up.Output.contains(QStringLiteral("核对一致：原账本与新账本均为记录 450 条")),
             qPrintable(up.Output));
    QCOMPARE(DumpProgramFolder(server.path() + u'/'), original);
    QCOMPARE(FileHash(sourceFile), sourceHash);
    QCOMPARE(QFileInfo(sourceFile).lastModified(), sourceTime);

    // Back into a file, named as the ledger file itself.
    const ToolRun down = Migrate(server.path(), {QStringLiteral("--to-sqlite"),
                                                 back.filePath(QStringLiteral("Data/db.data"))});
    QVERIFY2(down.Exit == 0, qPrintable(down.Output));
    QCOMPARE(DumpProgramFolder(back.path() + u'/'), original);
    QCOMPARE(DumpProgramFolder(server.path() + u'/'), original);
    QCOMPARE(LoadConnectionSettings(server.filePath(ConnectionSettingsFileName())).DatabasePassword,
             kDatabasePassword);
    QCOMPARE(LoadConnectionSettings(back.filePath(ConnectionSettingsFileName())).DatabasePassword,
             kDatabasePassword);
    for (const QString& secret :
         {QStringLiteral("846203"), QStringLiteral("5073482"), kDatabasePassword})
        QVERIFY(!up.Output.contains(secret) && !down.Output.contains(secret));
}

void TestServerLedger::migrationRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString toServer = QStringLiteral("--to-postgresql");
    const QString toFile = QStringLiteral("--to-sqlite");
    QTest::newRow("database that holds a ledger")
        << QStringList{toServer, QStringLiteral("{ledger-db}"), QStringLiteral("{new}")} << 1
        << QStringLiteral("已有本程序的表");
    QTest::newRow("wrong server password")
        << QStringList{toServer, QStringLiteral("{tcp-db}"), QStringLiteral("--password-file"),
                       QStringLiteral("{wrong-password}"), QStringLiteral("{new}")}
        << 1 << QStringLiteral("127.0.0.1:");
    QTest::newRow("ledger file that exists") << QStringList{toFile, QStringLiteral("{filled}")} << 1
                                             << QStringLiteral("已存在，不会覆盖");
    QTest::newRow("the source's own folder")
        << QStringList{toFile, QStringLiteral("{source}")} << 1
        << QStringLiteral("新文件夹不能是原账本所在的程序文件夹");
    QTest::newRow("no engine named")
        << QStringList{QStringLiteral("{new}")} << 2
        << QStringLiteral("须给出 --to-postgresql 或 --to-sqlite 之一");
    QTest::newRow("both engines named")
        << QStringList{toFile, QStringLiteral("{new}"), toServer, QStringLiteral("{empty-db}"),
                       QStringLiteral("{new}")}
        << 2 << QStringLiteral("须给出 --to-postgresql 或 --to-sqlite 之一");
    QTest::newRow("server without a folder") << QStringList{toServer, QStringLiteral("{empty-db}")}
                                             << 2 << QStringLiteral("需要 1 个参数，给出了 0 个");
}

// Each refusal leaves the source, the database and the folders as they were,
// and no password shows in what is printed.
void TestServerLedger::migrationRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString secret = QStringLiteral("family-secret-5521");
    const QString wrongGuess = QStringLiteral("wrong-guess-9917");
    CreateLogin(QStringLiteral("purso_family"), secret);
    QTemporaryDir source;
    QTemporaryDir filled;
    QTemporaryDir fresh;
    const ConnectionSettings fileSettings{QStringLiteral("aa"), QStringLiteral("846203"),
                                          kDatabasePassword};
    DeliverLedger(source.path() + u'/', fileSettings);
    DeliverLedger(filled.path() + u'/', fileSettings);
    FillFileLedger(source.path() + u'/');
    ServerLedger ledger;
    const QString empty = CreateTestDatabase();
    const auto dropped = qScopeGuard([&] { DropTestDatabase(empty); });
    ExecAsServerAdmin(QStringLiteral("GRANT ALL ON DATABASE %1 TO purso_family").arg(empty));
    ConnectionSettings tcp = TestServerSettings(empty);
    tcp.Host = QStringLiteral("127.0.0.1");
    tcp.User = QStringLiteral("purso_family");
    QFile wrongFile(fresh.filePath(QStringLiteral("wrong-password")));
    QVERIFY(wrongFile.open(QIODevice::WriteOnly));
    wrongFile.write(wrongGuess.toUtf8() + '\n');
    wrongFile.close();
    const QTemporaryDir target;
    const QMap<QString, QString> values{
        {QStringLiteral("{ledger-db}"), Conninfo(ledger.Settings())},
        {QStringLiteral("{empty-db}"), Conninfo(TestServerSettings(empty))},
        {QStringLiteral("{tcp-db}"), Conninfo(tcp)},
        {QStringLiteral("{wrong-password}"), wrongFile.fileName()},
        {QStringLiteral("{new}"), target.path()},
        {QStringLiteral("{filled}"), filled.path()},
        {QStringLiteral("{source}"), source.path()}};
    for (QString& argument : arguments)
        argument = values.value(argument, argument);

    const QStringList sourceRows = DumpProgramFolder(source.path() + u'/');
    const QByteArray sourceHash = FileHash(source.filePath(QStringLiteral("Data/db.data")));
    const QByteArray filledHash = FileHash(filled.filePath(QStringLiteral("Data/db.data")));
    const ToolRun run = Migrate(source.path() + u'/', arguments);
    QCOMPARE(run.Exit, exitCode);
    QVERIFY2(run.Output.contains(message), qPrintable(run.Output));
    for (const QString& hidden : {secret, wrongGuess, kDatabasePassword})
        QVERIFY2(!run.Output.contains(hidden), qPrintable(run.Output));
    QCOMPARE(FileHash(source.filePath(QStringLiteral("Data/db.data"))), sourceHash);
    QCOMPARE(DumpProgramFolder(source.path() + u'/'), sourceRows);
    QCOMPARE(FileHash(filled.filePath(QStringLiteral("Data/db.data"))), filledHash);
    QVERIFY(QDir(target.path()).isEmpty());
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 0LL);
    QVERIFY(!ScalarOnTestDatabase(empty, QStringLiteral("select count(*) from pg_tables where "
                                                        "tablename ilike 'base_sz'"))
                 .toLongLong());
}

namespace {
void PostIncome(double amount, int day) {
    TSZItem entry;
    entry.SZType = QStringLiteral("收入");
    entry.ZTName = QStringLiteral("A");
    entry.SZItem = QStringLiteral("工资");
    entry.JE = amount;
    entry.InDate = DateToDateTime(QDate(2024, 6, day));
    entry.DH = NewDH(QStringLiteral("SR"), entry.InDate);
    SaveSZ(entry);
}
} // namespace

// The backup lands in the program folder's Data/Backup as a ledger file the
// data page lists; putting it back replaces the server's rows, after a backup
// of the ledger as it was.
void TestServerLedger::backupIsAFileAndRestoresIntoTheServer() {
    ServerLedger ledger;
    ledger.Open();
    PostIncome(100.25, 1);
    PostIncome(50.5, 2);
    const QString backup = BackupLedger();
    QVERIFY2(backup.startsWith(ledger.ProgramDir() + QStringLiteral("Data/Backup/db-")),
             qPrintable(backup));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(backup).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QCOMPARE(ListBackups().size(), 1);
    PostIncome(7, 3);
    SetYE(-1);
    const QString before = RestoreBackup(backup);
    QVERIFY(QFile::exists(before));
    QCOMPARE(ListBackups().size(), 2);
    QCOMPARE(GetYE(), 150.75);
    QCOMPARE(ledger.Scalar(QStringLiteral("select string_agg(DH, ',' order by DH) from Base_SZ"))
                 .toString(),
             QStringLiteral("SR240601001,SR240602001"));
    // The ledger as it was before the restore is in the other backup, all of it.
    QVERIFY(before != backup);
    RestoreBackup(before);
    QCOMPARE(GetYE(), -1.0);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 3LL);
}

// A savepoint goes out with the statement after it: when the server refuses
// it (here: outside any transaction), that statement tells the refusal, does
// not run, and the session goes on working.
void TestServerLedger::deferredCommandFailureIsToldByTheNextStatement() {
    ServerLedger ledger;
    ledger.Open();
    try {
        RunInSavepoint(DM->ADOConnection1, [] { SetYE(12.5); });
        QFAIL("a savepoint outside a transaction must be refused");
    } catch (const EDatabaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("SAVEPOINT")),
                 qPrintable(error.Message()));
    }
    QCOMPARE(GetYE(), 0.0);
    SetYE(7.25);
    QCOMPARE(GetYE(), 7.25);
}

// A file ledger holds no unique voucher numbers; the server does. A file
// with one number twice does not move: the message names it, and the
// server database is left as empty as it was, ready for another try.
void TestServerLedger::repeatedNumberStopsTheMigration() {
    QTemporaryDir file;
    QTemporaryDir server;
    const QString fileDir = file.path() + u'/';
    DeliverLedger(fileDir, ConnectionSettings{QStringLiteral("aa"), QStringLiteral("846203"),
                                              QStringLiteral("5073482")});
    {
        TDM module;
        DM = &module;
        module.ADOConnection1.ConnectionString = BuildConnectionString(
            fileDir, LoadConnectionSettings(fileDir + ConnectionSettingsFileName()));
        TSZItem entry;
        entry.DH = QStringLiteral("SR240601001");
        entry.SZType = QStringLiteral("收入");
        entry.ZTName = QStringLiteral("A");
        entry.InDate = DateToDateTime(QDate(2024, 6, 1));
        for (const double amount : {10.0, 20.0}) {
            entry.JE = amount;
            SaveSZ(entry);
        }
        DM = nullptr;
    }
    const QString database = CreateTestDatabase();
    const auto dropped = qScopeGuard([&] { DropTestDatabase(database); });
    ConnectionSettings target = TestServerSettings(database);
    target.DatabasePassword = QStringLiteral("5073482");
    try {
        MigrateProgramFolder(fileDir, server.path(), target);
        QFAIL("a repeated voucher number must stop the migration");
    } catch (const EDatabaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("SR240601001")),
                 qPrintable(error.Message()));
    }
    // The delivered ledger is taken back: no table, no settings; once the
    // number is mended the same target takes the ledger.
    QCOMPARE(ScalarOnTestDatabase(database,
                                  QStringLiteral("select count(*) from information_schema.tables "
                                                 "where table_schema=current_schema()")),
             QVariant(0LL));
    QVERIFY(!QFile::exists(server.filePath(ConnectionSettingsFileName())));
    {
        TDM module;
        DM = &module;
        module.ADOConnection1.ConnectionString = BuildConnectionString(
            fileDir, LoadConnectionSettings(fileDir + ConnectionSettingsFileName()));
        TADOQuery query;
        query.Connection = &module.ADOConnection1;
        query.SQL.Add(QStringLiteral("update Base_SZ set DH='SR240601002' where JE=20"));
        query.ExecSQL();
        DM = nullptr;
    }
    QCOMPARE(MigrateProgramFolder(fileDir, server.path(), target).Entries, 2LL);
}

QTEST_GUILESS_MAIN(TestServerLedger)
#include "test_server_ledger.moc"
