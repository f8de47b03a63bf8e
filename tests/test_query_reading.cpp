// How an open select reads its rows: on demand, yet always as one whole,
// fixed result; compiled statements reused without two results sharing one;
// and no read lock left on the file once the action is over.
#include "common/core/errors.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QtTest>
#include <memory>

namespace {

// Leaves the query closed with the new text, so parameters have to be set after this call and
// before Open.
void SetSql(TADOQuery& query, const QString& sql) {
    query.Close();
    query.SQL.Clear();
    query.SQL.Add(sql);
}

// Goes back to the first row before walking, so it returns the whole result wherever the query
// stood, and it leaves the query at the end.
QStringList WalkDH(TADOQuery& query) {
    QStringList seen;
    for (query.First(); !query.Eof(); query.Next())
        seen << query.FieldByName(QStringLiteral("dh")).AsString();
    return seen;
}

// In ascending order, as kAllByNumber returns them, so a whole result can be compared at once and
// index 1 is the second row.
const QStringList kFiveNumbers{QStringLiteral("SR080301001"), QStringLiteral("SR080301002"),
                               QStringLiteral("SR080301003"), QStringLiteral("SR080301004"),
                               QStringLiteral("SR080301005")};

// Written through the fixture and not through the query under test, so no statement of that query
// has run before it opens.
void StoreFive(LedgerFixture& ledger) {
    for (const QString& dh : kFiveNumbers)
        ledger.Exec(QStringLiteral("insert into Base_SZ(DH,InDate,JE) values('%1','2008-03-01',1)")
                        .arg(dh));
}

// One constant for every user of the text: the tests about shared statements need it to match
// exactly. The order makes the rows comparable with kFiveNumbers.
const QString kAllByNumber = QStringLiteral("select * from Base_SZ order by dh");

// The shared query open on the five entries, standing on the first.
TADOQuery& OpenOnFive(LedgerFixture& ledger) {
    StoreFive(ledger);
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, kAllByNumber);
    query.Open();
    return query;
}

// A second query on the fixture's connection, as a second user of the same statement text.
std::unique_ptr<TADOQuery> SecondQuery(LedgerFixture& ledger) {
    auto query = std::make_unique<TADOQuery>();
    // The connection belongs to the fixture's module, so the query must go before the fixture; the
    // tests get this by declaring it after the ledger.
    query->Connection = &ledger.Module()->ADOConnection1;
    return query;
}

} // namespace

class TestQueryReading : public QObject {
    Q_OBJECT

private slots:
    void sameTextOpenTwiceGivesTwoWholeResults();
    void resultStaysWholeWhenTheConnectionCloses();
    void writeOnTheConnectionLeavesAnOpenResultAsItWas();
    void finishedLookupLeavesNoReadLock();
    void lookupAfterLongResultsOfItsTextLeavesNoReadLockOnceSeenToEnd();
    void openResultGivesItsReadLockBackWhenIdle();
    void stepFailureIsRaisedWhereItsRowIsNeededAndAgainAfter();
    void reopeningTheSameTextRebindsItsParameters();
};

void TestQueryReading::sameTextOpenTwiceGivesTwoWholeResults() {
    LedgerFixture ledger;
    StoreFive(ledger);
    TADOQuery& first = ledger.Module()->ADOQuery1;
    const auto second = SecondQuery(ledger);
    SetSql(first, kAllByNumber);
    SetSql(*second, kAllByNumber);
    first.Open();
    second->Open();
    // Moves one result and not the other. If both ran on one compiled statement, the second would
    // have moved as well or lost a row.
    first.Next();
    QCOMPARE(second->FieldByName(QStringLiteral("dh")).AsString(), kFiveNumbers[0]);
    QCOMPARE(first.FieldByName(QStringLiteral("dh")).AsString(), kFiveNumbers[1]);
    QCOMPARE(WalkDH(*second), kFiveNumbers);
    QCOMPARE(WalkDH(first), kFiveNumbers);
}

void TestQueryReading::resultStaysWholeWhenTheConnectionCloses() {
    LedgerFixture ledger;
    TADOQuery& query = OpenOnFive(ledger);
    // Closed straight after Open, before the test has asked for a single row, so the remaining
    // rows must be fetched by the time the connection goes.
    ledger.Module()->ADOConnection1.Close();
    QCOMPARE(query.RecordCount(), 5);
    QCOMPARE(WalkDH(query), kFiveNumbers);
}

void TestQueryReading::writeOnTheConnectionLeavesAnOpenResultAsItWas() {
    LedgerFixture ledger;
    TADOQuery& query = OpenOnFive(ledger);
    const auto writer = SecondQuery(ledger);
    SetSql(*writer, QStringLiteral("insert into Base_SZ(DH,InDate,JE) "
                                   "values('SR080301006','2008-03-01',1)"));
    // Two kinds of write while the result is open: an insert inside a transaction, then a delete
    // outside one.
    RunInTransaction(ledger.Module()->ADOConnection1, [&] { writer->ExecSQL(); });
    SetSql(*writer, QStringLiteral("delete from Base_SZ where dh='SR080301003'"));
    writer->ExecSQL();
    // The open result still has the deleted number 3 and lacks the new number 6, while the table
    // now counts 5 + 1 - 1 = 5.
    QCOMPARE(WalkDH(query), kFiveNumbers);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")), QVariant(5LL));
}

