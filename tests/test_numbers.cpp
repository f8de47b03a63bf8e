/*
 * Checks how numbers turn into text and back, how text is cleaned before use, and how amounts are
 * added without binary drift. Most slots run over tables of text and value pairs; others compare a
 * fast route with a slower reference over many pseudo-random values. The writer and the reader are
 * also joined in a round trip, and the writer serves to judge the decimal sums. Where a tolerance
 * would hide an error, doubles are compared by their bits.
 */
#include "common/core/decimal_sum.h"
#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "tests/fixtures/store_entries.h"

#include <QRandomGenerator>
#include <QTest>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void floatToStr_data();
    void floatToStr();
    void floatToStrMatchesPrintf();
    void floatToStrReadsBack_data();
    void floatToStrReadsBack();
    void strToFloatAccepts_data();
    void strToFloatAccepts();
    void strToFloatRejects_data();
    void strToFloatRejects();
    void utf8ReadingMatchesTextReadingBitForBit();
    void strToInt_data();
    void strToInt();
    void strToIntRejects_data();
    void strToIntRejects();
    void trim_data();
    void trim();
    void strayControls_data();
    void strayControls();
    void decimalSumReadsAsTheDecimals_data();
    void decimalSumReadsAsTheDecimals();
    void decimalSumOfManyCentsIsExact();
};

void TestNumbers::floatToStr_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("fraction") << 1234.5 << QStringLiteral("1234.5");
    QTest::newRow("whole") << 100.0 << QStringLiteral("100");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // The sign of a negative zero is dropped, whereas printf would write "-0".
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("negative") << -20.25 << QStringLiteral("-20.25");
    QTest::newRow("no trailing zeros") << 1234.50 << QStringLiteral("1234.5");
    QTest::newRow("15 nines stay fixed") << 999999999999999.0 << QStringLiteral("999999999999999");
    // Fixed notation ends where the whole part needs more than 15 digits: 10^15 has 16.
    QTest::newRow("10^15 is scientific") << 1e15 << QStringLiteral("1E15");
    // The layout is chosen after rounding: to 15 digits this value becomes 10^15, so it takes the
    // exponent form although it is itself below that limit.
    QTest::newRow("rounds up into 10^15") << 999999999999999.9 << QStringLiteral("1E15");
    QTest::newRow("large negative") << -2.5e20 << QStringLiteral("-2.5E20");
    QTest::newRow("rounded to 15 digits")
        << 123456789.123456789 << QStringLiteral("123456789.123457");
    QTest::newRow("16 digits whole") << 1234567890123456.0 << QStringLiteral("1.23456789012346E15");
    QTest::newRow("one third") << 1.0 / 3 << QStringLiteral("0.333333333333333");
    QTest::newRow("0.0001 stays fixed") << 0.0001 << QStringLiteral("0.0001");
    // At the small end 0.0001, exponent -4, is the last power of ten written fixed. This value has
    // exponent -5 and changes over.
    QTest::newRow("below 0.0001") << 0.00009999 << QStringLiteral("9.999E-5");
    QTest::newRow("small") << 0.000015 << QStringLiteral("1.5E-5");
    QTest::newRow("small negative") << -0.00001 << QStringLiteral("-1E-5");
    QTest::newRow("tiny") << 1e-300 << QStringLiteral("1E-300");
    // Rounded up to 15 digits it would lie past the largest double and read back as no number.
    QTest::newRow("largest") << std::numeric_limits<double>::max()
                             << QStringLiteral("1.79769313486231E308");
    QTest::newRow("largest negative")
        << -std::numeric_limits<double>::max() << QStringLiteral("-1.79769313486231E308");
    QTest::newRow("cent") << 0.01 << QStringLiteral("0.01");
    QTest::newRow("fixed small") << 0.00123 << QStringLiteral("0.00123");
    QTest::newRow("two-decimal amount") << 21474836.47 << QStringLiteral("21474836.47");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("NAN");
    QTest::newRow("inf") << inf << QStringLiteral("INF");
    QTest::newRow("-inf") << -inf << QStringLiteral("-INF");
}

