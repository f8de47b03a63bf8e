// Budgets per expense item and month, on either engine: a month's override
// in place of the standing amount, what an item spent added up as the query
// page adds, the month's lines, the copy of last month's overrides, and the
// catalogue's renames and deletions carried to the budgets.
#include "app/connect.h"
#include "common/core/errors.h"
#include "store/budgets.h"
#include "store/item_changes.h"
#include "store/ledger.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>

using namespace purso;

namespace {

const QString kFood = QStringLiteral("餐饮");
const QString kRent = QStringLiteral("居住");
const QString kTravel = QStringLiteral("交通");
const QString kNovember = QStringLiteral("2026-11");
const QString kOctober = QStringLiteral("2026-10");

// A ledger whose catalogue holds three expense items and one income item.
struct BudgetLedger {
    BudgetLedger() : ledger(DeliveredCatalogue::Empty) {
        for (const QString& item : {kFood, kRent, kTravel})
            AddSZItem(item, kExpense);
        AddSZItem(QStringLiteral("工资"), kIncome);
    }
    void Spend(const QString& dh, TDateTime day, double amount, const QString& item = kFood,
               const QString& type = kExpense) {
        SaveSZ(Entry(dh, day, type, amount, item));
    }
    LedgerFixture ledger;
};

std::optional<double> AmountOf(const QString& item, const QString& month) {
    const std::optional<Budget> budget = BudgetOf(item, month);
    return budget ? std::optional<double>(budget->Amount) : std::nullopt;
}

QStringList Lines(const MonthBudgets& budgets) {
    QStringList lines;
    for (const BudgetLine& line : budgets.Items)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(line.Item,
                          line.Amount ? QString::number(*line.Amount) : QStringLiteral("-"),
                          QString::number(line.Spent), QString::number(line.Left()));
    return lines;
}

} // namespace

class TestStoreBudgets : public QObject {
    Q_OBJECT

private slots:
    void overrideCountsInPlaceOfTheStandingAmount();
    void spentIsTheMonthsExpenseAddedAsDecimals();
    void monthLinesListEveryItemAndTheTotal();
    void lastMonthsOverridesAreCopied();
    void renamedItemKeepsItsBudgetsAndDeletedLosesThem();
    void refusedAmounts_data();
    void refusedAmounts();
    void ledgerOfVersionThreeKeepsItsRows();
};

void TestStoreBudgets::overrideCountsInPlaceOfTheStandingAmount() {
    BudgetLedger books;
    QVERIFY(!BudgetOf(kFood, kNovember));
    SetBudget(kFood, kStandingMonth, 800);
    SetBudget(kFood, kNovember, 500);
    const std::optional<Budget> november = BudgetOf(kFood, kNovember);
    QVERIFY(november && november->Override);
    QCOMPARE(november->Amount, 500.0);
    const std::optional<Budget> october = BudgetOf(kFood, kOctober);
    QVERIFY(october && !october->Override);
    QCOMPARE(october->Amount, 800.0);
    // Names compare without regard to letter case, as the catalogue's do.
    SetBudget(QStringLiteral("Books"), kStandingMonth, 30);
    SetBudget(QStringLiteral("BOOKS"), kStandingMonth, 40);
    QCOMPARE(AmountOf(QStringLiteral("books"), kNovember), 40.0);
    // Setting again replaces; clearing the override brings the standing amount back.
    SetBudget(kFood, kNovember, 650.5);
    QCOMPARE(AmountOf(kFood, kNovember), 650.5);
    ClearBudget(kFood, kNovember);
    QCOMPARE(AmountOf(kFood, kNovember), 800.0);
    ClearBudget(kFood, kStandingMonth);
    QVERIFY(!BudgetOf(kFood, kNovember));
    // The total's budget stands beside the items' and is none of theirs.
    SetBudget(kTotalBudget, kStandingMonth, 3000);
    QCOMPARE(AmountOf(kTotalBudget, kNovember), 3000.0);
    QVERIFY(!BudgetOf(kRent, kNovember));
}

