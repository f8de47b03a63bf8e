// A server ledger that someone with rights on the database has changed is
// refused at the opening as a changed ledger file is, and `verify` says so;
// names always resolve in the ledger's schema; a login that may only read
// hears so at the start and at each save; command-line users of one server
// folder never lock each other out; a password is never taken from a
// command line.
#include "app/connect.h"
#include "common/core/errors.h"
#include "store/default_catalogue.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/server_ledger.h"
#include "tests/fixtures/server_under_test.h"
#include "tests/fixtures/window_driver.h"
#include "ui/FMain.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Turns an opening into a comparable value: the text of the EDatabaseError, or an empty string
// when the ledger opens, so comparing with QString() means "it opened". An exception of another
// type is not caught and fails the test.
QString OpenFailure(ServerLedger& ledger) {
    try {
        ledger.Open();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

// Exact in binary, and unlike both the 0 of a newly delivered ledger and the 99999 of the
// look-alike table, so a balance read back tells which table it came from.
constexpr double kBalance = 250.5;

// A schema of the login's own, found first by the login's search_path, with
// tables of the ledger's names and a balance of its own.
void PlantLookAlike(const ServerLedger& ledger, const QString& role, bool withMeta) {
    // The role's name is pasted in unquoted and serves as the schema's name too, so it has to be a
    // plain lower-case identifier. The tables are handed to the role because a statement that
    // strayed into them should succeed there and show up in the counts, not stop at a missing
    // right.
    ExecOnTestDatabase(ledger.Database(),
                       QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1; "
                                      "CREATE TABLE %1.base_zt(je double precision); "
                                      "INSERT INTO %1.base_zt VALUES (99999); "
                                      "CREATE TABLE %1.base_sz (LIKE public.base_sz); "
                                      "ALTER TABLE %1.base_zt OWNER TO %1; "
                                      "ALTER TABLE %1.base_sz OWNER TO %1")
                           .arg(role));
    // CREATE TABLE AS copies the rows along with the columns, so the schema then holds the
    // ledger's own marks and counts as a ledger, not merely as tables of the same names.
    if (withMeta)
        ExecOnTestDatabase(ledger.Database(),
                           QStringLiteral("CREATE TABLE %1.purso_meta AS TABLE public.purso_meta; "
                                          "CREATE TABLE %1.purso_security AS "
                                          "TABLE public.purso_security")
                               .arg(role));
}

// Needs DM to point at a module with an open ledger, since NewDH draws the number from it. On a
// ledger without entries for that day the number is SR240520001.
TSZItem Income(double amount) {
    TSZItem entry;
    entry.ZTName = QStringLiteral("A");
    entry.SZType = QStringLiteral("收入");
    entry.SZItem = QStringLiteral("工资");
    entry.JE = amount;
    entry.InDate = DateToDateTime(QDate(2024, 5, 20));
    // The date has to be set by now: it is part of the number.
    entry.DH = NewDH(QStringLiteral("SR"), entry.InDate);
    return entry;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data. The ledgers and
// databases are made inside the slots, so no rows pass from one test to the next; logins belong to
// the whole server, which is why tests that make one take its rights away at their end.
class TestServerChecks : public QObject {
    Q_OBJECT
private slots:
    void changedLedgerIsRefused_data();
    void changedLedgerIsRefused();
    void extensionsInTheSchemaAreTheServers();
    void namesResolveInTheLedgersSchema_data();
    void namesResolveInTheLedgersSchema();
    void verifyChecksTheServerLedger();
    void readOnlyLoginIsToldAndRefused();
    void commandLinesOnOneFolderNeverLockEachOther();
    void deliveryRefusesASecondLedgerInTheDatabase();
    void passwordInAConnectionStringIsRefused_data();
    void passwordInAConnectionStringIsRefused();
};

// In each row, "change" is SQL run on a ledger just delivered and "told" is the entire message
// expected, not a part of it. Objects are named as table.object, and several are joined by "、".
void TestServerChecks::changedLedgerIsRefused_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("told");
    const QString foreign = QStringLiteral("账本包含本程序以外的对象，已拒绝打开：");
    // Each change lives outside the ledger's schema where it can, so that
    // what is refused is the ledger's own table, not the helper beside it.
    const QString helper = QStringLiteral("CREATE SCHEMA helper; ");
    // With this rule an income of 10 would raise the balance by 1010.
    QTest::newRow("rule raising the balance")
        << QStringLiteral("CREATE RULE raise AS ON INSERT TO base_sz "
                          "DO ALSO UPDATE base_zt SET je = je + 1000")
        << foreign + QStringLiteral("base_sz.raise");
    // The function lies in the helper schema, so the column whose default calls it is what gets
    // named.
    QTest::newRow("default calling a function")
        << helper + QStringLiteral("CREATE FUNCTION helper.bonus() RETURNS double precision "
                                   "LANGUAGE plpgsql AS $$BEGIN RETURN 999; END$$; "
                                   "ALTER TABLE base_sz ALTER COLUMN je SET DEFAULT helper.bonus()")
        << foreign + QStringLiteral("base_sz.je");
    // Rows of 100 and more would vanish from view. FORCE matters because a table's owner is
    // otherwise exempt from its policies. Two names are expected: the table, whose row security is
    // switched on, and the policy.
    QTest::newRow("forced row policy")
        << QStringLiteral("ALTER TABLE base_sz ENABLE ROW LEVEL SECURITY; "
                          "ALTER TABLE base_sz FORCE ROW LEVEL SECURITY; "
                          "CREATE POLICY hide ON base_sz USING (je < 100)")
        << foreign + QStringLiteral("base_sz、base_sz.hide");
    // The trigger hands the row on unchanged: its presence is enough for a refusal, whatever it
    // does.
    QTest::newRow("trigger")
        << helper + QStringLiteral("CREATE FUNCTION helper.t() RETURNS trigger LANGUAGE plpgsql "
                                   "AS $$BEGIN RETURN NEW; END$$; CREATE TRIGGER t BEFORE INSERT "
                                   "ON base_sz FOR EACH ROW EXECUTE FUNCTION helper.t()")
        << foreign + QStringLiteral("base_sz.t");
    // Same name and arguments as PostgreSQL's built-in substr, but it answers 'SR' to everything.
    // A function is told with its schema and argument types, as one name can stand for several
    // functions.
    QTest::newRow("function of its own")
        << QStringLiteral("CREATE FUNCTION substr(text, integer, integer) RETURNS text "
                          "LANGUAGE sql AS $$SELECT 'SR'$$")
        << foreign + QStringLiteral("public.substr(text,integer,integer)");
    // The unnamed sum(je) becomes a column called sum, so the view and its column are both listed.
    QTest::newRow("view") << QStringLiteral("CREATE VIEW totals AS SELECT sum(je) FROM base_sz")
                          << foreign + QStringLiteral("totals、totals.sum");
    // A select on base_sz also reads the rows of tables that inherit from it, so this one is
    // refused although it lies in another schema.
    QTest::newRow("child table") << helper + QStringLiteral(
                                                 "CREATE TABLE helper.more () INHERITS (base_sz)")
                                 << foreign + QStringLiteral("more");
    QTest::newRow("extra column") << QStringLiteral("ALTER TABLE base_zt ADD COLUMN bonus integer")
                                  << foreign + QStringLiteral("base_zt.bonus");
    // PostgreSQL empties an unlogged table when it recovers from a crash, and the balance would be
    // gone. Columns and names stay the same; only the way the table is kept differs.
    QTest::newRow("unlogged balance") << QStringLiteral("ALTER TABLE base_zt SET UNLOGGED")
                                      << foreign + QStringLiteral("base_zt");
    // The one row where something is missing rather than added, hence the other opening of the
    // message. Without the unique index the server would accept one voucher number twice.
    QTest::newRow("unique numbers dropped")
        << QStringLiteral("DROP INDEX base_sz_dh")
        << QStringLiteral("账本缺少本程序的对象，已拒绝打开：base_sz_dh");
}

// The changes a co-user with rights on the database could make: each one is
// named, the window never opens on it, and `verify` fails on it.
void TestServerChecks::changedLedgerIsRefused() {
    QFETCH(QString, change);
    QFETCH(QString, told);
    ServerLedger ledger;
    // Proves that the ledger opens as delivered, so the refusal further down can come from the
    // change alone.
    QCOMPARE(OpenFailure(ledger), QString());
    ExecOnTestDatabase(ledger.Database(), change);
    const QString message = OpenFailure(ledger);
    QCOMPARE(message, told);

    // A process of its own with the same program folder: the command line has to give the same
    // reason as the opening above, behind its own label, and exit with 1.
    const ToolRun verify = Cli(ledger.ProgramDir(), {QStringLiteral("verify")});
    QCOMPARE(verify.Exit, 1);
    QVERIFY2(verify.Output.contains(QStringLiteral("[失败] 打开账本：") + told),
             qPrintable(verify.Output));
}

// Whoever keeps the server may install extensions into the ledger's schema:
// their functions, operators, types and views are not the ledger's objects.
void TestServerChecks::extensionsInTheSchemaAreTheServers() {
    ServerLedger ledger;
    // Without a SCHEMA clause the extensions go into the current schema, beside the ledger's
    // tables. Between them they bring functions and views, the very kinds that are refused when
    // someone creates them singly.
    ExecOnTestDatabase(ledger.Database(), QStringLiteral("CREATE EXTENSION pg_trgm; "
                                                         "CREATE EXTENSION pg_stat_statements"));
    QCOMPARE(OpenFailure(ledger), QString());
}

// Without the copied marks the second schema is no candidate and the ledger opens; with them there
// are two, and the opening must fail.
void TestServerChecks::namesResolveInTheLedgersSchema_data() {
    QTest::addColumn<bool>("withMeta");
    QTest::newRow("look-alike tables") << false;
    QTest::newRow("look-alike ledger") << true;
}

// The login's own schema comes first in its default search_path; the ledger's
// statements never see it. A copy of the whole ledger there leaves two
// candidates, and neither is guessed.
void TestServerChecks::namesResolveInTheLedgersSchema() {
    QFETCH(bool, withMeta);
    ServerLedger ledger;
    ExecOnTestDatabase(
        ledger.Database(),
        QStringLiteral("update Base_ZT set JE=%1; insert into Base_SZItem(Item,Type) "
                       "values('工资','收入')")
            .arg(kBalance));
    // PostgreSQL's default search_path is "$user", public, so a schema named like the login is
    // searched before the ledger's.
    const QString role = QStringLiteral("purso_lookalike");
    const LoginFolder folder(PasswordLogin(ledger, role, QStringLiteral("look-alike-3307"),
                                           QStringLiteral("127.0.0.1")));
    // An insert that draws a value from a sequence needs a right on the sequence besides the one
    // on the table. The grant reaches the sequences that exist at this moment, so it has to follow
    // the delivery.
    ExecOnTestDatabase(ledger.Database(), QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA "
                                                         "public TO %1")
                                              .arg(role));
    PlantLookAlike(ledger, role, withMeta);

    TDM module;
    DM = &module;
    if (withMeta) {
        // The macro checks the type but does not hand over the exception, so the opening is tried
        // a second time to read its message.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, OpenConnection(folder.Dir()));
        try {
            OpenConnection(folder.Dir());
        } catch (const EDatabaseError& e) {
            QVERIFY2(
                e.Message().contains(QStringLiteral("有多个模式含有账本（public、%1）").arg(role)),
                qPrintable(e.Message()));
        }
        // The module dies with this scope, and DM must not go on pointing at it.
        DM = nullptr;
        return;
    }
    OpenConnection(folder.Dir());
    // A name resolved through the search_path would give 99999 here.
    QCOMPARE(GetYE(), kBalance);
    SaveSZ(Income(1));
    QCOMPARE(GetYE(), kBalance + 1);
    DM = nullptr;
    // From here on the tables are read over the test's own connection with the schema written out,
    // independent of how the program resolves names: 251.5 and one entry in the ledger, 99999 and
    // no entry in the look-alike.
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from public.Base_ZT")).toDouble(),
             kBalance + 1);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from public.Base_SZ")).toLongLong(), 1);
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from %1.base_zt").arg(role)).toDouble(),
             99999.0);
    QCOMPARE(
        ledger.Scalar(QStringLiteral("select count(*) from %1.base_sz").arg(role)).toLongLong(), 0);
    // DROP OWNED also revokes the rights granted to the role in this database, such as those on
    // the sequences. A role that still holds any cannot be dropped.
    ExecOnTestDatabase(ledger.Database(),
                       QStringLiteral("DROP SCHEMA %1 CASCADE; DROP OWNED BY %1").arg(role));
}