void TestNumbers::floatToStr() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FloatToStr(value), text);
    // The two functions must give the same text, so each row is checked through both.
    const FloatText ascii = FloatToText(value);
    QCOMPARE(QString::fromLatin1(ascii.View()), text);
}

namespace {
// The general format is printf's %.15g with the exponent written "E15", "E-5".
QString PrintfGeneral(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    QString text = QString::fromLatin1(buffer);
    // printf writes the exponent with a sign and at least two digits, while FloatToStr drops the
    // plus and the leading zeros. "1E+15" becomes "1E15", and "1.5E-05" becomes "1.5E-5" because
    // toInt reads "05" as 5. A text without an E is already in the expected form.
    const qsizetype e = text.indexOf(u'E');
    if (e < 0) return text;
    const bool negative = text[e + 1] == u'-';
    const int exponent = text.mid(e + 2).toInt();
    return text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) +
           QString::number(exponent);
}
} // namespace

// Cent amounts take a shortcut; every kind of value (short of the few largest
// doubles, written rounded down) must come out as the general layout writes it.
void TestNumbers::floatToStrMatchesPrintf() {
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    QRandomGenerator random(20080315);
    QList<double> values;
    for (int i = 0; i < 50000; ++i) {
        // The cents run from -10^15 up to just below 10^15, so amounts reach 10^13 on either side,
        // where two decimals use up the 15 digits. The remainder below gives everyday amounts
        // under a million, and the division by 1000 gives a third decimal that is not a whole
        // cent.
        const qint64 cents = qint64(random.generate64() % 2000000000000000ULL) - 1000000000000000LL;
        values << double(cents) / 100 << double(cents % 100000000) / 100 << double(cents) / 1000
               << (random.generateDouble() - 0.5) * std::pow(10.0, i % 40 - 20)
               << std::bit_cast<double>(random.generate64() & 0x7fefffffffffffffULL);
    }
    // Values at the edges that random draws would hardly hit: halves of a cent, the neighbourhood
    // of 10^13, a full 15 digits, and the smallest fixed values.
    values << 0.005 << 0.015 << 1e13 << 1e13 + 0.01 << 9999999999999.99 << 99999999999999.9
           << 999999999999999.0 << 0.01 << -0.01 << 0.0001 << 0.00011;
    for (const double value : values)
        if (std::fabs(value) < 1.79769313486231e308 && FloatToStr(value) != PrintfGeneral(value))
            QFAIL(qPrintable(
                QStringLiteral("%1: %2 != %3")
                    .arg(PrintfGeneral(value), FloatToStr(value), PrintfGeneral(value))));
}

// What a page writes with FloatToStr, a page reads back with StrToFloat.
void TestNumbers::floatToStrReadsBack_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("amount") << 1234.56;
    QTest::newRow("negative") << -0.75;
    QTest::newRow("scientific") << 2.5e20;
    QTest::newRow("small scientific") << 1.5e-7;
    QTest::newRow("15 digits") << 98765.4321012345;
    // The text is rounded down to 1.79769313486231E308, so the value read back is slightly
    // smaller. The difference is a few parts in 10^15, within the one part in 10^12 that QCOMPARE
    // allows.
    QTest::newRow("largest") << std::numeric_limits<double>::max();
}

void TestNumbers::floatToStrReadsBack() {
    QFETCH(double, value);
    QCOMPARE(StrToFloat(FloatToStr(value)), value); // QCOMPARE of doubles allows the last digits
}