// Ten entries of 0.1 sum to 1 as the page shows it, where a double sum does
// not; the month's first and last days count, the days around them and an
// income entry of the same name do not.
void TestStoreBudgets::spentIsTheMonthsExpenseAddedAsDecimals() {
    BudgetLedger books;
    for (int i = 1; i <= 10; ++i)
        books.Spend(QStringLiteral("ZC2611%1001").arg(i, 2, 10, QLatin1Char('0')), Day(2026, 11, i),
                    0.1);
    books.Spend(QStringLiteral("ZC261130001"), Day(2026, 11, 30, 23, 59), 2.25);
    books.Spend(QStringLiteral("ZC261031001"), Day(2026, 10, 31), 100);
    books.Spend(QStringLiteral("ZC261201001"), Day(2026, 12, 1), 100);
    books.Spend(QStringLiteral("SR261115001"), Day(2026, 11, 15), 70, kFood, kIncome);
    books.Spend(QStringLiteral("ZC261115001"), Day(2026, 11, 15), 1000, kRent);
    QCOMPARE(SpentIn(kFood, kNovember), 3.25);
    QCOMPARE(SpentIn(kFood, kOctober), 100.0);
    QCOMPARE(SpentIn(kRent, kOctober), 0.0);
    QCOMPARE(SpentIn(kTotalBudget, kNovember), 1003.25);
    // What the expense page reads: nothing spent is told without a budget.
    QVERIFY(!ReadItemMonth(kFood, kNovember).Budgeted);
    SetBudget(kFood, kStandingMonth, 3);
    const ItemMonth read = ReadItemMonth(kFood, kNovember);
    QCOMPARE(read.Budgeted->Amount, 3.0);
    QCOMPARE(read.Spent, 3.25);
    QVERIFY_THROWS_EXCEPTION(EConvertError, SpentIn(kFood, QStringLiteral("2026-13")));
}

void TestStoreBudgets::monthLinesListEveryItemAndTheTotal() {
    BudgetLedger books;
    SetBudget(kFood, kStandingMonth, 800);
    SetBudget(kFood, kNovember, 10);
    SetBudget(kRent, kStandingMonth, 1500);
    SetBudget(kTotalBudget, kStandingMonth, 2000);
    SetBudget(kTotalBudget, kOctober, 99); // another month's override counts for none here
    books.Spend(QStringLiteral("ZC261102001"), Day(2026, 11, 2), 12.5);
    books.Spend(QStringLiteral("ZC261103001"), Day(2026, 11, 3), 1200, kRent);
    // An item no longer in the catalogue still spent in the month.
    books.Spend(QStringLiteral("ZC261104001"), Day(2026, 11, 4), 7, QStringLiteral("旧项目"));
    const MonthBudgets budgets = ReadMonthBudgets(kNovember);
    QCOMPARE(Lines(budgets),
             (QStringList{QStringLiteral("餐饮 10 12.5 -2.5"), QStringLiteral("居住 1500 1200 300"),
                          QStringLiteral("交通 - 0 0"), QStringLiteral("旧项目 - 7 0")}));
    const BudgetLine& food = budgets.Items[0];
    QVERIFY(food.Override);
    QCOMPARE(food.Standing, 800.0);
    QCOMPARE(*food.Share(), 1.25);
    QVERIFY(!budgets.Items[2].Share());
    QCOMPARE(budgets.Total.Amount, 2000.0);
    QCOMPARE(budgets.Total.Spent, 1219.5);
    QCOMPARE(budgets.Total.Left(), 780.5);
    QVERIFY(!budgets.Total.Override);
}

void TestStoreBudgets::lastMonthsOverridesAreCopied() {
    BudgetLedger books;
    SetBudget(kFood, kStandingMonth, 800);
    SetBudget(kFood, kOctober, 600);
    SetBudget(kTotalBudget, kOctober, 2500);
    SetBudget(kFood, kNovember, 1);    // replaced by October's
    SetBudget(kRent, kNovember, 1400); // October has none: kept
    QCOMPARE(CopyPreviousMonthBudgets(kNovember), 2);
    QCOMPARE(AmountOf(kFood, kNovember), 600.0);
    QCOMPARE(AmountOf(kTotalBudget, kNovember), 2500.0);
    QCOMPARE(AmountOf(kRent, kNovember), 1400.0);
    QCOMPARE(AmountOf(kFood, kOctober), 600.0);
    QCOMPARE(AmountOf(kFood, kStandingMonth), 800.0);
    // January's previous month is December of the year before.
    SetBudget(kTravel, QStringLiteral("2026-12"), 50);
    QCOMPARE(CopyPreviousMonthBudgets(QStringLiteral("2027-01")), 1);
    QCOMPARE(AmountOf(kTravel, QStringLiteral("2027-01")), 50.0);
    QCOMPARE(CopyPreviousMonthBudgets(QStringLiteral("2026-09")), 0);
    QCOMPARE(AllBudgets().size(), 8);
}

