// Voucher numbers: the next sequence of a prefix and day.
#include "common/core/errors.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>

namespace {

void StoreNumber(LedgerFixture& ledger, const QString& dh) {
    ledger.Exec(QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                               "values('%1','A','2008-03-15','收入','工资',1,'')")
                    .arg(dh));
}

const TDateTime kMarch15 = Day(2008, 3, 15);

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
};

void TestStoreVoucher::workedExamples_data() {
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
    const QString next = NewDH(QStringLiteral("SR"), kMarch15);
    QCOMPARE(next, expected);
    QCOMPARE(next.isEmpty(), expected.isEmpty());
}

void TestStoreVoucher::eachPrefixAndDayHasItsOwnSequence() {
    LedgerFixture ledger;
    for (int i = 1; i <= 7; ++i)
        StoreNumber(ledger, QStringLiteral("SR08031500%1").arg(i));
    QCOMPARE(NewDH(QStringLiteral("ZC"), kMarch15), QStringLiteral("ZC080315001"));
    QCOMPARE(NewDH(QStringLiteral("SR"), kMarch15), QStringLiteral("SR080315008"));
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 16)), QStringLiteral("SR080316001"));
}

void TestStoreVoucher::onlyTheHighestDeletedNumberIsReused_data() {
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the highest") << QStringLiteral("SR080315003") << QStringLiteral("SR080315003");
    QTest::newRow("a gap") << QStringLiteral("SR080315002") << QStringLiteral("SR080315004");
}

void TestStoreVoucher::onlyTheHighestDeletedNumberIsReused() {
    QFETCH(QString, deleted);
    QFETCH(QString, expected);
    LedgerFixture ledger;
    for (const char* dh : {"SR080315001", "SR080315002", "SR080315003"})
        StoreNumber(ledger, QString::fromLatin1(dh));
    DeleteSZ(deleted);
    QCOMPARE(NewDH(QStringLiteral("SR"), kMarch15), expected);
}

void TestStoreVoucher::timeOfDayIsIgnored() {
    LedgerFixture ledger;
    StoreNumber(ledger, QStringLiteral("SR080315041"));
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 15, 0, 0)), QStringLiteral("SR080315042"));
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 15, 23, 59)), QStringLiteral("SR080315042"));
}

void TestStoreVoucher::nonNumericSequenceRaisesAndWritesNothing() {
    LedgerFixture ledger;
    StoreNumber(ledger, QStringLiteral("SR08031500x"));
    try {
        NewDH(QStringLiteral("SR"), kMarch15);
        QFAIL("a non-numeric sequence must raise");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(), QStringLiteral("'00x' is not a valid integer value"));
    }
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 1);
}

void TestStoreVoucher::statementAndResultLeftOpen() {
    LedgerFixture ledger;
    StoreNumber(ledger, QStringLiteral("SR080315001"));
    StoreNumber(ledger, QStringLiteral("SR080315002"));
    NewDH(QStringLiteral("SR"), kMarch15);
    TADOQuery& query = DM->ADOQuery1;
    QCOMPARE(query.SQL.Text(),
             QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc"));
    QCOMPARE(query.Parameters.Count(), 1);
    QCOMPARE(query.Parameters[0].Name, QStringLiteral("dh"));
    QCOMPARE(query.Parameters[0].Value, QVariant(QStringLiteral("SR080315")));
    QVERIFY(query.Active());
    QCOMPARE(query.RecordCount(), 2);
}

QTEST_MAIN(TestStoreVoucher)
#include "test_store_voucher.moc"