// Compares the full report of a sound ledger line by line, then damages the rows but not the
// tables, so that the ledger still opens and the checks of its contents are reached.
void TestServerChecks::verifyChecksTheServerLedger() {
    ServerLedger ledger;
    ExecOnTestDatabase(
        ledger.Database(),
        QStringLiteral("update Base_ZT set JE=12.5")); // 工资 comes with the delivered catalogue
    // 12.5 + 7.5 gives the 20 yuan in the report. The entries add up to 7.5 only, and no opening
    // balance is recorded, so the report marks the balance as not checked; that is no failure and
    // the exit code stays 0.
    const ToolRun added =
        Cli(ledger.ProgramDir(),
            {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("收入"),
             QStringLiteral("--item"), QStringLiteral("工资"), QStringLiteral("--amount"),
             QStringLiteral("7.5"), QStringLiteral("--date"), QStringLiteral("2024-05-20")});
    QCOMPARE(added.Exit, 0);

    const ToolRun sound = Cli(ledger.ProgramDir(), {QStringLiteral("verify")});
    QVERIFY2(sound.Exit == 0, qPrintable(sound.Output));
    const QStringList lines = sound.Output.split(u'\n', Qt::SkipEmptyParts);
    // The order counts as well as the text. The number of items is taken from the catalogue
    // itself, so that adding an item to it does not break the test.
    const QStringList expected{
        QStringLiteral("[通过] 文件 Purso.conf：") + ledger.ProgramDir() +
            QStringLiteral("Purso.conf"),
        QStringLiteral("[通过] 文件夹权限：只有本人可以写入"),
        QStringLiteral("[通过] 打开账本：成功；表、列、索引和约束与本程序的一致，没有其他对象"),
        QStringLiteral("[通过] 记录条数：收支记录 1 条，收支项目 %1 个，导入记录 0 条")
            .arg(DefaultCatalogue().size()),
        QStringLiteral("[通过] 单号检查：每条收支记录都有格式正确的单号"),
        QStringLiteral("[未查] 余额核对：账本没有记录期初余额，无法用期初余额加收支核对；"
                       "当前余额 20 元")};
    QCOMPARE(lines, expected);

    // Two faults at once: a second balance row and an entry without a number. The unique index
    // lets the null through, because PostgreSQL does not treat nulls as equal.
    ExecOnTestDatabase(ledger.Database(),
                       QStringLiteral("insert into Base_ZT(JE) values(5); insert into "
                                      "Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                                      "values(null,'A',#2024-05-21#,'收入','工资',1,'')"));
    const ToolRun tampered = Cli(ledger.ProgramDir(), {QStringLiteral("verify")});
    QCOMPARE(tampered.Exit, 1);
    // Both faults have to be reported in a single run, so the first failed check must not end the
    // report.
    QVERIFY2(tampered.Output.contains(
                 QStringLiteral("[失败] 单号检查：1 条收支记录没有单号或单号格式不对")),
             qPrintable(tampered.Output));
    QVERIFY2(tampered.Output.contains(
                 QStringLiteral("[失败] 余额核对：余额表应恰有一行有效的余额，实有 2 行")),
             qPrintable(tampered.Output));
}

// The window hears at its start that the ledger is for viewing, and a save
// typed in as a person would is refused in Chinese; so is `purso-cli add`.
void TestServerChecks::readOnlyLoginIsToldAndRefused() {
    ServerLedger ledger;
    ExecOnTestDatabase(
        ledger.Database(),
        QStringLiteral("update Base_ZT set JE=%1; insert into Base_SZItem(Item,Type) "
                       "values('工资','收入')")
            .arg(kBalance));
    const QString role = QStringLiteral("purso_viewer");
    ConnectionSettings settings =
        PasswordLogin(ledger, role, QStringLiteral("viewer-6113"), QStringLiteral("127.0.0.1"));
    // REVOKE ALL takes the right to read as well, so the SELECT grant has to come after it.
    ExecOnTestDatabase(ledger.Database(),
                       QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1; "
                                      "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
                           .arg(role));
    const LoginFolder folder(settings);

    // Has to exist before ConnectDB, which shows its notice while it connects.
    ScriptedDialogs dialogs;
    TDM module;
    DM = &module;
    ConnectDB(folder.Dir());
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("账本只读，只能查看，不能保存。")});
    {
        // Lives in a block of its own, so that the window is gone before DM is cleared and the
        // module destroyed.
        TMainForm form;
        form.show();
        QCOMPARE(form.ZTJELabel->text(), QStringLiteral("250.5 元"));
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        RunQueuedHandlers();
        // Looked up after the queued handlers have run, since the click's effects may still be
        // waiting until then.
        auto* item = form.findChild<QComboBox*>(QStringLiteral("SRItemComboBox"));
        QVERIFY(item);
        item->setCurrentIndex(item->findText(QStringLiteral("工资")));
        QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("SRJEEdit")),
                         QStringLiteral("30"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("SRSaveButton")),
                          Qt::LeftButton);
        RunQueuedHandlers();
        // The notice from the start is dialog 0, so the refusal is the second one, at index 1. The
        // macro keeps trying for a while in case it comes late.
        QTRY_COMPARE(dialogs.shown.size(), 2);
        QCOMPARE(dialogs.shown[1].kind, ScriptedDialogs::Kind::Error);
        const QString refusal = dialogs.shown[1].text;
        QVERIFY2(
            refusal.startsWith(
                QStringLiteral(
                    "账本只读，不能保存：数据库服务器“127.0.0.1:%1/%2”不允许登录“%3”写入账本。")
                    .arg(settings.Port, ledger.Database(), role)),
            qPrintable(refusal));
        QVERIFY(!refusal.contains(settings.Password));
        // Still 250.5 and not 280.5: the window must not count an income of 30 that was refused.
        QCOMPARE(form.ZTJELabel->text(), QStringLiteral("250.5 元"));
    }
    DM = nullptr;
    // Asked over the test's own connection, so the answer does not depend on what the window
    // believes.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 0);

    const ToolRun added =
        Cli(folder.Dir(), {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("收入"),
                           QStringLiteral("--item"), QStringLiteral("工资"),
                           QStringLiteral("--amount"), QStringLiteral("1")});
    QCOMPARE(added.Exit, 1);
    QVERIFY2(added.Output.contains(QStringLiteral("账本只读，只能查看，不能保存。")),
             qPrintable(added.Output));
    // Takes back the rights granted in this database, which would otherwise tie the login to it.
    ExecOnTestDatabase(ledger.Database(), QStringLiteral("DROP OWNED BY %1").arg(role));
}

