// Posting an entry with its balance move, and deleting entries.
#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>
#include <limits>

namespace {

qlonglong EntryCount(LedgerFixture& ledger) {
    return ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong();
}

// Makes the database itself refuse one kind of statement on a table, so that a posting fails
// midway. The trigger is named after the table alone, so a table can have only one at a time,
// whatever the event.
void FailUpdatesOf(LedgerFixture& ledger, const QString& table, const QString& event) {
    if (LedgerFixture::OnServer()) {
        // PostgreSQL triggers call a function, so one is created first. The message is a literal
        // and keeps the table's spelling, which gives the same "Base_ZT refused" as the other
        // branch.
        ledger.Exec(QStringLiteral("create function refuse_%1() returns trigger language plpgsql "
                                   "as $$ begin raise exception '%1 refused'; end $$")
                        .arg(table));
        ledger.Exec(QStringLiteral("create trigger refuse_%1 before %2 on %1 "
                                   "for each row execute function refuse_%1()")
                        .arg(table, event));
        return;
    }
    // In SQLite, abort undoes only the failing statement. An insert made earlier in the same
    // transaction disappears only if the code that posts rolls it back.
    ledger.Exec(QStringLiteral("create trigger refuse_%1 before %2 on %1 "
                               "begin select raise(abort, '%1 refused'); end")
                    .arg(table, event));
}

// PostgreSQL wants the table named when a trigger is dropped, SQLite only the trigger. On the
// server the refuse function remains, so FailUpdatesOf cannot be called again for the same table
// in that ledger.
void AllowUpdatesOf(LedgerFixture& ledger, const QString& table) {
    const QString drop = LedgerFixture::OnServer() ? QStringLiteral("drop trigger refuse_%1 on %1")
                                                   : QStringLiteral("drop trigger refuse_%1");
    ledger.Exec(drop.arg(table));
}

} // namespace

class TestStorePosting : public QObject {
    Q_OBJECT

private slots:
    void balanceMovesByTypeAndAmount();
    void zeroAndNegativeAmounts();
    void everyFieldStoredAsGiven();
    void emptyTextsStoredAsEmptyText();
    void failedBalanceUpdateLeavesNoEntry();
    void failedInsertLeavesBalance();
    void deleteRemovesTheNumberOnly();
    void onlyIncomeAndExpenseArePosted_data();
    void onlyIncomeAndExpenseArePosted();
    void balanceIsTheDecimalSumOfTheEntries();
    void refusesBalanceBeyondFiniteNumbers_data();
    void refusesBalanceBeyondFiniteNumbers();
};

void TestStorePosting::balanceMovesByTypeAndAmount() {
    LedgerFixture ledger;
    SetYE(500);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    // 500 + 100 is 600; the expense then takes off 30.5 and leaves 569.5. Amounts are given as
    // positive numbers and the type decides the direction.
    QCOMPARE(GetYE(), 600.0);
    SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 30.5));
    QCOMPARE(GetYE(), 569.5);
    QCOMPARE(EntryCount(ledger), 2);
}

void TestStorePosting::zeroAndNegativeAmounts() {
    LedgerFixture ledger;
    SetYE(10);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 0));
    QCOMPARE(GetYE(), 10.0);
    // Read while this is the only entry: a zero amount is stored as a row of its own even though
    // the balance does not move.
    QCOMPARE(ledger.Scalar(QStringLiteral("select JE from Base_SZ")).toDouble(), 0.0);
    // The sign is not examined: a negative expense raises the balance.
    SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, -4.25));
    // 10 - (-4.25) is 14.25.
    QCOMPARE(GetYE(), 14.25);
}

void TestStorePosting::everyFieldStoredAsGiven() {
    LedgerFixture ledger;
    TSZItem entry = Entry(QStringLiteral("ZC080315007"), Day(2008, 3, 15, 15, 30), kExpense, 12.5,
                          QStringLiteral("餐饮"), QStringLiteral("午饭\n两人"));
    SaveSZ(entry);
    entry = TSZItem(); // the store keeps nothing of the caller's record
    // Joining the columns into one text checks them in a single comparison. The entry was made at
    // 15:30 and its date is stored without the time.
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select DH||'|'||ZTName||'|'||InDate||'|'||SZType||'|'||"
                                        "SZItem||'|'||JE||'|'||Remark from Base_SZ"))
                 .toString(),
             QStringLiteral("ZC080315007|A|2008-03-15|支出|餐饮|12.5|午饭\n两人"));
    // The joined text would look the same if the amount had been stored as text, so its storage
    // type is checked separately.
    QCOMPARE(ledger.Scalar(QStringLiteral("select typeof(JE) from Base_SZ")).toString(),
             QStringLiteral("real"));
}

