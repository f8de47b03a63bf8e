// The store's statements as the shared ledger server runs them: one text for
// both engines, the differences worked out by the data-access layer.
#include "common/core/errors.h"
#include "platform/db/jet_dialect.h"
#include "platform/db/pg_dialect.h"
#include "platform/db/sqlite_handle.h"
#include "store/schema.h"
#include "store/statements.h"

#include <QtTest>

// Translation is a function from text to text, so most tests need no server: a table gives the
// statement going in and the text, parameter names or refusal coming out. The last two tests feed
// in the program's own statements and schema, so a new statement the server could not take is
// caught here.
class TestPgDialect : public QObject {
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void refused_data();
    void refused();
    void everyStoreStatementTranslates();
    void everySchemaStatementLosesSqliteOnlyWords();
};

void TestPgDialect::translate_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("server");
    // The names are in the order of the server's numbers: the first name belongs to $1, the second
    // to $2. A caller binds its values by this list.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("preparable");
    QTest::newRow("voucher lookup")
        << QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc")
        << QStringLiteral("select * from Base_SZ where substr(dh,1,8)=$1 order by dh desc")
        << QStringList{QStringLiteral("dh")} << true;
    QTest::newRow("insert, markers in order")
        << QStringLiteral("insert into Base_SZ(DH,JE) \nvalues(:DH,:JE)")
        << QStringLiteral("insert into Base_SZ(DH,JE) \nvalues($1,$2)")
        << QStringList{QStringLiteral("DH"), QStringLiteral("JE")} << true;
    // Names are matched without regard to case, so both markers become $1 and the value is bound
    // once. The list keeps the spelling met first.
    QTest::newRow("one name twice, other case")
        << QStringLiteral("select case when SZType=:SZType then JE else 0 end, "
                          "case when SZType=:sztype then 0 else JE end from Base_SZ")
        << QStringLiteral("select case when SZType=$1 then JE else 0 end, "
                          "case when SZType=$1 then 0 else JE end from Base_SZ")
        << QStringList{QStringLiteral("SZType")} << true;
    // The day is written with two digits for month and day whichever way it was given: #2008-3-1#
    // becomes DATE '2008-03-01'.
    QTest::newRow("date literals")
        << QStringLiteral("select * from Base_SZ where InDate>=#2008-3-1# and InDate<=#2008-03-31#")
        << QStringLiteral("select * from Base_SZ where InDate>=DATE '2008-03-01' and "
                          "InDate<=DATE '2008-03-31'")
        << QStringList{} << true;
    // A colon inside quotes starts no parameter, so the numbering begins with the marker after
    // them.
    QTest::newRow("marker in a literal stays text")
        << QStringLiteral("select ':x', 'a:b' from t where y=:y")
        << QStringLiteral("select ':x', 'a:b' from t where y=$1")
        << QStringList{QStringLiteral("y")} << true;
    QTest::newRow("row lock kept")
        << QStringLiteral("select JE from Base_ZT for update")
        << QStringLiteral("select JE from Base_ZT for update") << QStringList{} << true;
    QTest::newRow("the server's own functions pass")
        << QStringLiteral("select count(*) from pg_stat_ssl where pid = pg_backend_pid()")
        << QStringLiteral("select count(*) from pg_stat_ssl where pid = pg_backend_pid()")
        << QStringList{} << true;
    // This statement is already built for the PostgreSQL dialect, and translation only has to
    // number its markers. The conflict clause names the three key columns and updates SZItem, the
    // remaining one.
    QTest::newRow("upsert names its key")
        << purso::statements::RememberChoiceSql(PostgresDialect())
        << QStringLiteral("insert into Base_ImportMap(Source,SZType,Category,SZItem) "
                          "values($1,$2,$3,$4) on conflict (Source,SZType,Category) do update set "
                          "SZItem=excluded.SZItem")
        << QStringList{QStringLiteral("Source"), QStringLiteral("SZType"),
                       QStringLiteral("Category"), QStringLiteral("SZItem")}
        << true;
    QTest::newRow("version read") << QStringLiteral("PRAGMA user_version")
                                  << QStringLiteral(
                                         "select Version as user_version from Purso_Meta")
                                  << QStringList{} << true;
    QTest::newRow("version set") << QStringLiteral("PRAGMA user_version=2")
                                 << QStringLiteral("update Purso_Meta set Version=2")
                                 << QStringList{} << true;
}