// A server folder is many users' at once: its lock is the file ledger's.
void TestServerChecks::commandLinesOnOneFolderNeverLockEachOther() {
    ServerLedger ledger;
    ExecOnTestDatabase(ledger.Database(),
                       QStringLiteral("insert into Base_SZItem(Item,Type) values('工资','收入')"));
    QVERIFY(QDir().mkpath(ledger.ProgramDir() + QStringLiteral("Data")));
    constexpr int kProcesses = 8;
    constexpr int kAdds = 5;
    std::vector<std::unique_ptr<QProcess>> running;
    // All eight processes of a round are started before the first is waited for, so that they
    // overlap. The entries share one date and type and therefore compete for the same run of
    // voucher numbers.
    for (int round = 0; round < kAdds; ++round) {
        for (int i = 0; i < kProcesses; ++i) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(
                Tool(QStringLiteral("purso-cli")),
                {QStringLiteral("--dir"), ledger.ProgramDir(), QStringLiteral("add"),
                 QStringLiteral("--type"), QStringLiteral("收入"), QStringLiteral("--item"),
                 QStringLiteral("工资"), QStringLiteral("--amount"), QString::number(i + 1),
                 QStringLiteral("--date"), QStringLiteral("2024-05-20")});
        }
        for (auto& process : running) {
            // Waiting for one process does not hold up the others, which go on running meanwhile.
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        running.clear();
    }
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(),
             qlonglong(kProcesses * kAdds));
    // A round adds 1 + 2 + ... + 8 = 36, so five rounds bring the balance from 0 to 180. A lost
    // update would leave it lower, even with all 40 entries stored.
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(),
             kAdds * kProcesses * (kProcesses + 1) / 2.0);
}

