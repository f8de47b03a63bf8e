// The shared query: statement text and parameters, the client-side cursor,
// reading fields by name, failures, and opening a closed connection.
#include "common/core/dates.h"
#include "common/core/errors.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QFile>
#include <QtTest>

namespace {

// Replaces the whole text of the shared query. The tests reuse one query object for several
// statements, so without the Clear a new statement would be appended to the last one. Changing the
// text rebuilds the parameters, so values must be assigned after this returns.
void SetSql(TADOQuery& query, const QStringList& lines) {
    query.Close();
    query.SQL.Clear();
    for (const QString& line : lines)
        query.SQL.Add(line);
}

// The two halves go in as separate lines of SQL. The "impossible day" row uses them too and
// expects the failure message to show them joined by a newline.
const QString kInsertLine1 =
    QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) ");
const QString kInsertLine2 =
    QStringLiteral("values(:DH,:ZTName,:InDate,:SZType,:SZItem,:JE,:Remark)");

// Writes one Base_SZ row through bound parameters. ZTName, SZType and SZItem are fixed, so a test
// varies just the number, date, amount and remark. The date is passed on as text without a check
// here: "2008-13-01" gets as far as the database, which the transaction test relies on.
void InsertEntry(TADOQuery& query, const QString& dh, const QString& date, double je,
                 const QString& remark = QString()) {
    SetSql(query, {kInsertLine1, kInsertLine2});
    query.Parameters.ParamByName(QStringLiteral("DH")).Value = dh;
    query.Parameters.ParamByName(QStringLiteral("ZTName")).Value = QStringLiteral("A");
    query.Parameters.ParamByName(QStringLiteral("InDate")).Value = date;
    query.Parameters.ParamByName(QStringLiteral("SZType")).Value = QStringLiteral("收入");
    query.Parameters.ParamByName(QStringLiteral("SZItem")).Value = QStringLiteral("工资");
    query.Parameters.ParamByName(QStringLiteral("JE")).Value = je;
    // Without a remark argument this is a null QString; valuesKeepTheirType expects it to be
    // stored as empty text, not as NULL.
    query.Parameters.ParamByName(QStringLiteral("Remark")).Value = remark;
    query.ExecSQL();
}

// Gives the message of the EDatabaseError the action throws, or an empty string when it throws
// nothing. Callers look for a piece of text in the result, so a missing error fails their check as
// well. An exception of another type passes through.
QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

// Collects DH from each row in result order, so comparing the list also checks the sorting. It
// starts with First and therefore does not depend on where the cursor stood; afterwards the cursor
// is past the last row.
QStringList WalkDH(TADOQuery& query) {
    QStringList seen;
    for (query.First(); !query.Eof(); query.Next())
        seen << query.FieldByName(QStringLiteral("dh")).AsString();
    return seen;
}

} // namespace

// Each test builds its own LedgerFixture, so rows and open results do not carry over from one to
// the next. Qt Test runs the private slots as tests, except that a slot ending in _data supplies
// the rows for the slot it is named after.
class TestAdoQuery : public QObject {
    Q_OBJECT

private slots:
    void changingTheTextRebuildsParametersAndCloses();
    void parameterLookup();
    void valuesKeepTheirType();
    void oneParameterForEverySpellingOfItsMarker();
    void cursorWalksTwiceAndMovesAnywhere();
    void fieldsByNameAndTheirReadings();
    void nullReadsAsZeroAndEmpty();
    void emptyResult();
    void failingStatementsSayWhatFailed_data();
    void failingStatementsSayWhatFailed();
    void openRefusesAStatementWithoutRows();
    void jetDialectRuns();
    void itemTextComparesWithoutCase();
    void closedConnectionIsOpenedFirst();
    void failedConnectionIsRetried();
    void transactionRollsBackOnError();
};

