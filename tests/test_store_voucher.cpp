// Voucher numbers: the next sequence of a prefix and day.
#include "common/core/errors.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/voucher.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>

// Checks how voucher numbers are given, both one at a time by NewDH and in bulk by
// purso::NumberEntries. A number is a two-letter prefix, six date digits and a three-digit
// sequence; the first eight characters form the day key, which owns one sequence. Tests seed rows
// with StoreNumber, ask for numbers, and compare them with worked values and with what Base_SZ
// then holds. Bulk cases go through NumberAndPost, which numbers and stores a list in one
// transaction. Each test function builds its own LedgerFixture, so the numbers seeded for one case
// do not count in the next.
Q_DECLARE_METATYPE(TSZItem)

namespace {

// Inserts the row by plain SQL instead of asking for a number, so a test can seed a sequence out
// of order or one that is not numeric. InDate is 2008-03-15 whatever day the number names. The
// number is pasted into the statement, so it must hold no quote.
void StoreNumber(LedgerFixture& ledger, const QString& dh) {
    ledger.Exec(QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                               "values('%1','A','2008-03-15','收入','工资',1,'')")
                    .arg(dh));
}

// Its day key part is 080315, the digits seen in most expected numbers below.
const TDateTime kMarch15 = Day(2008, 3, 15);

qlonglong Count(LedgerFixture& ledger, const QString& sql) {
    return ledger.Scalar(sql).toLongLong();
}

// count entries of the type on the day, numbers not yet given.
QList<TSZItem> Unnumbered(qsizetype count, const QString& type, TDateTime day) {
    // One entry of amount 1 is built and copied count times, so the entries differ in nothing
    // until numbers are given.
    return QList<TSZItem>(count, Entry(QString(), day, type, 1));
}

// Numbers the entries and stores them under those numbers, in one
// transaction, as a store routine that posts many entries does.
void NumberAndPost(QList<TSZItem>& entries) {
    // The list is captured by reference: the numbers are written into the caller's own entries,
    // which the tests read afterwards.
    RunInTransaction(DM->ADOConnection1, [&entries] {
        HeldBalance balance = HoldBalance();
        // The whole list is numbered before the first entry is posted, so a refusal comes while
        // nothing has been written. The word passed here is the one that appears in the refusal
        // texts expected below.
        purso::NumberEntries(entries, QStringLiteral("导入"));
        for (const TSZItem& entry : entries)
            PostEntry(entry, balance);
    });
}

} // namespace

class TestStoreVoucher : public QObject {
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void eachPrefixAndDayHasItsOwnSequence();
    void onlyTheHighestDeletedNumberIsReused_data();
    void onlyTheHighestDeletedNumberIsReused();
    void timeOfDayIsIgnored();
    void nonNumericSequenceRaisesAndWritesNothing();
    void statementAndResultLeftOpen();
    void numbersManyEntriesOverDaysInOneTransaction();
    void refusesADayKeyThatRunsOut_data();
    void refusesADayKeyThatRunsOut();
    void refusesAnotherType();
};

void TestStoreVoucher::workedExamples_data() {
    // An empty expected value means that no number is left for the day.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of the day") << QStringList() << QStringLiteral("SR080315001");
    QTest::newRow("001") << QStringList{QStringLiteral("SR080315001")}
                         << QStringLiteral("SR080315002");
    QTest::newRow("009") << QStringList{QStringLiteral("SR080315009")}
                         << QStringLiteral("SR080315010");
    QTest::newRow("099") << QStringList{QStringLiteral("SR080315099")}
                         << QStringLiteral("SR080315100");
    QTest::newRow("998") << QStringList{QStringLiteral("SR080315998")}
                         << QStringLiteral("SR080315999");
    QTest::newRow("999 is used up") << QStringList{QStringLiteral("SR080315999")} << QString();
    QTest::newRow("highest wins, not the last written")
        << QStringList{QStringLiteral("SR080315005"), QStringLiteral("SR080315002")}
        << QStringLiteral("SR080315006");
    // Both rows are stored with InDate 2008-03-15, yet they do not count: the day is read from the
    // digits in the number, not from the date column.
    QTest::newRow("other days do not count")
        << QStringList{QStringLiteral("SR080314050"), QStringLiteral("SR080316070")}
        << QStringLiteral("SR080315001");
}

void TestStoreVoucher::workedExamples() {
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    LedgerFixture ledger;
    for (const QString& dh : stored)
        StoreNumber(ledger, dh);
    // With 009 stored the next number is 010, and with 099 it is 100: the sequence keeps three
    // digits, so after 999 the result is empty and not a longer number.
    const QString next = NewDH(QStringLiteral("SR"), kMarch15);
    QCOMPARE(next, expected);
    QCOMPARE(next.isEmpty(), expected.isEmpty());
}