// The balance and the catalogue lookups end after their one row.
void TestQueryReading::finishedLookupLeavesNoReadLock() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    SetSql(query, QStringLiteral("select * from Base_ZT"));
    query.Open();
    // Asks for no more than the first row. The lookup must notice by itself that nothing follows,
    // or its read lock would stand in the way of the update below.
    QVERIFY(!query.IsEmpty());
    ledger.Exec(QStringLiteral("update Base_ZT set JE=3")); // another connection writes
    QCOMPARE(query.RecordCount(), 1);
}

// A text whose results ran on stops reading ahead; once one of its results
// is seen to end after a row, its lookups give their lock back at once again.
void TestQueryReading::lookupAfterLongResultsOfItsTextLeavesNoReadLockOnceSeenToEnd() {
    LedgerFixture ledger;
    StoreFive(ledger);
    ledger.Exec(
        QStringLiteral("insert into Base_SZ(DH,InDate,JE) values('ZC080302001','2008-03-02',1)"));
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // The text stays the same from call to call and just the key changes, so whatever is
    // remembered per text carries over from one opening to the next.
    const auto openDay = [&](const QString& key) {
        SetSql(query,
               QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc"));
        query.Parameters.ParamByName(QStringLiteral("dh")).Value = key;
        query.Open();
    };
    // Five rows for this key: the result runs on past its first row.
    openDay(QStringLiteral("SR080301"));
    QCOMPARE(query.RecordCount(), 5);
    openDay(QStringLiteral("ZC080302"));
    // Counting reads to the end, so this result of the same text is seen to finish after one row.
    QCOMPARE(query.RecordCount(), 1);
    openDay(QStringLiteral("ZC080302"));
    // Unlike the opening before, nothing here reads to the end; the lock has to be gone already
    // when the other connection writes.
    QVERIFY(!query.IsEmpty());
    ledger.Exec(QStringLiteral("update Base_ZT set JE=3")); // another connection writes
    QCOMPARE(WalkDH(query), QStringList{QStringLiteral("ZC080302001")});
}

void TestQueryReading::openResultGivesItsReadLockBackWhenIdle() {
    LedgerFixture ledger;
    TADOQuery& query = OpenOnFive(ledger);
    // Gives the event loop one turn, the idle moment in which the open result is read to its end
    // and its lock released.
    QCoreApplication::processEvents();
    ledger.Exec(QStringLiteral("delete from Base_SZ")); // another connection writes
    // The table is empty by now, so all five rows must have been fetched before the delete.
    QCOMPARE(WalkDH(query), kFiveNumbers);
}

void TestQueryReading::stepFailureIsRaisedWhereItsRowIsNeededAndAgainAfter() {
    LedgerFixture ledger;
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // abs() of the smallest integer overflows: the third row cannot be read.
    SetSql(query, QStringLiteral("select abs(v) as a from (select 1 as v union all select 2 "
                                 "union all select -9223372036854775807-1)"));
    // Opening and reading the first two rows must not raise, even if the failing row has already
    // been met by reading ahead.
    query.Open();
    QCOMPARE(query.FieldByName(QStringLiteral("a")).AsFloat(), 1.0);
    query.Next();
    QCOMPARE(query.FieldByName(QStringLiteral("a")).AsFloat(), 2.0);
    try {
        // The error may come from the step itself or from the question whether a row is there, so
        // both calls stand inside the try.
        query.Next();
        query.Eof();
        QFAIL("the failing row must raise");
    } catch (const EDatabaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("integer overflow")),
                 qPrintable(error.Message()));
    }
    // A count needs the whole result, so the same failure is raised again and no count of two is
    // given.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.RecordCount());
    // The rows before the failure stay readable after it.
    query.First();
    QCOMPARE(query.FieldByName(QStringLiteral("a")).AsFloat(), 1.0);
}

void TestQueryReading::reopeningTheSameTextRebindsItsParameters() {
    LedgerFixture ledger;
    StoreFive(ledger);
    TADOQuery& query = ledger.Module()->ADOQuery1;
    // Two keys that match and one that does not: a value left bound from the round before would
    // bring back the earlier row, most plainly in the last round, which must be empty.
    for (const QString& dh : {kFiveNumbers[3], kFiveNumbers[1], QStringLiteral("none")}) {
        SetSql(query, QStringLiteral("select * from Base_SZ where dh=:dh"));
        query.Parameters.ParamByName(QStringLiteral("dh")).Value = dh;
        query.Open();
        QCOMPARE(WalkDH(query), dh == QStringLiteral("none") ? QStringList() : QStringList{dh});
    }
}

QTEST_MAIN(TestQueryReading)
#include "test_query_reading.moc"