void TestStoreBudgets::renamedItemKeepsItsBudgetsAndDeletedLosesThem() {
    BudgetLedger books;
    SetBudget(kFood, kStandingMonth, 800);
    SetBudget(kFood, kNovember, 500);
    SetBudget(kRent, kStandingMonth, 1500);
    QCOMPARE(ItemBudgetsText(kFood), QStringLiteral("预算 2 条"));
    QCOMPARE(ItemBudgetsText(kTravel), QString());
    // Left behind under the new name by an item deleted outside the program.
    SetBudget(QStringLiteral("伙食"), kOctober, 1);
    RenameItemWithDependents(kFood, kExpense, QStringLiteral("伙食"), kExpense);
    QVERIFY(!BudgetOf(kFood, kNovember));
    QCOMPARE(AmountOf(QStringLiteral("伙食"), kNovember), 500.0);
    QCOMPARE(AmountOf(QStringLiteral("伙食"), kOctober), 800.0);
    // A change of letter case alone keeps the rows.
    RenameItemWithDependents(kRent, kExpense, kRent, kExpense);
    QCOMPARE(AmountOf(kRent, kNovember), 1500.0);
    QCOMPARE(ItemDependents(QStringLiteral("伙食"), kExpense),
             QStringList{QStringLiteral("预算 2 条")});
    DeleteItemWithDependents(QStringLiteral("伙食"), kExpense);
    QCOMPARE(ItemBudgetsText(QStringLiteral("伙食")), QString());
    QCOMPARE(AllBudgets().size(), 1);
    // An income item has no budgets: they go when an expense item becomes one.
    RenameItemWithDependents(kRent, kExpense, kRent, kIncome);
    QCOMPARE(AllBudgets().size(), 0);
}

void TestStoreBudgets::refusedAmounts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << QStringLiteral(" ") << QStringLiteral("请输入预算金额!");
    QTest::newRow("negative") << QStringLiteral("-1") << QStringLiteral("预算金额不能小于 0!");
    QTest::newRow("too large") << QStringLiteral("1000000000000")
                               << QStringLiteral("金额超出范围!");
    QTest::newRow("no number") << QStringLiteral("八百")
                               << QStringLiteral("'八百' is not a valid floating point value");
}

void TestStoreBudgets::refusedAmounts() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        ReadBudgetAmount(text);
        QFAIL("accepted");
    } catch (const Exception& refusal) {
        QCOMPARE(refusal.Message(), message);
    }
    QCOMPARE(ReadBudgetAmount(QStringLiteral(" 800.5 ")), 800.5);
    QCOMPARE(ReadBudgetAmount(QStringLiteral("0")), 0.0);
}

// A ledger of version 3 is brought to 4 with its entries and rules, and its
// new table takes budgets at once.
void TestStoreBudgets::ledgerOfVersionThreeKeepsItsRows() {
    if (LedgerFixture::OnServer()) QSKIP("the file's own migration");
    LedgerFixture ledger(false);
    ledger.Exec(SchemaAsOfSql(3) +
                QStringLiteral("INSERT INTO Base_SZ VALUES('ZC261101001','A','2026-11-01','支出',"
                               "'餐饮',12.5,'早饭');"
                               "INSERT INTO Base_Rule(Origin,Field,MatchKind,Pattern,SZType,"
                               "SZItem,Ord,Enabled) VALUES('family','counterparty','contains',"
                               "'食堂','支出','餐饮',1,'1');"));
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select count(*) from sqlite_master where name in "
                                        "('Base_Budget','Base_SZ_ItemDate')"))
                 .toLongLong(),
             0);
    OpenConnection(ledger.ProgramDir());
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA user_version")).toLongLong(),
             qlonglong(kLedgerUserVersion));
    QCOMPARE(ledger.Scalar(QStringLiteral("select DH||JE||Remark from Base_SZ")).toString(),
             QStringLiteral("ZC26110100112.5早饭"));
    QCOMPARE(ledger.Scalar(QStringLiteral("select Pattern from Base_Rule")).toString(),
             QStringLiteral("食堂"));
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select count(*) from sqlite_master where name in "
                                        "('Base_Budget','Base_SZ_ItemDate')"))
                 .toLongLong(),
             2);
    SetBudget(kFood, kStandingMonth, 20);
    QCOMPARE(SpentIn(kFood, kNovember), 12.5);
    QCOMPARE(AmountOf(kFood, kNovember), 20.0);
}

QTEST_GUILESS_MAIN(TestStoreBudgets)
#include "test_store_budgets.moc"