void TestStoreVoucher::eachPrefixAndDayHasItsOwnSequence() {
    LedgerFixture ledger;
    // The two zeros are fixed text, so i must stay a single digit for the sequence to have three
    // characters.
    for (int i = 1; i <= 7; ++i)
        StoreNumber(ledger, QStringLiteral("SR08031500%1").arg(i));
    // NewDH stores nothing, so these calls do not affect one another. Seven SR numbers leave ZC at
    // 001 and the 16th at 001, while SR on the 15th goes on to 008.
    QCOMPARE(NewDH(QStringLiteral("ZC"), kMarch15), QStringLiteral("ZC080315001"));
    QCOMPARE(NewDH(QStringLiteral("SR"), kMarch15), QStringLiteral("SR080315008"));
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 16)), QStringLiteral("SR080316001"));
}

void TestStoreVoucher::onlyTheHighestDeletedNumberIsReused_data() {
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("expected");
    // With 003 deleted the highest left is 002, so 003 is given again. With 002 deleted the
    // highest is still 003, so the next is 004 and the gap stays.
    QTest::newRow("the highest") << QStringLiteral("SR080315003") << QStringLiteral("SR080315003");
    QTest::newRow("a gap") << QStringLiteral("SR080315002") << QStringLiteral("SR080315004");
}

void TestStoreVoucher::onlyTheHighestDeletedNumberIsReused() {
    QFETCH(QString, deleted);
    QFETCH(QString, expected);
    LedgerFixture ledger;
    for (const char* dh : {"SR080315001", "SR080315002", "SR080315003"})
        StoreNumber(ledger, QString::fromLatin1(dh));
    // The deletion must come before NewDH is asked, since the next number is worked out from the
    // rows present at that moment.
    DeleteSZ(deleted);
    QCOMPARE(NewDH(QStringLiteral("SR"), kMarch15), expected);
}

void TestStoreVoucher::timeOfDayIsIgnored() {
    LedgerFixture ledger;
    StoreNumber(ledger, QStringLiteral("SR080315041"));
    // The first and last minutes of the day both give 042. The second call does not move on to 043
    // because the first one only returned its number and stored no row.
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 15, 0, 0)), QStringLiteral("SR080315042"));
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 15, 23, 59)), QStringLiteral("SR080315042"));
}

void TestStoreVoucher::nonNumericSequenceRaisesAndWritesNothing() {
    LedgerFixture ledger;
    // The last three characters, 00x, are what gets converted to an integer; the error text below
    // quotes exactly that part.
    StoreNumber(ledger, QStringLiteral("SR08031500x"));
    try {
        NewDH(QStringLiteral("SR"), kMarch15);
        // Reached only if NewDH returns normally, which makes the missing exception a failure.
        QFAIL("a non-numeric sequence must raise");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(), QStringLiteral("'00x' is not a valid integer value"));
    }
    // The one row is the seeded one.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 1);
}

void TestStoreVoucher::statementAndResultLeftOpen() {
    LedgerFixture ledger;
    StoreNumber(ledger, QStringLiteral("SR080315001"));
    StoreNumber(ledger, QStringLiteral("SR080315002"));
    // The returned number is not needed here; the call is made for the state it leaves in the
    // shared DM->ADOQuery1.
    NewDH(QStringLiteral("SR"), kMarch15);
    TADOQuery& query = DM->ADOQuery1;
    // The first eight characters are compared with the day key, and the descending order puts the
    // highest number in the first record.
    QCOMPARE(query.SQL.Text(),
             QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc"));
    QCOMPARE(query.Parameters.Count(), 1);
    QCOMPARE(query.Parameters[0].Name, QStringLiteral("dh"));
    QCOMPARE(query.Parameters[0].Value, QVariant(QStringLiteral("SR080315")));
    // The query stays open after the call, with both rows of the key in its result and not just
    // the highest.
    QVERIFY(query.Active());
    QCOMPARE(query.RecordCount(), 2);
}

// 2,000 entries over three days, both types, in the order given: each day key
// goes on from its highest stored number, and every entry is stored under
// the number it was given.
void TestStoreVoucher::numbersManyEntriesOverDaysInOneTransaction() {
    LedgerFixture ledger;
    StoreNumber(ledger, QStringLiteral("SR080315041"));
    // The third day carries a time of 18:30, so the bulk numbering is also shown to go by the day
    // alone.
    const TDateTime days[] = {kMarch15, Day(2008, 3, 16), Day(2008, 3, 17, 18, 30)};
    QList<TSZItem> entries;
    // Day and type repeat together every six entries. 2,000 is 333 rounds and two more, so income
    // of the 15th and expense of the 16th get 334 entries and the other four keys 333.
    for (int i = 0; i < 2000; ++i)
        entries.append(Entry(QString(), days[i % 3], i % 2 == 0 ? kIncome : kExpense, 1));
    NumberAndPost(entries);

    // An independent count of what each key should give next. SR080315 starts at 42 because 41 is
    // stored; a key not listed starts at 1.
    QHash<QString, int> next{{QStringLiteral("SR080315"), 42}};
    for (const TSZItem& entry : entries) {
        const QString key =
            (entry.SZType == kIncome ? QStringLiteral("SR") : QStringLiteral("ZC")) +
            FormatYYMMDD(entry.InDate);
        const int sequence = next.value(key, 1);
        next[key] = sequence + 1;
        // Walking the list in order also proves that numbers follow the order given within each
        // key.
        QCOMPARE(entry.DH, key + QString::number(sequence).rightJustified(3, u'0'));
    }
    // 2,000 posted and one seeded. The distinct count being the same shows that no number was
    // given twice.
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 2001);
    QCOMPARE(Count(ledger, QStringLiteral("select count(distinct DH) from Base_SZ")), 2001);
    QCOMPARE(ledger.Scalar(QStringLiteral("select max(DH) from Base_SZ where DH like 'SR080315%'"))
                 .toString(),
             QStringLiteral("SR080315375")); // 41 stored, then 334 income entries of the 15th
    // The numbers go on as NewDH gives them one by one.
    QCOMPARE(NewDH(QStringLiteral("ZC"), Day(2008, 3, 17)), QStringLiteral("ZC080317334"));
}