void TestAdoQuery::changingTheTextRebuildsParametersAndCloses() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, {QStringLiteral("select * from Base_ZT")});
    query.Open();
    QVERIFY(query.Active());
    // The query is open at this point. The added line brings in a marker, so the result no longer
    // belongs to the text: the query has to close and list one parameter.
    query.SQL.Add(QStringLiteral(" where JE=:JE"));
    QVERIFY(!query.Active());
    QCOMPARE(query.Parameters.Count(), 1);
    QCOMPARE(query.Parameters[0].Name, QStringLiteral("JE"));
    // An invalid QVariant means that no value has been assigned yet, which is different from an
    // empty or zero value.
    QVERIFY(!query.Parameters[0].Value.isValid());
    query.SQL.Clear();
    QCOMPARE(query.Parameters.Count(), 0);
}

void TestAdoQuery::parameterLookup() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, {QStringLiteral("delete from Base_SZ where dh=:dh")});
    // Comparing addresses shows that the lookup returns the stored parameter and not a copy, so an
    // assignment through it takes effect. The marker is written :dh and is looked up as DH.
    QCOMPARE(&query.Parameters.ParamByName(QStringLiteral("DH")), &query.Parameters[0]);
    // An unknown name must throw, and the message must contain the name asked for.
    const QString error = ErrorOf([&] { query.Parameters.ParamByName(QStringLiteral("InDate")); });
    QVERIFY2(error.contains(QStringLiteral("InDate")), qPrintable(error));
}

void TestAdoQuery::valuesKeepTheirType() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    InsertEntry(query, QStringLiteral("SR080315001"), QStringLiteral("2008-03-15"), 1234.56);
    // typeof reports how SQLite stored the value. No remark was given, so "text" proves that the
    // null QString did not become NULL.
    QCOMPARE(ledger.Scalar(QStringLiteral("select typeof(Remark) from Base_SZ")),
             QVariant(QStringLiteral("text")));
    QCOMPARE(ledger.Scalar(QStringLiteral("select Remark from Base_SZ")), QVariant(QString()));
    // The amount has to arrive as a number: stored as text, it would be reported as "text" here.
    QCOMPARE(ledger.Scalar(QStringLiteral("select typeof(JE) from Base_SZ")),
             QVariant(QStringLiteral("real")));
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_SZ")), QVariant(1234.56));
    QCOMPARE(ledger.Scalar(QStringLiteral("select InDate from Base_SZ")),
             QVariant(QStringLiteral("2008-03-15")));

    SetSql(query, {QStringLiteral("update Base_ZT set JE=:JE")});
    // The marker is :JE, the lookup says je. The value is negative and has no exact binary form,
    // so it checks both the sign and the fraction on the way in and out.
    query.Parameters.ParamByName(QStringLiteral("je")).Value = -0.1;
    query.ExecSQL();
    // ExecSQL yields no result set, so the query stays closed after it.
    QVERIFY(!query.Active());
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_ZT")), QVariant(-0.1));
}

void TestAdoQuery::oneParameterForEverySpellingOfItsMarker() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // Three spellings of the marker share one parameter, while the quoted ':item' is plain text
    // and must be left alone. With the value 伙食, column c is therefore 伙食:item.
    SetSql(query, {QStringLiteral("select :Item as a, :ITEM as b, :item || ':item' as c")});
    QCOMPARE(query.Parameters.Count(), 1);
    query.Parameters.ParamByName(QStringLiteral("item")).Value = QStringLiteral("伙食");
    query.Open();
    QCOMPARE(query.FieldByName(QStringLiteral("a")).AsString(), QStringLiteral("伙食"));
    QCOMPARE(query.FieldByName(QStringLiteral("b")).AsString(), QStringLiteral("伙食"));
    QCOMPARE(query.FieldByName(QStringLiteral("c")).AsString(), QStringLiteral("伙食:item"));
}