void TestNumbers::strToFloatAccepts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << QStringLiteral("12") << 12.0;
    QTest::newRow("fraction") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("trailing point") << QStringLiteral("12.") << 12.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    // A point needs no digit on either side, so the lone point is taken too, as zero.
    QTest::newRow("lone point reads as 0") << QStringLiteral(".") << 0.0;
    QTest::newRow("blanks and controls around") << QStringLiteral(" \t12.5\r\n ") << 12.5;
    QTest::newRow("plus") << QStringLiteral("+3") << 3.0;
    QTest::newRow("minus") << QStringLiteral("-3.25") << -3.25;
    QTest::newRow("exponent") << QStringLiteral("1.5E3") << 1500.0;
    QTest::newRow("lower-case exponent with sign") << QStringLiteral("25e-1") << 2.5;
    QTest::newRow("exponent plus") << QStringLiteral("1e+2") << 100.0;
    QTest::newRow("scientific as written") << QStringLiteral("1E15") << 1e15;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7.0;
    // Too small for a double is not an error and gives 0, while too large is one: "1e400" is among
    // the rejected texts below.
    QTest::newRow("underflow reads as 0") << QStringLiteral("1e-400") << 0.0;
    QTest::newRow("many zeros then small") << QStringLiteral("0.000000000000000000001e-300") << 0.0;
    QTest::newRow("big mantissa small exponent") << QStringLiteral("1000e-3") << 1.0;
}

void TestNumbers::strToFloatAccepts() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(StrToFloat(text), value);
    // No row expects -1, so a reader that reports success without storing a value is caught.
    double tried = -1;
    QVERIFY(TryStrToFloat(text, tried));
    QCOMPARE(tried, value);
    // The byte array has a name because the string_view only points into it and must not outlive
    // it.
    const QByteArray utf8 = text.toUtf8(); // the grid's totals read cells this way
    double fromUtf8 = -1;
    QVERIFY(TryStrToFloat(std::string_view(utf8.constData(), std::size_t(utf8.size())), fromUtf8));
    QCOMPARE(fromUtf8, value);
}

// The grid's totals read amounts from UTF-8 by a shorter road for plain
// decimals; it must land on the very same double as the general reader,
// also at 15 to 17 digits, where the shorter road must step aside.
void TestNumbers::utf8ReadingMatchesTextReadingBitForBit() {
    QRandomGenerator random(20081215);
    for (int i = 0; i < 200'000; ++i) {
        // One to 17 digits are drawn, so some texts have more digits than the 15 that a double is
        // sure to keep.
        const int digits = 1 + int(random.bounded(17));
        std::string text = random.bounded(4) == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d)
            text.push_back(char('0' + random.bounded(10)));
        // Four texts in five get a point, placed 0 to digits characters from the end and thus
        // never before the sign. "-123" can become "-123." with 0 or "-.123" with 3.
        if (random.bounded(5) != 0) text.insert(text.size() - random.bounded(digits + 1), 1, '.');
        double fromUtf8 = 0;
        double fromText = 0;
        QVERIFY(TryStrToFloat(std::string_view(text), fromUtf8));
        QVERIFY(TryStrToFloat(QString::fromStdString(text), fromText));
        // Bits are compared because QCOMPARE would accept neighbouring doubles. It also tells
        // minus zero from zero, which a text such as "-0" can produce.
        QVERIFY2(std::bit_cast<quint64>(fromUtf8) == std::bit_cast<quint64>(fromText),
                 text.c_str());
    }
}

void TestNumbers::strToFloatRejects_data() {
    QTest::addColumn<QString>("text");
    // The refused texts include group separators, hexadecimal, names of infinity and NaN,
    // exponents without digits, blanks inside, and digits of other scripts. Those with an exponent
    // of 400 are well formed but overflow.
    for (const char* text : {"",    "   ",   "1,000", "abc",   "nan",    "inf", "INF", "0x10",
                             "1e",  "1e+",   "1.2.3", "--1",   "+-1",    "1 2", "1-",  "e5",
                             ".e5", "1e5.5", "12a",   "1e400", "-1e400", "+",   "-",   "١٢"})
        QTest::newRow(text) << QString::fromUtf8(text);
    QTest::newRow("full-width digits") << QStringLiteral("１２");
}

