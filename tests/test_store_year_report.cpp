// The year report's figures against the database's own sums: every item's
// months over a generated ledger, the months' totals and shares, the balance
// at each month's end; entries on a month's first and last days and on
// either side of the year's ends; amounts whose sum as doubles misses the
// decimal; and a year without entries.
#include "common/roundfloat.h"
#include "store/ledger.h"
#include "store/year_report.h"
#include "tests/fixtures/generated_ledger.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>

using purso::kMonthsInYear;
using purso::YearFigures;
using purso::YearItems;

namespace {

// Set over the balance the entries left behind, so the report has to start from the stored balance
// and cannot get by with the sum of the entries.
constexpr double kBalance = 98765.43;

// Both ends are included. The last day is found by going to the first of the next month and back
// one day, so month lengths and leap years need no table: February 2020 gives 2020-02-01 to
// 2020-02-29.
QString MonthRange(int year, int month) {
    const QDate first(year, month, 1);
    return QStringLiteral("InDate>='%1' and InDate<='%2'")
        .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate));
}

// Item names read from the report go back into SQL text here, so a quote inside a name is doubled
// to keep the literal whole. The copy is there because replace changes its string in place.
QString Quoted(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Stores an entry of the day with the next voucher number of its type.
void Store(const QDate& day, const QString& type, const QString& amount,
           const QString& item = QStringLiteral("工资")) {
    // Entries must be stored one after another: NewDH looks at the numbers already saved, so each
    // entry has to be in the ledger before the next is numbered.
    const TDateTime date = DateToDateTime(day);
    SaveSZ(Entry(NewDH(type == kIncome ? QStringLiteral("SR") : QStringLiteral("ZC"), date), date,
                 type, amount.toDouble(), item));
}

// The pointer refers into the given items and holds only as long as they do; it is null when no
// item has the name.
const purso::YearItem* Find(const YearItems& items, const QString& name) {
    for (const purso::YearItem& item : items.Items)
        if (item.Item == name) return &item;
    return nullptr;
}

} // namespace

class TestStoreYearReport : public QObject {
    Q_OBJECT

private slots:
    void figuresAreTheDatabaseSums_data();
    void figuresAreTheDatabaseSums();
    void monthBoundaries();
    void sumsAreTheDecimalsTheAmountsShow();
    void yearWithoutEntries();

private:
    // The condition follows "where" directly and so must not be empty; "1=1" stands for all rows.
    // A sum over no rows is null in SQL and becomes 0 as a double, which is the figure an empty
    // month must show.
    double Sum(const QString& condition) {
        return RoundFloat(
            2, ledger_->Scalar(QStringLiteral("select sum(JE) from Base_SZ where ") + condition)
                   .toDouble());
    }
    // Begins with " and", so it can only follow another condition. Expense is whatever is not
    // income, so the two cases together cover the rows of the ledger without overlap.
    static QString TypeIs(bool income) {
        return income ? QStringLiteral(" and SZType='收入'")
                      : QStringLiteral(" and SZType<>'收入'");
    }
    void CompareType(const YearItems& items, int year, bool income);
    // Holds the generated ledger across the data rows of figuresAreTheDatabaseSums; the other
    // tests make a local one.
    std::unique_ptr<LedgerFixture> ledger_;
};

void TestStoreYearReport::figuresAreTheDatabaseSums_data() {
    QTest::addColumn<int>("year");
    QTest::newRow("a whole year") << 2022;
    // The three years place the ledger differently: 2022 has entries before and after it, 2020 has
    // empty months before the first entry, and 2023 has empty months after the last one.
    QTest::newRow("a leap year, the ledger beginning in November") << 2020;
    QTest::newRow("the last year, ending in March") << 2023;
}