// Refused before a single number is given: nothing is stored. Two centuries
// share a day key (1923-05-01 and 2023-05-01 are both 230501), so they share
// its 999 numbers.
void TestStoreVoucher::refusesADayKeyThatRunsOut_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<TSZItem>>("entries");
    QTest::addColumn<QString>("refusal"); // empty when they fit
    // 998 is stored, so 999 is the one number left and a single entry just fits.
    QTest::newRow("the day's last number") << QStringList{QStringLiteral("ZC080315998")}
                                           << Unnumbered(1, kExpense, kMarch15) << QString();
    QTest::newRow("one past the day's last")
        << QStringList{QStringLiteral("ZC080315998")} << Unnumbered(2, kExpense, kMarch15)
        << QStringLiteral(
               "2008-03-15 的支出单号不够：当天还能编 1 个，要导入 2 条，没有导入任何记录");
    QTest::newRow("a day already used up")
        << QStringList{QStringLiteral("SR080315999")} << Unnumbered(1, kIncome, kMarch15)
        << QStringLiteral(
               "2008-03-15 的收入单号不够：当天还能编 0 个，要导入 1 条，没有导入任何记录");
    QTest::newRow("1,000 on a new day")
        << QStringList{} << Unnumbered(1000, kIncome, kMarch15)
        << QStringLiteral(
               "2008-03-15 的收入单号不够：当天还能编 999 个，要导入 1000 条，没有导入任何记录");
    // Each date alone would fit with 600, but together they ask for 1,200 of the key's 999
    // numbers.
    QTest::newRow("two centuries on one day key")
        << QStringList{}
        << Unnumbered(600, kExpense, Day(1923, 5, 1)) + Unnumbered(600, kExpense, Day(2023, 5, 1))
        << QStringLiteral(
               "1923-05-01、2023-05-01 的支出单号同为 ZC230501…，不够：这几天共还能编 999 个，"
               "要导入 1200 条，没有导入任何记录");
    // 500 and 499 make exactly 999, the most a fresh key can give.
    QTest::newRow("two centuries that fit together")
        << QStringList{}
        << Unnumbered(500, kExpense, Day(1923, 5, 1)) + Unnumbered(499, kExpense, Day(2023, 5, 1))
        << QString();
}

void TestStoreVoucher::refusesADayKeyThatRunsOut() {
    QFETCH(QStringList, stored);
    QFETCH(QList<TSZItem>, entries);
    QFETCH(QString, refusal);
    LedgerFixture ledger;
    for (const QString& dh : stored)
        StoreNumber(ledger, dh);
    // One body serves both outcomes: rows that fit go on to the checks after the call, and refused
    // rows land in the catch, where an unexpected refusal fails against the empty text.
    try {
        NumberAndPost(entries);
        QVERIFY2(refusal.isEmpty(), "numbers past the day key's last were given");
        QCOMPARE(Count(ledger, QStringLiteral("select count(distinct DH) from Base_SZ")),
                 stored.size() + entries.size());
        // Every fitting row uses its key up to the end, so its last entry must hold 999.
        QVERIFY(entries.back().DH.endsWith(QStringLiteral("999")));
    } catch (const EDatabaseError& error) {
        QCOMPARE(error.Message(), refusal);
        // Only the seeded rows remain, and the first entry has no number either, although some
        // numbers were still free in two of the cases with seeded or new keys.
        QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), stored.size());
        QVERIFY(entries.front().DH.isEmpty());
    }
}

void TestStoreVoucher::refusesAnotherType() {
    LedgerFixture ledger;
    QList<TSZItem> entries = Unnumbered(2, kIncome, kMarch15);
    // The first entry keeps a valid type, so the zero count below shows that it was not stored on
    // its own before the second was refused.
    entries[1].SZType = QStringLiteral("其他");
    QVERIFY_THROWS_EXCEPTION(purso::EEntryRefused, NumberAndPost(entries));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 0);
}

QTEST_MAIN(TestStoreVoucher)
#include "test_store_voucher.moc"
