// Correcting a stored entry: what changes, its voucher number, the balance,
// and the edits that store nothing.
#include "common/core/errors.h"
#include "store/entry_edit.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>

namespace {

using purso::EditSZ;
using purso::EntryChange;

// The entry numbered dh as "date type item amount remark", empty when none.
QString Stored(LedgerFixture& ledger, const QString& dh) {
    // Used by both queries below, so the texts and the amount come from the same row.
    const QString where = QStringLiteral(" from Base_SZ where DH='%1'").arg(dh);
    const QString texts =
        ledger
            .Scalar(QStringLiteral("select cast(InDate as text) || ' ' || SZType || ' ' || "
                                   "SZItem || ' ' || Remark") +
                    where)
            .toString();
    // No such row, or a NULL in one of the columns, since joining with || makes the whole text
    // NULL.
    if (texts.isEmpty()) return {};
    // The amount is read by itself and formatted by QString::number, so 20 shows as 20 and 25.5 as
    // 25.5, whatever text SQL would make of it.
    const double amount = ledger.Scalar(QStringLiteral("select JE") + where).toDouble();
    // Finds the space before the remark, where the amount goes in. The date fills indexes 0 to 9
    // and its space is at 10, so the search from 11 finds the space after the type, at 13, and the
    // next one after a two-character item, at 16. This needs types and items without spaces. An
    // empty remark leaves the text ending in a space, as the expected texts do.
    const qsizetype remarkAt = texts.indexOf(u' ', texts.indexOf(u' ', 11) + 1);
    return texts.left(remarkAt) + u' ' + QString::number(amount) + texts.mid(remarkAt);
}

// Scalar gives one value at a time, so the numbers are read one per query; the order by DH keeps
// the offsets steady between queries.
QStringList Numbers(LedgerFixture& ledger) {
    QStringList numbers;
    const qlonglong count =
        ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong();
    for (qlonglong i = 0; i < count; ++i)
        numbers << ledger
                       .Scalar(
                           QStringLiteral("select DH from Base_SZ order by DH limit 1 offset %1")
                               .arg(i))
                       .toString();
    return numbers;
}

// An edit that would change nothing. Cases start from it and alter only the parts they test. The
// values go in by position, so their order has to follow the members of EntryChange.
EntryChange ChangeOf(const TSZItem& entry) {
    return {entry.SZType, entry.InDate, entry.SZItem, entry.JE, entry.Remark};
}

// Balance 500 and, on 15 March 2008, incomes 001 to 003 of 100, 20 and 3.
struct ThreeIncomes {
    LedgerFixture ledger;
    ThreeIncomes() {
        // The three saves raise the balance from 500 to 623.
        SetYE(500);
        SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
        SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 20));
        SaveSZ(Entry(QStringLiteral("SR080315003"), Day(2008, 3, 15), kIncome, 3));
    }
    // Entry 002 as it is saved above, kept so that cases need not read it back. It must be changed
    // together with that save. Being a member, it is set before the constructor's body runs,
    // although it is declared after it.
    const TSZItem second = Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 20);
};

} // namespace

// Each case opens a fresh ledger, passes EditSZ a full EntryChange for one number, and then looks
// at the stored row, the list of numbers and the balance. An edit keeps its number as long as day
// and type stay; otherwise the entry takes the next number of its new day and type. Refused edits
// are checked by comparing dumps of the whole ledger before and after.
class TestStoreEdit : public QObject {
    Q_OBJECT

private slots:
    void amountItemAndRemarkKeepTheNumber();
    void eachPartAloneIsStored_data();
    void eachPartAloneIsStored();
    void newDayTakesItsNextNumber();
    void typeChangeMovesTheBalanceTwice();
    void balanceStaysTheDecimalSum();
    void refusedEditStoresNothing_data();
    void refusedEditStoresNothing();
    void entryDeletedMeanwhileIsTold();
    void usedUpDayRefusesTheMove();
};

void TestStoreEdit::amountItemAndRemarkKeepTheNumber() {
    ThreeIncomes books;
    EntryChange change = ChangeOf(books.second);
    change.Amount = 25.5;
    change.Item = QStringLiteral("奖金");
    change.Remark = QStringLiteral("改过\r\n两行");
    const purso::EditResult result = EditSZ(QStringLiteral("SR080315002"), change);
    QCOMPARE(result.DH, QStringLiteral("SR080315002"));
    QVERIFY(!result.Renumbered);
    QCOMPARE(Stored(books.ledger, result.DH),
             QStringLiteral("2008-03-15 收入 奖金 25.5 改过\r\n两行"));
    // The old 20 is taken out and 25.5 put in: 628.5.
    QCOMPARE(GetYE(), 500 + 100 + 25.5 + 3);
    QCOMPARE(Numbers(books.ledger),
             (QStringList{QStringLiteral("SR080315001"), QStringLiteral("SR080315002"),
                          QStringLiteral("SR080315003")}));
}