// Each cell to the cent is the database's sum of its entries; the totals and
// the month ends are the database's too.
void TestStoreYearReport::figuresAreTheDatabaseSums() {
    QFETCH(int, year);
    // Whichever data row runs first builds the ledger, so a row can also be run alone. SetYE comes
    // after the filling, since saved entries move the balance and would change a value set
    // earlier.
    if (!ledger_) {
        ledger_ = std::make_unique<LedgerFixture>();
        QVERIFY(FillGeneratedLedger(*ledger_, QDate(2020, 11, 20), QDate(2023, 3, 10), 11) > 1000);
        SetYE(kBalance);
    }
    const YearFigures figures = purso::ReadYearFigures(year);
    QCOMPARE(figures.Year, year);
    QCOMPARE(figures.Balance, kBalance);
    CompareType(figures.Income, year, true);
    CompareType(figures.Expense, year, false);
    // A month's end is checked backwards from the present balance: the net of the entries dated
    // after that day is taken off again. Month indexes start at 0, while QDate counts from 1.
    for (int m = 0; m < kMonthsInYear; ++m) {
        const QDate monthEnd = QDate(year, m + 1, 1).addMonths(1).addDays(-1);
        const double later =
            Sum(QStringLiteral("InDate>'%1'").arg(monthEnd.toString(Qt::ISODate)) + TypeIs(true)) -
            Sum(QStringLiteral("InDate>'%1'").arg(monthEnd.toString(Qt::ISODate)) + TypeIs(false));
        QCOMPARE(RoundFloat(2, figures.MonthEnd[m]), RoundFloat(2, kBalance - later));
        // Net is compared with the report's own monthly columns, which CompareType has already
        // held against the database.
        QCOMPARE(RoundFloat(2, figures.Net[m]),
                 RoundFloat(2, figures.Income.Months[m] - figures.Expense.Months[m]));
    }
    const double before = Sum(QStringLiteral("InDate<'%1-01-01'").arg(year) + TypeIs(true)) -
                          Sum(QStringLiteral("InDate<'%1-01-01'").arg(year) + TypeIs(false));
    // The ledger began at 0: what came before the year is the opening balance
    // once the balance row is set apart from the entries.
    const double entries =
        Sum(QStringLiteral("1=1") + TypeIs(true)) - Sum(QStringLiteral("1=1") + TypeIs(false));
    // kBalance less the net of all entries is the part no entry accounts for; adding the net from
    // before the year gives its opening. With the figures of monthBoundaries: 1173 - 173 + 1 =
    // 1001.
    QCOMPARE(RoundFloat(2, figures.OpeningBalance), RoundFloat(2, kBalance - entries + before));
}

// Checks one side of the report, income or expense, against sums over the same rows. The number of
// items is compared first, so an item left out of the report is noticed even though the loop
// visits only those present.
void TestStoreYearReport::CompareType(const YearItems& items, int year, bool income) {
    const QString inYear = QStringLiteral("InDate>='%1-01-01' and InDate<='%1-12-31'").arg(year);
    QCOMPARE(qlonglong(items.Items.size()),
             ledger_
                 ->Scalar(QStringLiteral("select count(distinct SZItem) from Base_SZ where ") +
                          inYear + TypeIs(income))
                 .toLongLong());
    double shares = 0;
    for (std::size_t i = 0; i < items.Items.size(); ++i) {
        const purso::YearItem& item = items.Items[i];
        const QString ofItem = TypeIs(income) + QStringLiteral(" and SZItem=") + Quoted(item.Item);
        for (int m = 0; m < kMonthsInYear; ++m)
            QCOMPARE(RoundFloat(2, item.Months[m]), Sum(MonthRange(year, m + 1) + ofItem));
        QCOMPARE(RoundFloat(2, item.Total), Sum(inYear + ofItem));
        // Items run from the largest total down, and equal totals are allowed in either order.
        if (i > 0) QVERIFY(item.Total <= items.Items[i - 1].Total);
        shares += item.Share;
    }
    // Shares are fractions of the total and add up to 1 only within rounding. A side without items
    // has no shares to add, so it is skipped.
    if (!items.Items.empty()) QVERIFY(qAbs(shares - 1) < 1e-9);
    for (int m = 0; m < kMonthsInYear; ++m)
        QCOMPARE(RoundFloat(2, items.Months[m]), Sum(MonthRange(year, m + 1) + TypeIs(income)));
    QCOMPARE(RoundFloat(2, items.Total), Sum(inYear + TypeIs(income)));
}

