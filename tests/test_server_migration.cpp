// A server ledger of an older schema version, opened by this program (the
// window's start and purso-cli), is upgraded in place as a ledger file is:
// a verified backup first, the later versions' tables in one transaction,
// one program at a time; a login that cannot (it may only read, or not make
// tables) is told who can upgrade it, and the ledger stays as it was.
#include "app/connect.h"
#include "platform/db/ledger_summary.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/server_ledger.h"
#include "tests/fixtures/server_under_test.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kOlderVersion = 3;

// The rows of the tables a ledger of version had.
QStringList RowsOfVersion(const QStringList& dump, int version) {
    QStringList rows;
    for (const QString& row : dump)
        if (purso::LedgerTable(row.section(QChar(0x1f), 0, 0)).Since <= version) rows << row;
    return rows;
}

// A ledger filled in every table, then taken back to the older version (the
// later tables with their rows dropped); returns the rows it keeps.
QStringList MakeOlderLedger(ServerLedger& ledger) {
    TDM& module = ledger.Open();
    FillEveryTable(module.ADOConnection1, 3);
    const QStringList dump = DumpLedger(module.ADOConnection1);
    module.ADOConnection1.Close();
    ExecOnTestDatabase(ledger.Database(), SchemaAsOfSql(kOlderVersion, true));
    return RowsOfVersion(dump, kOlderVersion);
}

int StoredVersion(const ServerLedger& ledger) {
    return int(ledger.Scalar(QStringLiteral("select Version from Purso_Meta")).toLongLong());
}

QStringList Backups(const ServerLedger& ledger) {
    QDir folder(ledger.ProgramDir() + QStringLiteral("Data/Backup"));
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("db-*")}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

qlonglong TablesNamed(const ServerLedger& ledger, const QString& table) {
    return ledger
        .Scalar(QStringLiteral("select count(*) from pg_catalog.pg_tables where tablename = '%1'")
                    .arg(table.toLower()))
        .toLongLong();
}

} // namespace

class TestServerMigration : public QObject {
    Q_OBJECT
private slots:
    void olderLedgerIsUpgradedWhenOpened_data();
    void olderLedgerIsUpgradedWhenOpened();
    void programsOpeningAtOnceUpgradeOnce();
    void loginThatCannotUpgradeIsToldWhoCan_data();
    void loginThatCannotUpgradeIsToldWhoCan();
};

void TestServerMigration::olderLedgerIsUpgradedWhenOpened_data() {
    QTest::addColumn<bool>("byCli");
    QTest::newRow("window's start") << false;
    QTest::newRow("purso-cli") << true;
}

void TestServerMigration::olderLedgerIsUpgradedWhenOpened() {
    QFETCH(bool, byCli);
    ServerLedger ledger;
    const QStringList kept = MakeOlderLedger(ledger);
    QVERIFY(!kept.isEmpty());
    QCOMPARE(StoredVersion(ledger), kOlderVersion);

    if (byCli) {
        const ToolRun run = Cli(ledger.ProgramDir(), {QStringLiteral("balance")});
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
    } else {
        ledger.Open();
    }
    QCOMPARE(StoredVersion(ledger), kLedgerUserVersion);
    for (const purso::TableDeclaration& table : purso::LedgerTables())
        QVERIFY2(TablesNamed(ledger, table.Name) == 1, qPrintable(table.Name));

    // The backup holds the ledger as it was before the upgrade.
    const QStringList backups = Backups(ledger);
    QCOMPARE(backups.size(), 1);
    const qlonglong entries =
        ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong();
    QCOMPARE(ReadLedgerSummary(backups[0], kLedgerUserVersion).Entries, entries);

    // Every row kept, the schema now complete: the next opening checks it
    // whole, and every table, emptied, takes rows again.
    TDM& module = ledger.Open();
    QCOMPARE(DumpLedger(module.ADOConnection1), kept);
    for (const purso::TableDeclaration& table : purso::LedgerTables())
        if (!table.SingleRow)
            ExecOnTestDatabase(ledger.Database(), QStringLiteral("delete from %1").arg(table.Name));
    FillEveryTable(module.ADOConnection1, 2);
    const QStringList filled = DumpLedger(module.ADOConnection1);
    for (const purso::TableDeclaration& table : purso::LedgerTables())
        QVERIFY2(std::any_of(filled.begin(), filled.end(),
                             [&](const QString& row) {
                                 return row.section(QChar(0x1f), 0, 0) == table.Name;
                             }),
                 qPrintable(table.Name));
    QCOMPARE(Backups(ledger).size(), 1);
    DM = nullptr;
}

