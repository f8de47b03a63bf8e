// The balance row and clearing the entry table.
#include "common/core/errors.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>
#include <limits>

// Checks how the stored balance is read and replaced, what clearing the entries leaves in place,
// and how the shared query stands afterwards. Each test builds its own LedgerFixture, changes the
// tables through the store routines or plain SQL, and reads the result back with GetYE or a scalar
// query. The routines run on DM->ADOQuery1, where one call's statement replaces the last, so the
// test of the statements depends on the order of its calls.
class TestStoreBalance : public QObject {
    Q_OBJECT

private slots:
    void getYE_data();
    void getYE();
    void setYEOnEmptyTableChangesNothing();
    void setYESetsEveryRow();
    void setYEThenGetYE_data();
    void setYEThenGetYE();
    void setYERefusesWhatIsNotAFiniteNumber_data();
    void setYERefusesWhatIsNotAFiniteNumber();
    void clearSZRemovesOnlyEntries();
    void statementsAndWhatTheyLeaveOpen();
};

void TestStoreBalance::getYE_data() {
    QTest::addColumn<QString>("rows"); // inserted into an emptied Base_ZT
    QTest::addColumn<double>("expected");
    QTest::newRow("empty table") << QString() << 0.0;
    QTest::newRow("null JE") << QStringLiteral("(NULL)") << 0.0;
    QTest::newRow("one row") << QStringLiteral("(-12.75)") << -12.75;
    // GetYE neither adds the rows up nor takes the last one: 7 and 9 give 7, not 16 or 9.
    QTest::newRow("two rows: the first") << QStringLiteral("(7),(9)") << 7.0;
}

void TestStoreBalance::getYE() {
    QFETCH(QString, rows);
    QFETCH(double, expected);
    LedgerFixture ledger;
    ledger.Exec(QStringLiteral("delete from Base_ZT"));
    // Without rows the insert is skipped, since "values" with nothing after it is no statement.
    if (!rows.isEmpty()) ledger.Exec(QStringLiteral("insert into Base_ZT(JE) values") + rows);
    QCOMPARE(GetYE(), expected);
}

void TestStoreBalance::setYEOnEmptyTableChangesNothing() {
    LedgerFixture ledger;
    ledger.Exec(QStringLiteral("delete from Base_ZT"));
    SetYE(50);
    // The count tells a table still without rows from one that gained a row holding 0; GetYE gives
    // 0 for both.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_ZT")).toLongLong(), 0);
    QCOMPARE(GetYE(), 0.0);
}

void TestStoreBalance::setYESetsEveryRow() {
    LedgerFixture ledger;
    // Joins the row the fixture already holds, which makes the 2 counted below.
    ledger.Exec(QStringLiteral("insert into Base_ZT(JE) values(9)"));
    SetYE(-3.5);
    // -3.5 has an exact binary form, so the equality test in SQL can be relied on.
    QCOMPARE(
        ledger.Scalar(QStringLiteral("select count(*) from Base_ZT where JE=-3.5")).toLongLong(),
        2);
}

void TestStoreBalance::setYEThenGetYE_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("cents") << 1234.56;
    QTest::newRow("negative") << -0.1;
}

void TestStoreBalance::setYEThenGetYE() {
    QFETCH(double, value);
    LedgerFixture ledger;
    // A first value unlike any in the data rows, so that "zero" passes only if 0 really replaces
    // 777.
    SetYE(777);
    SetYE(value);
    QCOMPARE(GetYE(), value);
    // Even 0 has to be stored as a real, not as an integer or as text.
    QCOMPARE(ledger.Scalar(QStringLiteral("select typeof(JE) from Base_ZT")).toString(),
             QStringLiteral("real"));
}

void TestStoreBalance::setYERefusesWhatIsNotAFiniteNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << true;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << true;
    QTest::newRow("largest number") << std::numeric_limits<double>::max() << false;
    // lowest() is the most negative double; min() would be the smallest positive normal one and
    // would test no limit.
    QTest::newRow("lowest number") << std::numeric_limits<double>::lowest() << false;
}

void TestStoreBalance::setYERefusesWhatIsNotAFiniteNumber() {
    QFETCH(double, value);
    QFETCH(bool, refused);
    LedgerFixture ledger;
    // The known balance that a refused call must leave standing.
    SetYE(42);
    try {
        SetYE(value);
        // Reached only when SetYE did not throw, so here a value marked as refused is the failure.
        QVERIFY2(!refused, "stored a balance that is not a finite number");
        QCOMPARE(GetYE(), value);
    } catch (const ERangeError& error) {
        QVERIFY2(refused, qPrintable(error.Message()));
        QCOMPARE(error.Message(), QStringLiteral("金额超出范围!"));
        QCOMPARE(GetYE(), 42.0);
    }
}

void TestStoreBalance::clearSZRemovesOnlyEntries() {
    LedgerFixture ledger(DeliveredCatalogue::Empty);
    SetYE(500);
    AddSZItem(QStringLiteral("工资"), kIncome);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    SaveSZ(Entry(QStringLiteral("ZC080316001"), Day(2008, 3, 16), kExpense, 40));
    ClearSZ();
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 0);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZItem")).toLongLong(), 1);
    // Saving the entries moved the balance, 500 + 100 - 40 = 560, and clearing them does not take
    // that back.
    QCOMPARE(GetYE(), 560.0);
}

void TestStoreBalance::statementsAndWhatTheyLeaveOpen() {
    LedgerFixture ledger;
    // A reference to the query the routines share, so it shows the state each call leaves behind.
    TADOQuery& query = DM->ADOQuery1;

    SetYE(8);
    QCOMPARE(query.SQL.Text(), QStringLiteral("update Base_ZT set JE=:JE"));
    QVERIFY(!query.Active());

    // Called for its side effect: the result stays open, which the checks below read and ClearSZ
    // then has to close.
    GetYE();
    QCOMPARE(query.SQL.Text(), QStringLiteral("select * from Base_ZT"));
    QVERIFY(query.Active());
    QCOMPARE(query.RecordCount(), 1);
    QCOMPARE(query.FieldByName(QStringLiteral("JE")).AsFloat(), 8.0);

    ClearSZ(); // closes the balance result before it runs
    QCOMPARE(query.SQL.Text(), QStringLiteral("delete from Base_SZ"));
    QVERIFY(!query.Active());
}

QTEST_MAIN(TestStoreBalance)
#include "test_store_balance.moc"