// Two ledgers in one database could never be told apart at the opening: a
// database holding one in another schema takes no second.
void TestServerChecks::deliveryRefusesASecondLedgerInTheDatabase() {
    ServerLedger ledger;
    // The delivered tables move along with the renamed schema, and the new public is empty.
    // Looking into public alone would find nothing in the way of a second ledger.
    ExecOnTestDatabase(
        ledger.Database(),
        QStringLiteral("ALTER SCHEMA public RENAME TO household; CREATE SCHEMA public"));
    QTemporaryDir target;
    const ToolRun again =
        Run(Tool(QStringLiteral("purso-initdb")),
            {QStringLiteral("--postgresql"), Conninfo(ledger.Settings()),
             QStringLiteral("--db-password"), QStringLiteral("x"), target.path()});
    QCOMPARE(again.Exit, 1);
    QVERIFY2(again.Output.contains(QStringLiteral("已有本程序的表（household.purso_meta）")),
             qPrintable(again.Output));
    // A refusal leaves no settings file in the target folder, and the count below shows no table,
    // index or sequence in public.
    QVERIFY(!QFile::exists(target.filePath(ConnectionSettingsFileName())));
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n "
                                        "on n.oid=c.relnamespace where n.nspname='public'"))
                 .toLongLong(),
             0);
    // The ledger in its schema of another name still opens, and is found there.
    QCOMPARE(OpenFailure(ledger), QString());
    // Reads through the connection that the successful opening has just left in place; 0 is the
    // balance as delivered.
    QCOMPARE(GetYE(), 0.0);
}