// An entry counts in the month of its day, first and last days included, and
// the days either side of the year count only in the balances.
void TestStoreYearReport::monthBoundaries() {
    LedgerFixture ledger;
    // Must come before the entries, because each one stored moves the balance from here.
    SetYE(1000);
    Store(QDate(2023, 12, 31), kIncome, QStringLiteral("1"));
    Store(QDate(2024, 1, 1), kIncome, QStringLiteral("10"));
    Store(QDate(2024, 1, 31), kIncome, QStringLiteral("20"));
    Store(QDate(2024, 2, 1), kExpense, QStringLiteral("4"), QStringLiteral("餐饮"));
    // 2024 is a leap year, so this is February's last day and must not slip into March.
    Store(QDate(2024, 2, 29), kExpense, QStringLiteral("8"), QStringLiteral("餐饮"));
    Store(QDate(2024, 3, 31), kIncome, QStringLiteral("30"));
    Store(QDate(2024, 4, 1), kIncome, QStringLiteral("40"));
    Store(QDate(2024, 12, 31), kExpense, QStringLiteral("16"), QStringLiteral("餐饮"));
    // Outside the year on the far side: it shows up in LaterNet and in the present balance, but in
    // no month.
    Store(QDate(2025, 1, 1), kIncome, QStringLiteral("100"));
    // Set first, then moved by each entry: 1000 + 201 - 28.
    QCOMPARE(GetYE(), 1173.0);

    const YearFigures figures = purso::ReadYearFigures(2024);
    QCOMPARE(figures.Income.Items.size(), std::size_t(1));
    QCOMPARE(figures.Expense.Items.size(), std::size_t(1));
    // January is 10 + 20, and the entries of March 31 and April 1 fall into separate months. For
    // food, February is 4 + 8.
    const purso::MonthFigures salary{30, 0, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0};
    const purso::MonthFigures food{0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
    QCOMPARE(Find(figures.Income, QStringLiteral("工资"))->Months, salary);
    QCOMPARE(Find(figures.Expense, QStringLiteral("餐饮"))->Months, food);
    QCOMPARE(figures.Income.Total, 100.0);
    QCOMPARE(figures.Expense.Total, 28.0);
    QCOMPARE(figures.YearNet, 72.0);
    QCOMPARE(figures.LaterNet, 100.0);
    QCOMPARE(figures.OpeningBalance, 1001.0); // 1173 - 100 - 72
    // Each end is the one before plus the month's net, from the opening 1001: + 30 = 1031, - 12 =
    // 1019, + 30 = 1049, + 40 = 1089, level until December takes 16 and leaves 1073. The 100 of
    // 2025 then leads to the present 1173.
    const purso::MonthFigures ends{1031, 1019, 1049, 1089, 1089, 1089,
                                   1089, 1089, 1089, 1089, 1089, 1073};
    QCOMPARE(figures.MonthEnd, ends);
    QCOMPARE(Find(figures.Income, QStringLiteral("工资"))->Share, 1.0);
}

// Added up as doubles, 0.1 and 0.2 are 0.30000000000000004, and 15.44, 74.831
// and 40.434 fall short of 130.705; the report's figures are the decimals.
void TestStoreYearReport::sumsAreTheDecimalsTheAmountsShow() {
    // No balance is set, so it starts at 0 and is made up of the entries alone.
    LedgerFixture ledger;
    Store(QDate(2022, 5, 2), kIncome, QStringLiteral("0.1"));
    Store(QDate(2022, 5, 3), kIncome, QStringLiteral("0.2"));
    for (const char* amount : {"15.44", "74.831", "40.434"})
        Store(QDate(2022, 6, 9), kExpense, QString::fromLatin1(amount), QStringLiteral("餐饮"));
    // Three times 0.333 is 0.999: amounts with three decimals must keep the third, so the figures
    // here are compared without rounding to cents.
    Store(QDate(2022, 7, 1), kExpense, QStringLiteral("0.333"), QStringLiteral("交通"));
    Store(QDate(2022, 7, 2), kExpense, QStringLiteral("0.333"), QStringLiteral("交通"));
    Store(QDate(2022, 7, 3), kExpense, QStringLiteral("0.333"), QStringLiteral("交通"));
    Store(QDate(2023, 1, 5), kExpense, QStringLiteral("0.1"), QStringLiteral("交通"));
    Store(QDate(2023, 1, 6), kExpense, QStringLiteral("0.2"), QStringLiteral("交通"));

    const YearFigures figures = purso::ReadYearFigures(2022);
    QCOMPARE(figures.Income.Months[4], 0.3);
    QCOMPARE(Find(figures.Expense, QStringLiteral("餐饮"))->Months[5], 130.705);
    QCOMPARE(Find(figures.Expense, QStringLiteral("交通"))->Months[6], 0.999);
    QCOMPARE(figures.Expense.Total, 131.704);
    QCOMPARE(figures.LaterNet, -0.3);
    QCOMPARE(figures.Net[5], -130.705);
    // 0.3 income less 131.704 expense in 2022, and 0.3 more expense in 2023.
    QCOMPARE(figures.Balance, -131.704);
    // The later -0.3 is taken back out: -131.704 + 0.3.
    QCOMPARE(figures.MonthEnd[11], -131.404);
    // QCOMPARE lets doubles differ in proportion to their size, which next to 0 is nothing, so any
    // residue left by the sums would fail here.
    QCOMPARE(figures.OpeningBalance, 0.0);
    // The largest first.
    QCOMPARE(figures.Expense.Items.front().Item, QStringLiteral("餐饮"));
}

void TestStoreYearReport::yearWithoutEntries() {
    LedgerFixture ledger;
    SetYE(250.5);
    // Dated after the year asked for. It brings the balance to 200.25, and the report has to add
    // the 50.25 back to arrive at 250.5 for every month of 2021.
    Store(QDate(2024, 3, 3), kExpense, QStringLiteral("50.25"), QStringLiteral("餐饮"));
    const YearFigures figures = purso::ReadYearFigures(2021);
    QVERIFY(figures.Income.Items.empty());
    QVERIFY(figures.Expense.Items.empty());
    QCOMPARE(figures.Income.Total, 0.0);
    QCOMPARE(figures.Expense.Months, purso::MonthFigures{});
    QCOMPARE(figures.LaterNet, -50.25);
    for (const double end : figures.MonthEnd)
        QCOMPARE(end, 250.5);
    QCOMPARE(figures.OpeningBalance, 250.5);
}

QTEST_MAIN(TestStoreYearReport)
#include "test_store_year_report.moc"