void TestStoreEdit::eachPartAloneIsStored_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("stored");
    // The item Entry fills in when none is given, so rows that pass it leave the item as it was.
    const QString item = QStringLiteral("工资");
    QTest::newRow("amount") << 25.5 << item << QString()
                            << QStringLiteral("2008-03-15 收入 工资 25.5 ");
    QTest::newRow("item") << 20.0 << QStringLiteral("奖金") << QString()
                          << QStringLiteral("2008-03-15 收入 奖金 20 ");
    QTest::newRow("remark") << 20.0 << item << QStringLiteral("补发")
                            << QStringLiteral("2008-03-15 收入 工资 20 补发");
}

// A change of one part stores that part, and the balance moves by the amount's change.
void TestStoreEdit::eachPartAloneIsStored() {
    QFETCH(double, amount);
    QFETCH(QString, item);
    QFETCH(QString, remark);
    QFETCH(QString, stored);
    ThreeIncomes books;
    EntryChange change = ChangeOf(books.second);
    change.Amount = amount;
    change.Item = item;
    change.Remark = remark;
    QVERIFY(!EditSZ(QStringLiteral("SR080315002"), change).Renumbered);
    QCOMPARE(Stored(books.ledger, QStringLiteral("SR080315002")), stored);
    // The neighbour with the same day, type and item must not be caught by the update.
    QCOMPARE(Stored(books.ledger, QStringLiteral("SR080315003")),
             QStringLiteral("2008-03-15 收入 工资 3 "));
    QCOMPARE(GetYE(), 500 + 100 + amount + 3);
}

void TestStoreEdit::newDayTakesItsNextNumber() {
    ThreeIncomes books;
    // Number 001 of the new day is taken, so the moved entry has to become 002.
    SaveSZ(Entry(QStringLiteral("SR080316001"), Day(2008, 3, 16), kIncome, 1));
    EntryChange change = ChangeOf(books.second);
    // The time of day must not be stored: the row below shows the bare date.
    change.Date = Day(2008, 3, 16, 14, 30);
    const purso::EditResult result = EditSZ(QStringLiteral("SR080315002"), change);
    QCOMPARE(result.DH, QStringLiteral("SR080316002"));
    QVERIFY(result.Renumbered);
    QCOMPARE(Stored(books.ledger, result.DH), QStringLiteral("2008-03-16 收入 工资 20 "));
    // The old day keeps its other numbers, gap and all.
    QCOMPARE(Numbers(books.ledger),
             (QStringList{QStringLiteral("SR080315001"), QStringLiteral("SR080315003"),
                          QStringLiteral("SR080316001"), QStringLiteral("SR080316002")}));
    // The next number follows the day's highest, 003; the gap left at 002 is not filled.
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 15)), QStringLiteral("SR080315004"));
    // 623 plus the 1 of 16 March. A move to another day leaves the balance as it was.
    QCOMPARE(GetYE(), 624.0);
}

void TestStoreEdit::typeChangeMovesTheBalanceTwice() {
    ThreeIncomes books;
    EntryChange change = ChangeOf(books.second);
    change.Type = kExpense;
    change.Amount = 7.25;
    const purso::EditResult result = EditSZ(QStringLiteral("SR080315002"), change);
    // Incomes and expenses are numbered apart, so the day's first expense is 001 although incomes
    // exist.
    QCOMPARE(result.DH, QStringLiteral("ZC080315001"));
    QVERIFY(result.Renumbered);
    // 500 + 100 + 3, the income of 20 undone, the expense of 7.25 made.
    QCOMPARE(GetYE(), 595.75);
    QCOMPARE(Stored(books.ledger, QStringLiteral("SR080315002")), QString());
    QCOMPARE(Stored(books.ledger, result.DH), QStringLiteral("2008-03-15 支出 工资 7.25 "));
    // And back: the expense undone, an income made under the day's next number.
    change.Type = kIncome;
    // Its old number 002 is free again but lies below the highest, 003, so it comes back as 004.
    QCOMPARE(EditSZ(result.DH, change).DH, QStringLiteral("SR080315004"));
    // 595.75 + 7.25 undoes the expense, and the income of 7.25 makes it 610.25.
    QCOMPARE(GetYE(), 610.25);
}