void TestPgDialect::translate() {
    QFETCH(QString, jet);
    QFETCH(QString, server);
    QFETCH(QStringList, names);
    QFETCH(bool, preparable);
    const PgStatementText text = TranslateForServer(jet);
    QCOMPARE(QString::fromUtf8(text.Sql), server);
    QCOMPARE(text.ParameterNames, names);
    QCOMPARE(text.Preparable, preparable);
}

// What the server's dialect has no spelling for is refused, the statement
// and the reason named, rather than sent on to fail there or mean something else.
void TestPgDialect::refused_data() {
    QTest::addColumn<QString>("jet");
    // A piece of the expected message that identifies the cause, not the whole message.
    QTest::addColumn<QString>("reason");
    // PostgreSQL's "on conflict ... do update" must name the columns that clash, and this form
    // does not tell them, so it cannot be rewritten from the text alone.
    QTest::newRow("insert or replace without its key")
        << QStringLiteral("insert or replace into Base_ImportMap(Source,SZType,Category,SZItem) "
                          "values(:Source,:SZType,:Category,:SZItem)")
        << QStringLiteral("insert or");
    QTest::newRow("replace into") << QStringLiteral("replace into Base_ZT(JE) values(:JE)")
                                  << QStringLiteral("SQLite 的“replace”语句");
    QTest::newRow("SQLite's function")
        << QStringLiteral("select group_concat(Item) from Base_SZItem")
        << QStringLiteral("函数“group_concat”");
    QTest::newRow("function in a condition")
        << QStringLiteral("select * from Base_SZ where ifnull(JE,0)>:JE")
        << QStringLiteral("函数“ifnull”");
    QTest::newRow("date function")
        << QStringLiteral("select * from Base_SZ where date(InDate)=:day")
        << QStringLiteral("函数“date”");
    // Only the year-first form is taken: in #3/1/2008# day and month could be read either way
    // round.
    QTest::newRow("date written otherwise")
        << QStringLiteral("select * from Base_SZ where InDate>=#3/1/2008#")
        << QStringLiteral("#yyyy-MM-dd#");
    QTest::newRow("bracketed name")
        << QStringLiteral("select [JE] from Base_ZT") << QStringLiteral("括起的名字");
    // PostgreSQL reads double quotes as the name of a column, so the comparison would be with a
    // column called 工资 instead of the text.
    QTest::newRow("double-quoted text")
        << QStringLiteral("select * from Base_SZItem where Item=\"工资\"")
        << QStringLiteral("双引号");
    QTest::newRow("rowid") << QStringLiteral("select rowid from Base_SZ")
                           << QStringLiteral("“rowid”");
    // The statement has two SQLite words, AUTOINCREMENT and NOCASE. The row expects the first of
    // them to be named.
    QTest::newRow("SQLite's column types")
        << QStringLiteral("CREATE TABLE Base_Budget(autoid INTEGER PRIMARY KEY AUTOINCREMENT,"
                          "Item TEXT COLLATE NOCASE)")
        << QStringLiteral("“autoincrement”");
    // Only user_version has a counterpart on the server; the translated rows above cover reading
    // and setting it.
    QTest::newRow("other pragma") << QStringLiteral("PRAGMA table_info(Base_SZ)")
                                  << QStringLiteral("设置语句");
    QTest::newRow("double equals")
        << QStringLiteral("select * from Base_ZT where JE==0") << QStringLiteral("==");
    QTest::newRow("attach") << QStringLiteral("attach database 'x.data' as x")
                            << QStringLiteral("SQLite 的“attach”语句");
    QTest::newRow("Jet's function")
        << QStringLiteral("select nz(JE, 0) from Base_ZT") << QStringLiteral("函数“nz”");
}