void TestStorePosting::emptyTextsStoredAsEmptyText() {
    LedgerFixture ledger;
    TSZItem entry;
    entry.InDate = Day(2008, 3, 15);
    // The type cannot be left out like the other texts, because an entry that is neither income
    // nor expense is refused.
    entry.SZType = kIncome;
    SaveSZ(entry); // every other text default-constructed
    for (const char* column : {"DH", "ZTName", "SZItem", "Remark"}) {
        const QString name = QString::fromLatin1(column);
        // A default-constructed QString is null and could be bound as NULL. This check tells the
        // two apart; the length below would not, since length(NULL) is NULL and reads as 0.
        QCOMPARE(
            ledger.Scalar(QStringLiteral("select typeof(%1) from Base_SZ").arg(name)).toString(),
            QStringLiteral("text"));
        QCOMPARE(
            ledger.Scalar(QStringLiteral("select length(%1) from Base_SZ").arg(name)).toLongLong(),
            0);
    }
}

void TestStorePosting::failedBalanceUpdateLeavesNoEntry() {
    LedgerFixture ledger;
    SetYE(500);
    // The entry is inserted before the balance is updated, so refusing the update strikes when the
    // new row is already written and has to be taken back.
    FailUpdatesOf(ledger, QStringLiteral("Base_ZT"), QStringLiteral("update"));
    // Caught by hand rather than with the macro, so that the message can show that the trigger's
    // refusal, and no other database error, reached the caller.
    try {
        SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
        QFAIL("the balance failure must reach the caller");
    } catch (const EDatabaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("Base_ZT refused")),
                 qPrintable(error.Message()));
    }
    QCOMPARE(EntryCount(ledger), 0);
    QCOMPARE(GetYE(), 500.0);
    // The ledger is usable again once the cause is gone.
    AllowUpdatesOf(ledger, QStringLiteral("Base_ZT"));
    // The same number is posted again, which also needs the first attempt to have left no row
    // where voucher numbers are unique.
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    QCOMPARE(GetYE(), 600.0);
}

void TestStorePosting::failedInsertLeavesBalance() {
    LedgerFixture ledger;
    SetYE(500);
    FailUpdatesOf(ledger, QStringLiteral("Base_SZ"), QStringLiteral("insert"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, SaveSZ(Entry(QStringLiteral("SR080315001"),
                                                          Day(2008, 3, 15), kIncome, 100)));
    // The insert was the statement that failed; the balance statement never ran.
    TADOQuery& query = DM->ADOQuery1;
    // A completed posting leaves the balance update in this query, so finding the insert's two
    // lines here shows how far SaveSZ came.
    QCOMPARE(query.SQL.Count(), 2);
    QCOMPARE(query.SQL[0],
             QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "));
    QCOMPARE(query.SQL[1],
             QStringLiteral("values(:DH,:ZTName,:InDate,:SZType,:SZItem,:JE,:Remark)"));
    QCOMPARE(EntryCount(ledger), 0);
    QCOMPARE(GetYE(), 500.0);
}

void TestStorePosting::deleteRemovesTheNumberOnly() {
    LedgerFixture ledger;
    SetYE(500);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 7));
    DeleteSZ(QStringLiteral("SR080315001"));
    QCOMPARE(DM->ADOQuery1.SQL.Text(), QStringLiteral("delete from Base_SZ where dh=:dh"));
    QCOMPARE(DM->ADOQuery1.Parameters[0].Name, QStringLiteral("dh"));
    // group_concat lists the numbers that remain, so the result shows both that the first is gone
    // and that the second was spared.
    QCOMPARE(ledger.Scalar(QStringLiteral("select group_concat(DH) from Base_SZ")).toString(),
             QStringLiteral("SR080315002"));
    // 500 + 100 + 7. Deleting an entry does not move the balance back.
    QCOMPARE(GetYE(), 607.0);                // the deleted 100 stays counted
    DeleteSZ(QStringLiteral("SR999999999")); // no such number: no error, no change
    QCOMPARE(EntryCount(ledger), 1);
}

// An entry is income or expense: of any other type it would move the balance
// one way and the totals of the query page the other.
void TestStorePosting::onlyIncomeAndExpenseArePosted_data() {
    QTest::addColumn<QString>("type");
    // Each run starts at 100 and posts 10, so an accepted entry ends at 90 or 110 and 0 is free to
    // mean a refusal. A new row must not have an accepted balance of 0.
    QTest::addColumn<double>("balance"); // 0 when refused
    QTest::newRow("expense") << kExpense << 90.0;
    QTest::newRow("income") << kIncome << 110.0;
    QTest::newRow("other") << QStringLiteral("其他") << 0.0;
    // The type is compared as it stands, without trimming.
    QTest::newRow("expense with a blank") << QStringLiteral("支出 ") << 0.0;
    QTest::newRow("empty type") << QString() << 0.0;
}