void TestAdoQuery::cursorWalksTwiceAndMovesAnywhere() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // The numbers are chosen so that sorting by dh gives the rows in the order 1, 2, 3 of their JE
    // values.
    ledger.Exec(
        QStringLiteral("insert into Base_SZ(DH,InDate,JE) values('SR080301001','2008-03-01',1),"
                       "('SR080301002','2008-03-01',2),('ZC080302001','2008-03-02',3)"));
    SetSql(query, {QStringLiteral("select * from Base_SZ order by dh")});
    query.Open();
    QCOMPARE(query.RecordCount(), 3);
    // Record numbers count from 0, and Open places the cursor on the first row.
    QCOMPARE(query.RecNo(), 0);
    const QStringList expected{QStringLiteral("SR080301001"), QStringLiteral("SR080301002"),
                               QStringLiteral("ZC080302001")};
    QCOMPARE(WalkDH(query), expected);
    QVERIFY(query.Eof());
    // The first walk left the cursor at the end; the second must still return all three rows, so
    // First has to work from there.
    QCOMPARE(WalkDH(query), expected);
    // Moves back from the end to the second row, whose JE is 2.
    query.SetRecNo(1);
    QCOMPARE(query.FieldByName(QStringLiteral("JE")).AsFloat(), 2.0);
    // With three rows, 4 lies beyond the end and must throw instead of being clamped to the last
    // row.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.SetRecNo(4));
}

void TestAdoQuery::fieldsByNameAndTheirReadings() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // The remark holds a line break, which has to survive both the binding and the reading.
    InsertEntry(query, QStringLiteral("SR080315001"), QStringLiteral("2008-03-15"), 12.5,
                QStringLiteral("第一行\n第二行"));
    SetSql(query, {QStringLiteral("select * from Base_SZ")});
    query.Open();
    QCOMPARE(query.FieldByName(QStringLiteral("dh")).AsString(), QStringLiteral("SR080315001"));
    QCOMPARE(query.FieldByName(QStringLiteral("SZtype")).AsString(), QStringLiteral("收入"));
    QCOMPARE(query.FieldByName(QStringLiteral("remark")).AsString(),
             QStringLiteral("第一行\n第二行"));
    // FieldName returns the column's own spelling, SZType, not the spelling used to look it up.
    QCOMPARE(query.FieldByName(QStringLiteral("SZtype")).FieldName(), QStringLiteral("SZType"));
    QCOMPARE(query.FieldByName(QStringLiteral("SZItem")).Utf8(), std::string_view("工资"));

    // One stored text has three readings: AsDateTime parses it, AsString returns it as stored, and
    // DisplayText must agree with ShortDateText, the form meant for the screen.
    const TField date = query.FieldByName(QStringLiteral("indate"));
    QCOMPARE(date.AsDateTime(), DateToDateTime(QDate(2008, 3, 15)));
    QCOMPARE(date.AsString(), QStringLiteral("2008-03-15"));
    QCOMPARE(date.DisplayText(), ShortDateText(DateToDateTime(QDate(2008, 3, 15))));

    const TField amount = query.FieldByName(QStringLiteral("je"));
    QCOMPARE(amount.AsFloat(), 12.5);
    // The text is the shortest form of the number, 12.5, without padding to two decimals.
    QCOMPARE(amount.AsString(), QStringLiteral("12.5"));
    QCOMPARE(amount.DisplayText(), QStringLiteral("12.5"));

    // A misspelt column must throw and name itself, not read as an empty field.
    const QString error = ErrorOf([&] { query.FieldByName(QStringLiteral("Amount")); });
    QVERIFY2(error.contains(QStringLiteral("Amount")), qPrintable(error));
}

void TestAdoQuery::nullReadsAsZeroAndEmpty() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    ledger.Exec(QStringLiteral("update Base_ZT set JE=NULL"));
    SetSql(query, {QStringLiteral("select * from Base_ZT")});
    query.Open();
    const TField je = query.FieldByName(QStringLiteral("JE"));
    // IsNull is what tells this field from a real 0 or an empty text, because the three readings
    // below give neutral values and do not throw.
    QVERIFY(je.IsNull());
    QCOMPARE(je.AsFloat(), 0.0);
    // Qt treats null and empty strings as equal, so this accepts either.
    QCOMPARE(je.AsString(), QString());
    QCOMPARE(je.AsDateTime(), 0.0);
}