void TestStoreEdit::balanceStaysTheDecimalSum() {
    LedgerFixture ledger;
    SetYE(0.1);
    // Brings the balance to -0.1 before the edits begin.
    SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 0.2));
    // 0.1 - 0.2 + 0.2 - 0.3 in doubles is -0.19999999999999998.
    EntryChange change{kExpense, Day(2008, 3, 15), QStringLiteral("伙食"), 0.3, {}};
    EditSZ(QStringLiteral("ZC080315001"), change);
    QCOMPARE(GetYE(), -0.2);
    change.Type = kIncome;
    change.Amount = 0.7;
    EditSZ(QStringLiteral("ZC080315001"), change);
    // From -0.2, undoing the expense of 0.3 and adding the income of 0.7 gives 0.8.
    QCOMPARE(GetYE(), 0.8);
}

void TestStoreEdit::refusedEditStoresNothing_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    QTest::newRow("no item") << kIncome << 5.0 << QString()
                             << QStringLiteral("请输入或选择收入项目!");
    QTest::newRow("expense without item")
        << kExpense << 5.0 << QString() << QStringLiteral("请输入或选择支出项目!");
    // The item is valid here, so only the amount can cause the refusal.
    QTest::newRow("amount too large")
        << kIncome << 1e12 << QStringLiteral("工资") << QStringLiteral("金额超出范围!");
    QTest::newRow("control in item") << kIncome << 5.0 << QStringLiteral("工\x01资")
                                     << QStringLiteral("收支项目名称不能含有控制字符!");
    // The message repeats the type it was given, so the text is checked with it filled in.
    QTest::newRow("another type") << QStringLiteral("转账") << 5.0 << QStringLiteral("工资")
                                  << QStringLiteral("收支类型只能是“收入”或“支出”，不能是“转账”");
}

void TestStoreEdit::refusedEditStoresNothing() {
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(QString, item);
    QFETCH(QString, message);
    ThreeIncomes books;
    const QStringList before = DumpLedger(DM->ADOConnection1);
    try {
        // The day is changed as well, so an edit stored only in part would show in the dump as a
        // new date or number.
        EditSZ(QStringLiteral("SR080315002"), {type, Day(2008, 3, 16), item, amount, {}});
        // Reached only if nothing was thrown.
        QFAIL("the edit was stored");
    } catch (const Exception& refusal) {
        QCOMPARE(refusal.Message(), message);
    }
    QCOMPARE(DumpLedger(DM->ADOConnection1), before);
}

void TestStoreEdit::entryDeletedMeanwhileIsTold() {
    ThreeIncomes books;
    // Another machine (a connection of its own) deleted the entry.
    books.ledger.Exec(QStringLiteral("delete from Base_SZ where DH='SR080315002'"));
    // Taken after the outside deletion, so the dump holds only what the edit itself might change.
    const QStringList before = DumpLedger(DM->ADOConnection1);
    EntryChange change = ChangeOf(books.second);
    // With a new day the edit would need a new number; the gone entry must not reappear under one.
    change.Date = Day(2008, 3, 17);
    // The exact type matters, since callers can tell a vanished entry from other refusals by it.
    // The second call below repeats the edit to read the message.
    QVERIFY_THROWS_EXCEPTION(purso::EEntryGone, EditSZ(QStringLiteral("SR080315002"), change));
    try {
        EditSZ(QStringLiteral("SR080315002"), change);
    } catch (const purso::EEntryGone& gone) {
        QCOMPARE(gone.Message(), QStringLiteral("该记录已被删除，无法修改。"));
    }
    QCOMPARE(DumpLedger(DM->ADOConnection1), before);
}

void TestStoreEdit::usedUpDayRefusesTheMove() {
    ThreeIncomes books;
    // Numbers have three digits and go on from the highest, so 999 leaves none for the day, though
    // 001 to 998 are unused.
    SaveSZ(Entry(QStringLiteral("SR080316999"), Day(2008, 3, 16), kIncome, 1));
    const QStringList before = DumpLedger(DM->ADOConnection1);
    EntryChange change = ChangeOf(books.second);
    change.Date = Day(2008, 3, 16);
    try {
        EditSZ(QStringLiteral("SR080315002"), change);
        QFAIL("the entry moved onto a day without numbers");
    } catch (const EDatabaseError& refusal) {
        // The message names the day, the type, how many numbers are left (0) and how many the edit
        // needs (1).
        QCOMPARE(refusal.Message(),
                 QStringLiteral(
                     "2008-03-16 的收入单号不够：当天还能编 0 个，要修改 1 条，没有修改任何记录"));
    }
    // The entry also keeps its place on the old day: it is not removed there before a new number
    // is certain.
    QCOMPARE(DumpLedger(DM->ADOConnection1), before);
}

QTEST_GUILESS_MAIN(TestStoreEdit)
#include "test_store_edit.moc"