void TestServerChecks::passwordInAConnectionStringIsRefused_data() {
    QTest::addColumn<QString>("tool");
    QTest::newRow("purso-initdb") << QStringLiteral("purso-initdb");
    // A command of purso-cli and not a program, so the test branches on this value instead of
    // passing it to Tool.
    QTest::newRow("purso-cli migrate") << QStringLiteral("migrate");
}

// Both ways of creating a server ledger have to refuse the password, point to --password-file,
// keep the password out of their own output, and leave folder and database empty.
void TestServerChecks::passwordInAConnectionStringIsRefused() {
    QFETCH(QString, tool);
    const QString database = CreateTestDatabase();
    ConnectionSettings server = TestServerSettings(database);
    const QString conninfo = Conninfo(server) + QStringLiteral(" password=seen-in-proc-4471");
    QTemporaryDir target;
    ToolRun run;
    if (tool == QStringLiteral("purso-initdb")) {
        run = Run(Tool(tool), {QStringLiteral("--postgresql"), conninfo, target.path()});
    } else {
        // The migration needs a program folder to start from; an empty ledger will do, as nothing
        // is to be copied.
        ServerLedger source;
        run =
            Cli(source.ProgramDir(), {QStringLiteral("migrate"), QStringLiteral("--to-postgresql"),
                                      conninfo, target.path()});
    }
    QCOMPARE(run.Exit, 1);
    QVERIFY2(run.Output.contains(QStringLiteral("连接串中不能写密码（password=）")),
             qPrintable(run.Output));
    QVERIFY2(run.Output.contains(QStringLiteral("--password-file")), qPrintable(run.Output));
    QVERIFY(!run.Output.contains(QStringLiteral("seen-in-proc-4471")));
    QVERIFY(!QFile::exists(target.filePath(ConnectionSettingsFileName())));
    QCOMPARE(ScalarOnTestDatabase(database, QStringLiteral("select count(*) from pg_class c join "
                                                           "pg_namespace n on n.oid=c.relnamespace "
                                                           "where n.nspname='public'"))
                 .toLongLong(),
             0);
    // Made directly and not by a ServerLedger, so the test drops it itself.
    DropTestDatabase(database);
}

// The read-only test shows a real window, which needs the application object with widgets that
// this macro sets up.
QTEST_MAIN(TestServerChecks)
#include "test_server_checks.moc"