void TestAdoQuery::emptyResult() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, {QStringLiteral("select * from Base_SZ")});
    query.Open();
    // A result without rows is still an open result: Active and Eof are both true, so a loop until
    // Eof runs zero times.
    QVERIFY(query.Active());
    QVERIFY(query.IsEmpty());
    QVERIFY(query.Eof());
    // The columns are known even without a row; Base_SZ has the seven that the insert text above
    // lists.
    QCOMPARE(query.FieldCount(), 7);
    // Reading a field when there is no current row gives null and does not throw.
    QVERIFY(query.FieldByName(QStringLiteral("JE")).IsNull());
}

// In each row, "select" chooses between Open and ExecSQL, and "reason" is the part of the message
// that must appear.
void TestAdoQuery::failingStatementsSayWhatFailed_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing table") << QStringList{QStringLiteral("select * from Base_Nope")} << true
                                   << QStringLiteral("no such table: Base_Nope");
    QTest::newRow("missing column") << QStringList{QStringLiteral("update Base_ZT set Total=:JE")}
                                    << false << QStringLiteral("no such column: Total");
    // The test gives every parameter the value 2008-02-30, a day that does not exist, so the
    // table's own CHECK has to refuse the row.
    QTest::newRow("impossible day") << QStringList{kInsertLine1, kInsertLine2} << false
                                    << QStringLiteral("CHECK constraint failed");
    // Both statements are valid by themselves. Base_ZT must still have its row afterwards, which
    // shows that the second delete did not run.
    QTest::newRow("two statements")
        << QStringList{QStringLiteral("delete from Base_SZ; delete from Base_ZT")} << false
        << QStringLiteral("一次只能执行一条语句");
}

// The failure names the statement as the program wrote it, never a value.
void TestAdoQuery::failingStatementsSayWhatFailed() {
    QFETCH(QStringList, sql);
    QFETCH(bool, select);
    QFETCH(QString, reason);
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, sql);
    // One recognisable value for all parameters, so that a leak of any of them into the message
    // can be found below. The missing table row has no parameters and skips the loop.
    for (int i = 0; i < query.Parameters.Count(); ++i)
        query.Parameters[i].Value = QStringLiteral("2008-02-30");
    const QString error = ErrorOf([&] { select ? query.Open() : query.ExecSQL(); });
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The statement must appear in full and with its markers, its lines joined as they were added.
    QVERIFY2(error.contains(sql.join(u'\n')), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("2008-02-30")), qPrintable(error));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_ZT")), QVariant(1LL));
}

void TestAdoQuery::openRefusesAStatementWithoutRows() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, {QStringLiteral("delete from Base_ZT")});
    // The refusal has to come before the statement runs: if Open ran the delete and threw
    // afterwards, the count below would be 0.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_ZT")), QVariant(1LL));
}

void TestAdoQuery::jetDialectRuns() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // Two rows share the day 2008-03-01, two sit on the first and last day of March, and the outer
    // two lie one day outside the month.
    ledger.Exec(
        QStringLiteral("insert into Base_SZ(DH,InDate,JE) values('SR080229001','2008-02-29',1),"
                       "('SR080301001','2008-03-01',2),('SR080301002','2008-03-01',3),"
                       "('SR080331001','2008-03-31',4),('SR080401001','2008-04-01',5)"));
    // SQLite has no mid function of its own, so the statement runs only if the database layer
    // supplies or translates it. Positions count from 1: mid('SR080301002',1,8) is SR080301.
    SetSql(query, {QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc")});
    query.Parameters.ParamByName(QStringLiteral("dh")).Value = QStringLiteral("SR080301");
    query.Open();
    QCOMPARE(WalkDH(query),
             (QStringList{QStringLiteral("SR080301002"), QStringLiteral("SR080301001")}));

    // Dates between # signs are Jet literals that plain SQLite rejects. Both limits are inclusive,
    // so 2008-03-01 and 2008-03-31 are found while 2008-02-29 and 2008-04-01 are not.
    SetSql(query, {QStringLiteral("select * from Base_SZ where InDate>=#2008-03-01# and "
                                  "InDate<=#2008-03-31# order by dh")});
    query.Open();
    QCOMPARE(WalkDH(query),
             (QStringList{QStringLiteral("SR080301001"), QStringLiteral("SR080301002"),
                          QStringLiteral("SR080331001")}));
}

void TestAdoQuery::itemTextComparesWithoutCase() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    ledger.Exec(QStringLiteral("insert into Base_SZItem(Item,Type) values('Salary','收入')"));
    SetSql(query, {QStringLiteral("select * from Base_SZItem where Item=:Item and Type=:Type")});
    // Stored as Salary and asked for as SALARY; the match must succeed although the letters differ
    // in case.
    query.Parameters.ParamByName(QStringLiteral("Item")).Value = QStringLiteral("SALARY");
    query.Parameters.ParamByName(QStringLiteral("Type")).Value = QStringLiteral("收入");
    query.Open();
    QCOMPARE(query.RecordCount(), 1);
    // Just one value changes, without new text or a Close. Open must run the statement again and
    // keep the value of Item; showing the earlier result would leave one row here.
    query.Parameters.ParamByName(QStringLiteral("Type")).Value = QStringLiteral("支出");
    query.Open();
    QVERIFY(query.IsEmpty());
}