void TestStorePosting::onlyIncomeAndExpenseArePosted() {
    QFETCH(QString, type);
    QFETCH(double, balance);
    LedgerFixture ledger;
    SetYE(100);
    // The number starts with ZC in the income row too: the balance follows the type field, not the
    // prefix of the number.
    const TSZItem entry = Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), type, 10);
    if (balance == 0) {
        try {
            SaveSZ(entry);
            QFAIL("an entry of another type was posted");
        } catch (const purso::EEntryRefused& refusal) {
            // The message quotes the refused type unchanged, including a trailing blank or nothing
            // at all.
            QCOMPARE(refusal.Message(),
                     QStringLiteral("收支类型只能是“收入”或“支出”，不能是“%1”").arg(type));
        }
        QCOMPARE(EntryCount(ledger), 0);
        QCOMPARE(GetYE(), 100.0);
        return;
    }
    SaveSZ(entry);
    // The balance update is the last statement a posting runs, and the shared query is left closed
    // after it.
    QCOMPARE(DM->ADOQuery1.SQL.Text(), QStringLiteral("update Base_ZT set JE=:JE"));
    QVERIFY(!DM->ADOQuery1.Active());
    QCOMPARE(GetYE(), balance);
}

// Ten thousand entries in whole cents, income and expense mixed: a balance
// moved by double sums read "-6.00000000000011 元" where the entries add up
// to -6; it reads as their decimal sum, as stored and as shown.
void TestStorePosting::balanceIsTheDecimalSumOfTheEntries() {
    LedgerFixture ledger;
    const QList<TSZItem> entries = CentEntries(10000);
    for (const TSZItem& entry : entries)
        SaveSZ(entry);
    // The cents are added as integers and divided once, so the expected value picks up no rounding
    // on the way. It counts the entries alone, which needs a ledger that starts at balance 0.
    const QString expected = FloatToStr(double(SignedCents(entries)) / 100);
    // Compared as text on purpose: QCOMPARE allows doubles a relative difference of about 1e-12,
    // and -6.00000000000011 would pass for -6.
    QCOMPARE(FloatToStr(GetYE()), expected);
    QCOMPARE(FloatToStr(ledger.Scalar(QStringLiteral("select JE from Base_ZT")).toDouble()),
             expected);
}

// The second of two entries of 1e308 would take the balance to infinity.
void TestStorePosting::refusesBalanceBeyondFiniteNumbers_data() {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<bool>("secondRefused");
    // The largest double is about 1.797e308, so 2e308 has no finite value, while the 1.7e308 of
    // the row "up to nearly the largest" still fits.
    QTest::newRow("1e308 income twice") << kIncome << 1e308 << 1e308 << true;
    QTest::newRow("1e308 expense twice") << kExpense << 1e308 << 1e308 << true;
    QTest::newRow("negative expense raises past the largest")
        << kExpense << -1e308 << -1e308 << true;
    QTest::newRow("up to nearly the largest") << kIncome << 1e308 << 7e307 << false;
    QTest::newRow("back from the largest") << kIncome << 1e308 << -1e308 << false;
    // Here the balance is only 1 and the amount itself is not finite, so it has to be refused
    // whatever the balance is.
    QTest::newRow("infinite amount") << kIncome << 1.0 << kInfinity << true;
    QTest::newRow("infinite expense") << kExpense << 1.0 << kInfinity << true;
    QTest::newRow("amount not a number")
        << kIncome << 1.0 << std::numeric_limits<double>::quiet_NaN() << true;
}

void TestStorePosting::refusesBalanceBeyondFiniteNumbers() {
    QFETCH(QString, type);
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(bool, secondRefused);
    LedgerFixture ledger;
    // An expense lowers the balance, so the expected figures are mirrored: -1e308 posted as an
    // expense gives +1e308.
    const double sign = type == kExpense ? -1 : 1;
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), type, first));
    QCOMPARE(GetYE(), sign * first);
    // One body serves both outcomes. Each branch first checks that it was the expected one, then
    // that row count and balance agree: two rows and the sum, or one row and the first amount.
    try {
        SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), type, second));
        QVERIFY2(!secondRefused, "a balance beyond any finite number was stored");
        QCOMPARE(EntryCount(ledger), 2);
        QCOMPARE(GetYE(), sign * (first + second));
    } catch (const ERangeError& error) {
        QVERIFY2(secondRefused, qPrintable(error.Message()));
        QCOMPARE(error.Message(), QStringLiteral("金额超出范围!"));
        QCOMPARE(EntryCount(ledger), 1);
        QCOMPARE(GetYE(), sign * first);
    }
    // The ledger goes on taking entries after a refusal.
    SaveSZ(Entry(QStringLiteral("SR080315003"), Day(2008, 3, 15), type, 0));
    QVERIFY(std::isfinite(GetYE()));
}

QTEST_MAIN(TestStorePosting)
#include "test_store_posting.moc"
