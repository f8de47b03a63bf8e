/*
 * Checks the conversions between calendar dates, TDateTime numbers and their text forms. A
 * TDateTime counts days from 1899-12-30, with the time of day as the fraction. Most checks take
 * their cases from a _data slot that QtTest runs before the slot of the same name. Two tests
 * change the process-wide default locale and put it back at the end, since the tests after them
 * share it.
 */
#include "common/core/dates.h"
#include "common/core/errors.h"

#include <QLocale>
#include <QTest>

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void serialNumbers_data();
    void serialNumbers();
    void timeOfDayIsTheFraction();
    void dateDropsTheTimeOfDay();
    void fixedForms_data();
    void fixedForms();
    void fixedFormsIgnoreTheUsersSettings();
    void parseYMD_data();
    void parseYMD();
    void parseYMDRejects_data();
    void parseYMDRejects();
    void nowAndToday();
    void shortDateTextFollowsTheLocale();
};

void TestDates::serialNumbers_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("serial");
    QTest::newRow("day 0") << QDate(1899, 12, 30) << 0.0;
    QTest::newRow("day 1") << QDate(1899, 12, 31) << 1.0;
    // 1900 was no leap year: 1900-01-01 is day 2, and 31 days of January and 28 of February lead
    // to 61.
    QTest::newRow("1900-03-01") << QDate(1900, 3, 1) << 61.0;
    QTest::newRow("unix epoch") << QDate(1970, 1, 1) << 25569.0;
    QTest::newRow("2008-03-15") << QDate(2008, 3, 15) << 39522.0;
    QTest::newRow("leap day") << QDate(2000, 2, 29) << 36585.0;
}

void TestDates::serialNumbers() {
    QFETCH(QDate, date);
    QFETCH(double, serial);
    QCOMPARE(DateToDateTime(date), serial);
    QCOMPARE(DateTimeToDate(serial), date);
}

void TestDates::timeOfDayIsTheFraction() {
    const QDateTime evening(QDate(2008, 3, 15), QTime(18, 0));
    // 18 of 24 hours is 0.75, added to day 39522.
    QCOMPARE(QDateTimeToDateTime(evening), 39522.75);
}

void TestDates::dateDropsTheTimeOfDay() {
    // Just before midnight still belongs to the same day: the fraction is cut off, not rounded up
    // to 39523.
    QCOMPARE(DateTimeToDate(39522.999), QDate(2008, 3, 15));
    QCOMPARE(FormatYMD(39522.999), QStringLiteral("2008-03-15"));
}

void TestDates::fixedForms_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<QString>("yymmdd");
    QTest::addColumn<QString>("ym");
    QTest::newRow("2008-03-15") << QDate(2008, 3, 15) << QStringLiteral("2008-03-15")
                                << QStringLiteral("080315") << QStringLiteral("2008-03");
    QTest::newRow("year end") << QDate(1999, 12, 31) << QStringLiteral("1999-12-31")
                              << QStringLiteral("991231") << QStringLiteral("1999-12");
    QTest::newRow("new century") << QDate(2000, 1, 1) << QStringLiteral("2000-01-01")
                                 << QStringLiteral("000101") << QStringLiteral("2000-01");
    QTest::newRow("leap day") << QDate(2024, 2, 29) << QStringLiteral("2024-02-29")
                              << QStringLiteral("240229") << QStringLiteral("2024-02");
    // The two-digit year drops the century, so 1899 and 1999 both begin with 99. That form cannot
    // be turned back into a date, and only the long one is parsed back below.
    QTest::newRow("day 0") << QDate(1899, 12, 30) << QStringLiteral("1899-12-30")
                           << QStringLiteral("991230") << QStringLiteral("1899-12");
    QTest::newRow("far future") << QDate(2400, 3, 1) << QStringLiteral("2400-03-01")
                                << QStringLiteral("000301") << QStringLiteral("2400-03");
}

void TestDates::fixedForms() {
    QFETCH(QDate, date);
    QFETCH(QString, ymd);
    QFETCH(QString, yymmdd);
    QFETCH(QString, ym);
    // Half a day is added so that each form is also shown to ignore the time.
    const TDateTime value = DateToDateTime(date) + 0.5;
    QCOMPARE(FormatYMD(value), ymd);
    QCOMPARE(FormatYYMMDD(value), yymmdd);
    QCOMPARE(FormatYM(value), ym);
    QCOMPARE(DateTimeToDate(ParseYMD(ymd)), date);
}

void TestDates::fixedFormsIgnoreTheUsersSettings() {
    // A default-constructed QLocale takes on the current default, which makes it the value to
    // restore. German writes dates day first with dots, so a form that followed the locale would
    // differ.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TDateTime value = DateToDateTime(QDate(2008, 3, 15));
    QCOMPARE(FormatYMD(value), QStringLiteral("2008-03-15"));
    QCOMPARE(ParseYMD(QStringLiteral("2008-03-01")), DateToDateTime(QDate(2008, 3, 1)));
    QLocale::setDefault(saved);
}

void TestDates::parseYMD_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("first of month") << QStringLiteral("2008-03-01") << QDate(2008, 3, 1);
    QTest::newRow("leap day") << QStringLiteral("2008-02-29") << QDate(2008, 2, 29);
}

void TestDates::parseYMD() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ParseYMD(text), DateToDateTime(date));
}

void TestDates::parseYMDRejects_data() {
    QTest::addColumn<QString>("text");
    // Besides days that do not exist, this covers missing padding, other separators, blanks at
    // either end, a sign and a letter among the digits.
    for (const char* text :
         {"", "2008-3-1", "2008/03/01", "2008-02-30", "2007-02-29", "2008-13-01", "2008-00-10",
          "0000-01-01", " 2008-03-01", "2008-03-01 ", "20080301", "2008-03-0a", "+008-03-01"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestDates::parseYMDRejects() {
    QFETCH(QString, text);
    try {
        ParseYMD(text);
        // QFAIL returns from the test and does not throw, so the catch below cannot swallow it.
        // Catching by hand allows the message to be compared, which quotes the input unchanged.
        QFAIL("no error");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(),
                 QStringLiteral("'") + text + QStringLiteral("' is not a valid date"));
    }
}

void TestDates::nowAndToday() {
    // The day is read before and after, because midnight may fall between the calls; either day is
    // then right.
    const QDate before = QDate::currentDate();
    const TDateTime today = Date();
    const TDateTime now = Now();
    const QDate after = QDate::currentDate();
    QCOMPARE(today, static_cast<double>(static_cast<qint64>(today)));
    QVERIFY(DateTimeToDate(today) == before || DateTimeToDate(today) == after);
    // The bound is two days and not one: if midnight passes between Date and Now, now is already
    // slightly above today + 1.
    QVERIFY(now >= today && now < today + 2);
}

void TestDates::shortDateTextFollowsTheLocale() {
    const QLocale saved;
    const QDate date(2008, 3, 15);
    for (const QLocale& locale : {QLocale(QLocale::Chinese, QLocale::China),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        // The expected text comes from the same locale object, so no short format is spelled out
        // here.
        QCOMPARE(ShortDateText(DateToDateTime(date)), locale.toString(date, QLocale::ShortFormat));
    }
    QLocale::setDefault(saved);
}

QTEST_MAIN(TestDates)
#include "test_dates.moc"