void TestPgDialect::refused() {
    QFETCH(QString, jet);
    QFETCH(QString, reason);
    // The message must hold three things: the fixed opening, the reason, and the statement. The
    // statement is looked for with its runs of white space reduced to single blanks, as
    // simplified() leaves it.
    try {
        TranslateForServer(jet);
        QFAIL("translated");
    } catch (const EDatabaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("数据库服务器不能执行这条语句")),
                 qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(reason), qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(jet.simplified()), qPrintable(error.Message()));
    }
}

// Each statement of the store translates for the server, and each runs on
// SQLite: compiled there against a ledger of the newest schema, so that a
// statement naming what the schema lacks fails here too.
void TestPgDialect::everyStoreStatementTranslates() {
    // The statements are asked for in each engine's dialect, because texts such as the upsert are
    // built differently for the two. Here they only pass through translation; nothing is sent to a
    // server.
    for (const QString& jet : purso::StoreStatementTexts(PostgresDialect())) {
        try {
            TranslateForServer(jet);
        } catch (const EDatabaseError& error) {
            QFAIL(qPrintable(error.Message()));
        }
    }
    // The database lives in memory, so it starts empty and leaves no file behind.
    SqliteDatabase ledger =
        OpenSqliteFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
    // The schema has to be in place first: SQLite looks up tables and columns while it compiles a
    // statement and refuses names it does not know.
    ExecuteStatements(ledger.get(), LedgerSchemaSql());
    for (const QString& jet :
         purso::StoreStatementTexts(SqliteDialect()) + purso::FileStatementTexts()) {
        if (jet.startsWith(QStringLiteral("CREATE"))) continue; // the server's own
        try {
            // Preparing compiles the statement without running it, so no rows or parameter values
            // are needed.
            PrepareStatement(ledger.get(), TranslateJetSql(jet));
        } catch (const EDatabaseError& error) {
            // The statement is added to the message, since the loop covers many and the test stops
            // at the first failure.
            QFAIL(qPrintable(jet + u' ' + error.Message()));
        }
    }
}

// The whole schema, as purso-initdb sends it: none of SQLite's own words or
// checks is left, and the voucher number orders by its bytes.
void TestPgDialect::everySchemaStatementLosesSqliteOnlyWords() {
    QString all;
    // The schema is one text, cut after each semicolon at a line's end because translation takes a
    // single statement. The results are joined again so that the checks below search all of them
    // at once.
    for (const QString& statement :
         LedgerServerSchemaSql().split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        all += QString::fromUtf8(TranslateForServer(statement).Sql) + u'\n';
    // The comma in "DOUBLE," matters: it finds SQLite's bare type name before the next column but
    // lets PostgreSQL's DOUBLE PRECISION pass. Case is ignored, so a word left in lower case is
    // found as well.
    for (const char* word : {"AUTOINCREMENT", "NOCASE", "typeof", "julianday", "CHECK", "DOUBLE,"})
        QVERIFY2(!all.contains(QLatin1StringView(word), Qt::CaseInsensitive), word);
    // Under the "C" collation PostgreSQL compares bytes, whatever language the server is set to.
    // The voucher lookup sorts by dh descending, and its order must not vary between servers.
    QVERIFY(all.contains(QStringLiteral("DH TEXT COLLATE \"C\"")));
    QVERIFY(all.contains(QStringLiteral("CREATE UNIQUE INDEX Base_SZ_DH ON Base_SZ(DH)")));
}

// No application object is created: the tests work on texts and an in-memory database and need
// neither an event loop nor a window.
QTEST_APPLESS_MAIN(TestPgDialect)
#include "test_pg_dialect.moc"