// Several command lines on the same older ledger at once: each one opens it,
// one backup is taken and the tables are added once.
void TestServerMigration::programsOpeningAtOnceUpgradeOnce() {
    ServerLedger ledger;
    const QStringList kept = MakeOlderLedger(ledger);
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 4; ++i) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->setProcessChannelMode(QProcess::MergedChannels);
        programs.back()->start(
            Tool(QStringLiteral("purso-cli")),
            {QStringLiteral("--dir"), ledger.ProgramDir(), QStringLiteral("balance")});
    }
    for (const auto& program : programs) {
        QVERIFY(program->waitForFinished(120000));
        QVERIFY2(program->exitCode() == 0, program->readAll().constData());
    }
    QCOMPARE(StoredVersion(ledger), kLedgerUserVersion);
    QCOMPARE(Backups(ledger).size(), 1);
    TDM& module = ledger.Open();
    QCOMPARE(DumpLedger(module.ADOConnection1), kept);
    DM = nullptr;
}

void TestServerMigration::loginThatCannotUpgradeIsToldWhoCan_data() {
    QTest::addColumn<QString>("grants");
    QTest::addColumn<QString>("told");
    QTest::newRow("may only read")
        << QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1; "
                          "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
        << QStringLiteral(
               "须先由可以写入账本的登录打开一次完成升级；当前登录只能读取，账本未作改动");
    QTest::newRow("may write rows, not make tables")
        << QStringLiteral("REVOKE CREATE ON SCHEMA public FROM %1")
        << QStringLiteral("须先由可以在账本所在的模式中建表的登录打开一次完成升级；"
                          "当前登录不能建表，账本未作改动");
}

// The window's start tells a login that cannot carry the upgrade through why
// the ledger does not open, and so does purso-cli; the ledger and its folder
// stay untouched.
void TestServerMigration::loginThatCannotUpgradeIsToldWhoCan() {
    QFETCH(QString, grants);
    QFETCH(QString, told);
    ServerLedger ledger;
    MakeOlderLedger(ledger);
    DM = nullptr;
    const QString role = QStringLiteral("purso_old_login");
    const ConnectionSettings settings =
        PasswordLogin(ledger, role, QStringLiteral("login-4420"), QStringLiteral("127.0.0.1"));
    ExecOnTestDatabase(ledger.Database(), grants.arg(role));
    const LoginFolder folder(settings);
    {
        ScriptedDialogs dialogs;
        TDM module;
        DM = &module;
        ConnectDB(folder.Dir());
        QCOMPARE(dialogs.Texts().size(), 1);
        const QString shown = dialogs.Texts().first();
        QVERIFY2(shown.startsWith(QStringLiteral("数据库连接失败!\n")), qPrintable(shown));
        QVERIFY2(shown.contains(told), qPrintable(shown));
        // No later action works on the old ledger: each opens it again and is told the same.
        QVERIFY(!module.ADOConnection1.Connected());
        try {
            GetYE();
            QFAIL("the balance was read from a ledger left at the older version");
        } catch (const EDatabaseError& error) {
            QVERIFY2(error.Message().contains(told), qPrintable(error.Message()));
        }
        QVERIFY(!module.ADOConnection1.Connected());
        DM = nullptr;
    }
    const ToolRun run = Cli(folder.Dir(), {QStringLiteral("balance")});
    QVERIFY(run.Exit != 0);
    QVERIFY2(run.Output.contains(told), qPrintable(run.Output));
    QCOMPARE(StoredVersion(ledger), kOlderVersion);
    QVERIFY(!QDir(folder.Dir() + QStringLiteral("Data/Backup")).exists() ||
            QDir(folder.Dir() + QStringLiteral("Data/Backup"))
                .entryList({QStringLiteral("db-*")}, QDir::Files)
                .isEmpty());
    ExecOnTestDatabase(ledger.Database(), QStringLiteral("DROP OWNED BY %1").arg(role));
}

QTEST_GUILESS_MAIN(TestServerMigration)
#include "test_server_migration.moc"