void TestAdoQuery::closedConnectionIsOpenedFirst() {
    // With false the fixture leaves the connection closed, as the check two lines below confirms.
    LedgerFixture ledger(false);
    TADOQuery& query = ledger.Module()->ADOQuery1;
    QVERIFY(!ledger.Module()->ADOConnection1.Connected());
    SetSql(query, {QStringLiteral("update Base_ZT set JE=:JE")});
    query.Parameters.ParamByName(QStringLiteral("JE")).Value = 7.0;
    query.ExecSQL();
    QVERIFY(ledger.Module()->ADOConnection1.Connected());
    // Now the same for Open. Reading 7 through a new connection also shows that the update was
    // kept in the ledger.
    ledger.Module()->ADOConnection1.Close();
    SetSql(query, {QStringLiteral("select * from Base_ZT")});
    query.Open();
    QCOMPARE(query.FieldByName(QStringLiteral("JE")).AsFloat(), 7.0);
}

// A ledger that was missing at start-up is found by the next statement once it is back.
void TestAdoQuery::failedConnectionIsRetried() {
    LedgerFixture ledger(false);
    const QString aside = ledger.DatabasePath() + QStringLiteral(".aside");
    // Moving the file away makes the connection fail while its path stays the same.
    QVERIFY(QFile::rename(ledger.DatabasePath(), aside));
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, {QStringLiteral("select * from Base_ZT")});
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
    // The failed attempt must not create an empty ledger. Such a file would hide the missing one,
    // and QFile::rename, which does not overwrite, could not put the real one back.
    QVERIFY(!QFile::exists(ledger.DatabasePath()));
    QVERIFY(QFile::rename(aside, ledger.DatabasePath()));
    // The text is not set again: the same query must try to connect once more and not hold on to
    // the earlier failure.
    query.Open();
    QCOMPARE(query.RecordCount(), 1);
}

void TestAdoQuery::transactionRollsBackOnError() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // The first insert is valid and the second has month 13. The error has to leave
    // RunInTransaction, and the first row must go with it, so the count is 0.
    QVERIFY_THROWS_EXCEPTION(
        EDatabaseError, RunInTransaction(ledger.Module()->ADOConnection1, [&] {
            InsertEntry(query, QStringLiteral("SR080301001"), QStringLiteral("2008-03-01"), 1);
            InsertEntry(query, QStringLiteral("SR080301002"), QStringLiteral("2008-13-01"), 2);
        }));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")), QVariant(0LL));
    // A block that ends without an error is committed. That it works right after the rollback
    // shows that no transaction was left open on the connection.
    RunInTransaction(ledger.Module()->ADOConnection1, [&] {
        InsertEntry(query, QStringLiteral("SR080301001"), QStringLiteral("2008-03-01"), 1);
    });
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")), QVariant(1LL));
}

// The class is declared in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestAdoQuery)
#include "test_ado_query.moc"