void TestNumbers::strToFloatRejects() {
    QFETCH(QString, text);
    // The value must still be 42 after both readers have refused the text: a failed attempt may
    // not touch the caller's variable.
    double value = 42;
    QVERIFY(!TryStrToFloat(text, value));
    const QByteArray utf8 = text.toUtf8();
    QVERIFY(!TryStrToFloat(std::string_view(utf8.constData(), std::size_t(utf8.size())), value));
    QCOMPARE(value, 42.0);
    try {
        StrToFloat(text);
        QFAIL("no error");
    } catch (const EConvertError& error) {
        // The message quotes the text as it was given, untrimmed, so a text of three blanks
        // appears as three blanks between the quotes.
        QCOMPARE(error.Message(), QStringLiteral("'") + text +
                                      QStringLiteral("' is not a valid floating point value"));
    }
}

void TestNumbers::strToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("42") << 42;
    QTest::newRow("blanks") << QStringLiteral("  7 ") << 7;
    QTest::newRow("sign") << QStringLiteral("-15") << -15;
    QTest::newRow("plus") << QStringLiteral("+15") << 15;
    QTest::newRow("largest") << QStringLiteral("2147483647") << 2147483647;
    // The LL makes the constant a long long before the minus is applied, since 2147483648 itself
    // is one more than an int holds.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << int(-2147483648LL);
    // Leading zeros do not switch to octal or to an error, so a padded sequence number reads as
    // its plain value.
    QTest::newRow("sequence") << QStringLiteral("007") << 7;
}

void TestNumbers::strToInt() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text), value);
}

void TestNumbers::strToIntRejects_data() {
    QTest::addColumn<QString>("text");
    // Two of these texts lie one past either end of int and must be refused, not wrapped round.
    // "1e3" is refused although StrToFloat accepts such a form.
    for (const char* text :
         {"", "1.5", "abc", "2147483648", "-2147483649", "+-1", "-+1", "1 2", "0x10", "-", "1e3"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestNumbers::strToIntRejects() {
    QFETCH(QString, text);
    try {
        StrToInt(text);
        QFAIL("no error");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(),
                 QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    }
}

void TestNumbers::trim_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks and controls")
        << QStringLiteral(" \t\r\n abc \x01") << QStringLiteral("abc");
    QTest::newRow("inner blanks stay") << QStringLiteral(" a b ") << QStringLiteral("a b");
    // The full-width space U+3000 is no blank for Trim, though QString::trimmed() would remove it.
    // Replacing one by the other would change stored texts.
    QTest::newRow("full-width space stays")
        << QStringLiteral("\u3000餐饮\u3000") << QStringLiteral("\u3000餐饮\u3000");
    QTest::newRow("only blanks") << QStringLiteral("  \t") << QString();
    QTest::newRow("nothing to trim") << QStringLiteral("工资") << QStringLiteral("工资");
}

void TestNumbers::trim() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(Trim(text), trimmed);
}

// Tab and line ends are text; every other C0 control is taken out.
void TestNumbers::strayControls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    // The length is passed because the NUL would otherwise end the text after two characters; with
    // 5 it stays inside.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"商户\0消费", 5)
                                << QStringLiteral("商户消费");
    // Only the escape character itself and the bell are removed. The printable rest of the
    // sequence, "[31m", stays as text.
    QTest::newRow("escape sequence")
        << QStringLiteral("红\x1b[31m字\x07") << QStringLiteral("红[31m字");
    QTest::newRow("tab and line ends stay")
        << QStringLiteral("a\tb\r\nc\n") << QStringLiteral("a\tb\r\nc\n");
    QTest::newRow("delete and U+0080 are not C0")
        << QStringLiteral("a\x7f\u0080b") << QStringLiteral("a\x7f\u0080b");
    QTest::newRow("only controls") << QStringLiteral("\x01\x1f") << QString();
}

