/*
 * Checks RoundFloat(n, x), which rounds x to n decimals, against tables of doubles. The _data
 * slots fill the rows that their namesakes fetch and compare, while notFinite calls the function
 * directly. Together the rows fix two rules: an exact half goes away from zero, so 0.125 gives
 * 0.13 and 2.5 gives 3, and what is rounded is the stored double, not the decimal as typed.
 */
#include "common/roundfloat.h"

#include <QTest>
#include <limits>

class TestRoundFloat : public QObject {
    Q_OBJECT
private slots:
    void twoDecimals_data();
    void twoDecimals();
    void otherDecimals_data();
    void otherDecimals();
    void notFinite();
};

void TestRoundFloat::twoDecimals_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.345") << 2.345 << 2.35;
    QTest::newRow("-2.345") << -2.345 << -2.35;
    QTest::newRow("0.125") << 0.125 << 0.13;
    QTest::newRow("12.5") << 12.5 << 12.5;
    QTest::newRow("99.995") << 99.995 << 100.0;
    // The double nearest to 1.005 lies slightly below it, so it is not a half and goes down.
    QTest::newRow("1.005 is held below") << 1.005 << 1.0;
    QTest::newRow("2.675 is held below") << 2.675 << 2.67;
    // The stored value is just under 0.015. Multiplied by 100 in plain double it becomes exactly
    // 1.5 and would round up to 0.02.
    QTest::newRow("0.015 needs extended precision") << 0.015 << 0.01;
    QTest::newRow("-0.004") << -0.004 << 0.0;
    // Cents of totals past 2^31 do not fit a 32-bit integer: they still round.
    QTest::newRow("largest cents in 32 bits") << 21474836.47 << 21474836.47;
    QTest::newRow("cents past 32 bits") << 21474836.475 << 21474836.48;
    QTest::newRow("thirty million and a half cent") << 30000000.125 << 30000000.13;
    QTest::newRow("negative large") << -30000000.125 << -30000000.13;
    QTest::newRow("a trillion and an eighth") << 1e12 + 0.125 << 1e12 + 0.13;
    QTest::newRow("sum of thirds") << 0.333 + 0.333 << 0.67;
    // Its cents fit no 64-bit integer, so the value comes back unchanged.
    QTest::newRow("beyond 64-bit stays") << 1e300 << 1e300;
    QTest::newRow("beyond 64-bit negative") << -1e300 << -1e300;
}

void TestRoundFloat::twoDecimals() {
    QFETCH(double, x);
    QFETCH(double, rounded);
    QCOMPARE(RoundFloat(2, x), rounded);
}

void TestRoundFloat::otherDecimals_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("rounded");
    QTest::newRow("one decimal") << 1 << 0.25 << 0.3;
    QTest::newRow("three decimals") << 3 << 1.23456 << 1.235;
    QTest::newRow("nine decimals") << 9 << 0.1234567896 << 0.12345679;
    QTest::newRow("whole number") << 0 << 2.5 << 3.0;
}

void TestRoundFloat::otherDecimals() {
    QFETCH(int, n);
    QFETCH(double, x);
    QFETCH(double, rounded);
    QCOMPARE(RoundFloat(n, x), rounded);
}

void TestRoundFloat::notFinite() {
    const double inf = std::numeric_limits<double>::infinity();
    QCOMPARE(RoundFloat(2, inf), inf);
    QCOMPARE(RoundFloat(2, -inf), -inf);
    // NaN is unequal even to itself, so it needs isnan.
    QVERIFY(std::isnan(RoundFloat(2, std::numeric_limits<double>::quiet_NaN())));
}

QTEST_MAIN(TestRoundFloat)
#include "test_round_float.moc"
