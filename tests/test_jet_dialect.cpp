// The Jet SQL the store writes, as SQLite runs it.
#include "platform/db/jet_dialect.h"

#include <QtTest>

// Checks two functions that work on SQL text: TranslateJetSql, which rewrites Jet syntax for
// SQLite, and ParameterNames, which lists the named markers in a statement. Qt Test pairs each
// slot with the _data slot of the same name and runs it once per row, so a pair must be renamed
// together. The rows are plain strings and share no state; no database is opened.
class TestJetDialect : public QObject {
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void parameterNames_data();
    void parameterNames();
};

// Each row streams its values in the order of the addColumn calls, and QFETCH finds them by column
// name and type.
void TestJetDialect::translate_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("voucher lookup")
        << QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc")
        << QStringLiteral("select * from Base_SZ where substr(dh,1,8)=:dh order by dh desc");
    // The space before the parenthesis goes too: "Mid (b,2)" becomes "substr(b,2)".
    QTest::newRow("mid any case") << QStringLiteral("MID(a,1) Mid (b,2)")
                                  << QStringLiteral("substr(a,1) substr(b,2)");
    QTest::newRow("mid inside a word")
        << QStringLiteral("pyramid(x), amid(y)") << QStringLiteral("pyramid(x), amid(y)");
    QTest::newRow("mid without call")
        << QStringLiteral("select mid from t") << QStringLiteral("select mid from t");
    QTest::newRow("mid in quotes") << QStringLiteral("select 'mid(x)', \"mid(\" from t")
                                   << QStringLiteral("select 'mid(x)', \"mid(\" from t");
    QTest::newRow("date range")
        << QStringLiteral(
               "select * from Base_SZ where InDate>=#2008-03-01# and InDate<=#2008-03-31#")
        << QStringLiteral(
               "select * from Base_SZ where InDate>='2008-03-01' and InDate<='2008-03-31'");
    // Zero padding matters because text compares character by character: '2008-3-1' would sort
    // after '2008-03-31'.
    QTest::newRow("date padded") << QStringLiteral("x=#2008-3-1#")
                                 << QStringLiteral("x='2008-03-01'");
    QTest::newRow("date in quotes")
        << QStringLiteral("x='#2008-03-01#'") << QStringLiteral("x='#2008-03-01#'");
    QTest::newRow("hash not a date") << QStringLiteral("x=#abc#") << QStringLiteral("x=#abc#");
    // The doubled quote must not leave the scan inside the literal, or the mid call after it would
    // stay untranslated.
    QTest::newRow("quote closes, then translated")
        << QStringLiteral("'it''s' || mid(a,1)") << QStringLiteral("'it''s' || substr(a,1)");
    // Renaming a marker would part it from the value bound under that name.
    QTest::newRow("parameter named mid") << QStringLiteral("where a=:mid(1) or b=:Mid")
                                         << QStringLiteral("where a=:mid(1) or b=:Mid");
    QTest::newRow("bracketed name")
        << QStringLiteral("select [mid(x)] from t") << QStringLiteral("select [mid(x)] from t");
    // SQLite has no such clause; the space before it is dropped as well.
    QTest::newRow("row lock dropped") << QStringLiteral("select JE from Base_ZT for update")
                                      << QStringLiteral("select JE from Base_ZT");
    QTest::newRow("for update not at the end") << QStringLiteral("select 'for update' from t")
                                               << QStringLiteral("select 'for update' from t");
    // With no closing quote, the rest of the text counts as quoted and comes back unchanged.
    QTest::newRow("unterminated quote") << QStringLiteral("x='mid(") << QStringLiteral("x='mid(");
}

void TestJetDialect::translate() {
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(TranslateJetSql(jet), sqlite);
}

void TestJetDialect::parameterNames_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("entry insert")
        << QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) \n"
                          "values(:DH,:ZTName,:InDate,:SZType,:SZItem,:JE,:Remark)")
        << QStringList{QStringLiteral("DH"),     QStringLiteral("ZTName"), QStringLiteral("InDate"),
                       QStringLiteral("SZType"), QStringLiteral("SZItem"), QStringLiteral("JE"),
                       QStringLiteral("Remark")};
    // Names match without regard to case, so :Item and :ITEM give one entry.
    QTest::newRow("same name twice, first spelling kept")
        << QStringLiteral("where a=:Item or b=:ITEM") << QStringList{QStringLiteral("Item")};
    // Read as a marker, the time '10:30' would yield a parameter named 30.
    QTest::newRow("marker in quotes is text")
        << QStringLiteral("where t='10:30' and n=\":x\" and d=:dh")
        << QStringList{QStringLiteral("dh")};
    QTest::newRow("lone colon") << QStringLiteral("select ':' , a : b") << QStringList{};
    QTest::newRow("none") << QStringLiteral("select * from Base_ZT") << QStringList{};
}

void TestJetDialect::parameterNames() {
    QFETCH(QString, jet);
    QFETCH(QStringList, names);
    // List comparison is ordered, so names must come in order of first appearance, without the
    // colon.
    QCOMPARE(ParameterNames(jet), names);
}

QTEST_MAIN(TestJetDialect)
#include "test_jet_dialect.moc"
