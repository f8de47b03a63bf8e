// Delivering a new ledger: the three files, their identity and permissions, the
// indexes the reads rely on, and never overwriting what is already there.
#include "common/core/errors.h"
#include "store/delivery.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ConnectionSettings)

namespace {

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

const QStringList kDelivered{QStringLiteral("Data/db.data"), QStringLiteral("Purso.conf"),
                             QStringLiteral("Purso.ini")};

QString InitDbTool() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/purso-initdb");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDelivery : public QObject {
    Q_OBJECT

private slots:
    void deliversTheThreeFiles();
    void settingsRoundTripAndAreOwnerOnly();
    void refusesWhenAnyFileExists_data();
    void refusesWhenAnyFileExists();
    void refusesSettingsTheConnectionStringCannotCarry_data();
    void refusesSettingsTheConnectionStringCannotCarry();
    void readsUseTheIndexes_data();
    void readsUseTheIndexes();
    void schemaRefusesBadDatesAndAmounts_data();
    void schemaRefusesBadDatesAndAmounts();
    void initDbTool();
};

void TestDelivery::deliversTheThreeFiles() {
    LedgerFixture ledger(false);
    QCOMPARE(FilesUnder(ledger.ProgramDir()), kDelivered);
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA application_id")),
             QVariant(qlonglong(kLedgerApplicationId)));
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA user_version")),
             QVariant(qlonglong(kLedgerUserVersion)));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_ZT")), QVariant(1LL));
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_ZT")), QVariant(0.0));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")), QVariant(0LL));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZItem")), QVariant(0LL));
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
    QCOMPARE(QFileInfo(ledger.SettingsPath()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser);
    const ConnectionSettings read = LoadConnectionSettings(ledger.SettingsPath());
    QCOMPARE(read.UserID, ledger.Settings().UserID);
    QCOMPARE(read.Password, ledger.Settings().Password);
    QCOMPARE(read.DatabasePassword, ledger.Settings().DatabasePassword);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, SaveConnectionSettings(ledger.SettingsPath(), read));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             LoadConnectionSettings(ledger.ProgramDir() + QStringLiteral("none")));
}

void TestDelivery::refusesWhenAnyFileExists_data() {
    QTest::addColumn<QString>("existing");
    for (const QString& name : kDelivered)
        QTest::newRow(qPrintable(name)) << name;
}

void TestDelivery::refusesWhenAnyFileExists() {
    QFETCH(QString, existing);
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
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
        QVERIFY2(e.Message().contains(programDir + existing), qPrintable(e.Message()));
    }
    QCOMPARE(FilesUnder(programDir), QStringList{existing});
    QCOMPARE(ReadAll(programDir + existing), QByteArray("mine"));
}

void TestDelivery::refusesSettingsTheConnectionStringCannotCarry_data() {
    QTest::addColumn<ConnectionSettings>("settings");
    QTest::newRow("semicolon") << ConnectionSettings{QStringLiteral("aa"), QStringLiteral("84;6"),
                                                     QStringLiteral("1")};
    QTest::newRow("quote") << ConnectionSettings{QStringLiteral("aa"), QStringLiteral("1"),
                                                 QStringLiteral("50\"7")};
    QTest::newRow("line break") << ConnectionSettings{QStringLiteral("a\na"), QStringLiteral("1"),
                                                      QStringLiteral("1")};
    QTest::newRow("no user") << ConnectionSettings{QString(), QStringLiteral("1"),
                                                   QStringLiteral("1")};
}

void TestDelivery::refusesSettingsTheConnectionStringCannotCarry() {
    QFETCH(ConnectionSettings, settings);
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, DeliverLedger(programDir, settings));
    QCOMPARE(FilesUnder(programDir), QStringList());
}

void TestDelivery::readsUseTheIndexes_data() {
    QTest::addColumn<QString>("sql");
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
    query.SQL.Add(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    for (int i = 0; i < query.Parameters.Count(); ++i)
        query.Parameters[i].Value = QStringLiteral("SR080301");
    query.Open();
    QStringList plan;
    for (; !query.Eof(); query.Next())
        plan << query.FieldByName(QStringLiteral("detail")).AsString();
    const QString text = plan.join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("USING INDEX")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("SCAN Base_")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
}

void TestDelivery::schemaRefusesBadDatesAndAmounts_data() {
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

void TestDelivery::initDbTool() {
    if (!QFileInfo::exists(InitDbTool())) QSKIP("purso-initdb is not built");
    QTemporaryDir dir;
    const QString programDir = dir.path() + QStringLiteral("/程序 目录/");
    const auto run = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(InitDbTool(), arguments);
        tool.waitForFinished(60000);
        return tool.exitCode();
    };
    QCOMPARE(run({QStringLiteral("--user"), QStringLiteral("bb"), programDir}), 0);
    QCOMPARE(FilesUnder(programDir), kDelivered);
    const QByteArray database = ReadAll(programDir + QStringLiteral("Data/db.data"));
    QCOMPARE(LoadConnectionSettings(programDir + QStringLiteral("Purso.conf")).UserID,
             QStringLiteral("bb"));

    QCOMPARE(run({programDir}), 1);
    QCOMPARE(run({QStringLiteral("--if-absent"), programDir}), 0);
    QCOMPARE(ReadAll(programDir + QStringLiteral("Data/db.data")), database);
    QCOMPARE(FilesUnder(programDir), kDelivered);
}

QTEST_MAIN(TestDelivery)
#include "test_delivery.moc"