void TestNumbers::strayControls() {
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    // The test function must say yes exactly when stripping would change the text, so that a
    // caller can ask first and skip the work.
    QCOMPARE(purso::HoldsStrayControls(text), text != stripped);
    QString cleaned = text;
    // Stripping works in place and returns the number of characters taken out. The escape sequence
    // row goes from 8 characters to 6 and so returns 2.
    QCOMPARE(purso::StripStrayControls(cleaned), text.size() - stripped.size());
    QCOMPARE(cleaned, stripped);
}

// The double sum of the first two rows reads 0.30000000000000004 and
// 1.0000000000000002 in 17 digits; a balance must read as the decimals.
void TestNumbers::decimalSumReadsAsTheDecimals_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("sum");
    QTest::newRow("tenths") << 0.1 << 0.2 << QStringLiteral("0.3");
    QTest::newRow("cents back to a whole") << 0.7 << 0.3 << QStringLiteral("1");
    QTest::newRow("down across zero") << 1000.1 << -1000.2 << QStringLiteral("-0.1");
    QTest::newRow("to zero, never minus zero") << -0.1 << 0.1 << QStringLiteral("0");
    // The sum keeps the larger number of decimals of the two: two places plus three gives three.
    QTest::newRow("finer places win")
        << 123456789012.34 << 0.001 << QStringLiteral("123456789012.341");
    QTest::newRow("large cents") << 999999999999.99 << 0.01 << QStringLiteral("1000000000000");
    // The first value already carries 14 decimals, and all of them count as real digits. The sum
    // keeps the same ...011 at the end and adds nothing to it.
    QTest::newRow("drift of an older balance kept, not grown")
        << -6.00000000000011 << 1.5 << QStringLiteral("-4.50000000000011");
    QTest::newRow("beyond the finite doubles") << 1e308 << 1e308 << QStringLiteral("INF");
}

void TestNumbers::decimalSumReadsAsTheDecimals() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, sum);
    const double result = purso::DecimalSum(a, b);
    // An overflowing sum is checked by its kind and leaves here, before the comparison by digits
    // and bits.
    if (sum == QStringLiteral("INF")) {
        QVERIFY(std::isinf(result));
        return;
    }
    QCOMPARE(FloatToStr(result), sum);
    // Equal text at 15 digits is not enough: the result must be the very double that the decimal
    // text reads as. This also catches a minus zero, which FloatToStr writes as "0" just like a
    // plain zero.
    QCOMPARE(std::bit_cast<std::uint64_t>(result), std::bit_cast<std::uint64_t>(sum.toDouble()));
}

// Ten thousand amounts in whole cents, added one by one: the running double
// sum drifts into the 15 digits shown, the decimal sum stays the cents' sum.
void TestNumbers::decimalSumOfManyCentsIsExact() {
    const QList<TSZItem> entries = CentEntries(10000);
    double decimal = 0;
    double binary = 0;
    for (const TSZItem& entry : entries) {
        // Incomes add and other entries subtract, and both running sums get the same signed amount
        // in the same order.
        const double amount = entry.SZType == kIncome ? entry.JE : -entry.JE;
        decimal = purso::DecimalSum(decimal, amount);
        binary += amount;
    }
    // The expected figure is summed in cents and divided by 100 just once, so no error can build
    // up on the way.
    const QString expected = FloatToStr(double(SignedCents(entries)) / 100);
    // If the plain double sum came out right as well, the last check would prove nothing about
    // DecimalSum, so the entries must be ones that do show a drift.
    QVERIFY2(FloatToStr(binary) != expected, "the fixture no longer shows the drift");
    QCOMPARE(FloatToStr(decimal), expected);
}

QTEST_MAIN(TestNumbers)
#include "test_numbers.moc"
