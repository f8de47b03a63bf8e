// The charts' figures against the database's own sums over a generated
// ledger: period buckets, item shares, the daily balance, the grains, and a
// reading that leaves the listing on the shared query alone.
#include "common/roundfloat.h"
#include "platform/widgets/stringgrid.h"
#include "store/chart_buckets.h"
#include "store/dm.h"
#include "store/entry_search.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "tests/fixtures/generated_ledger.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>

namespace {

// The days the generated ledger is filled for. The balance cases rely on no entry falling after
// kLast: once a range reaches that day, its last balance must equal GetYE().
const QDate kFirst(2009, 11, 20);
const QDate kLast(2024, 2, 10);
// The balance after the last generated entry. Earlier days' balances are worked back from it, so
// it is the fixed end of every balance check.
constexpr double kBalance = 123456.78;

// Gives a day in the form InDate is stored in, such as 2020-02-01. In that form text order is
// calendar order, which lets the conditions below compare dates as strings.
QString Ymd(TDateTime day) {
    return FormatYMD(day);
}

// What SumCX would show for the rows matching the condition.
struct SqlSums {
    double Income;
    double Expense;
};

} // namespace

// Each case takes a listing, has ReadChartFigures turn it into ChartFigures, and checks what is
// derived from those figures against sums that SQL works out over Base_SZ on its own. The
// generated ledger is filled once and then only queried, so the cases can run in any order. The
// one case that needs special rows opens a second ledger, and cleanup points DM back at the shared
// one.
class TestStoreCharts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void periodsMatchTheDatabase_data();
    void periodsMatchTheDatabase();
    void grainFollowsTheRangeLength_data();
    void grainFollowsTheRangeLength();
    void itemSharesMatchTheDatabase();
    void dailyBalanceEndsAtTheBalanceLessLaterEntries_data();
    void dailyBalanceEndsAtTheBalanceLessLaterEntries();
    void typesOtherThanIncomeCountAsExpense();
    void emptyAndReversedRanges();
    void progressIsToldEachMonthAndCanStop();
    void listingOnTheSharedQueryStaysOpen();

private:
    double Sum(const QString& condition) {
        return ledger_->Scalar(QStringLiteral("select sum(JE) from Base_SZ where ") + condition)
            .toDouble();
    }
    // Rounds after summing, so the residue of adding many doubles does not reach the comparison.
    // The expense side needs "is not": with <> a row whose SZType is NULL would match neither
    // side, while the charts count it as an expense.
    SqlSums Sums(const QString& condition) {
        return {RoundFloat(2, Sum(condition + QStringLiteral(" and SZType='收入'"))),
                RoundFloat(2, Sum(condition + QStringLiteral(" and SZType is not '收入'")))};
    }
    // Both ends are inclusive, as in the listing it is compared with.
    static QString Range(TDateTime from, TDateTime to) {
        return QStringLiteral("InDate>='%1' and InDate<='%2'").arg(Ymd(from), Ymd(to));
    }
    // The temporary listing lives until the full expression ends, so the reference passed to
    // Figures stays valid for the whole reading.
    ChartFigures Read(TDateTime from, TDateTime to) { return Figures(*ListSZ({from, to})); }
    // As the entries window lists the expenses of the days.
    ChartFigures ReadExpenses(TDateTime from, TDateTime to) {
        purso::EntryFilter expenses;
        expenses.AllDates = false;
        expenses.From = from;
        expenses.To = to;
        expenses.Type = kExpense;
        return Figures(*purso::ListFiltered(expenses, {}));
    }
    // No progress callback is passed, so nothing can ask the reading to stop and an empty result
    // is a broken promise. QVERIFY cannot be used here because it returns without a value, so
    // qFatal ends the run.
    static ChartFigures Figures(const Listing& listing) {
        std::optional<ChartFigures> figures = ReadChartFigures(listing);
        if (!figures) qFatal("the reading stopped without being asked to");
        return *figures;
    }

    std::unique_ptr<LedgerFixture> ledger_;
    int entries_ = 0;
};

void TestStoreCharts::initTestCase() {
    ledger_ = std::make_unique<LedgerFixture>();
    entries_ = FillGeneratedLedger(*ledger_, kFirst, kLast, 7);
    // A nearly empty ledger would let many comparisons pass as 0 against 0. A failure in
    // initTestCase keeps QtTest from running the cases at all.
    QVERIFY(entries_ > 7000);
    // Set after the filling, so the balance is exactly kBalance whatever the filling did to it.
    SetYE(kBalance);
}

// Each period's label names the rows it holds, as the database picks them out.
void TestStoreCharts::periodsMatchTheDatabase_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("grain");
    QTest::addColumn<int>("periods");
    QTest::newRow("a month") << QDate(2020, 2, 1) << QDate(2020, 2, 29) << int(ChartGrain::Month)
                             << 1;
    // One year long, but it touches 13 calendar months: March 2019 and March 2020 are both partial
    // and each gets a period of its own.
    QTest::newRow("a year from mid-month")
        << QDate(2019, 3, 15) << QDate(2020, 3, 14) << int(ChartGrain::Month) << 13;
    QTest::newRow("36 months") << QDate(2016, 1, 1) << QDate(2018, 12, 31) << int(ChartGrain::Month)
                               << 36;
    // 2016 to 2018 give 12 quarters, and the five days of January 2019 open a 13th. They also
    // bring the months touched to 37, one more than the month grain takes.
    QTest::newRow("37 months by quarter")
        << QDate(2016, 1, 1) << QDate(2019, 1, 5) << int(ChartGrain::Quarter) << 13;
    QTest::newRow("12 years by quarter")
        << QDate(2011, 1, 1) << QDate(2022, 12, 31) << int(ChartGrain::Quarter) << 48;
    // Periods follow the asked range, not the entries: 2009 to 2024 inclusive is 16 years, though
    // the first entries come only in late November 2009.
    QTest::newRow("the whole ledger by year")
        << QDate(2009, 1, 1) << QDate(2024, 12, 31) << int(ChartGrain::Year) << 16;
}

void TestStoreCharts::periodsMatchTheDatabase() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, grain);
    QFETCH(int, periods);
    const ChartFigures figures = Read(DateToDateTime(from), DateToDateTime(to));
    // The rest of the case reads labels by this grain, so a wrong choice has to stop it here.
    QCOMPARE(int(GrainOf(figures.From, figures.To)), grain);
    const std::vector<PeriodTotals> totals = TotalsByPeriod(figures, ChartGrain(grain));
    QCOMPARE(int(totals.size()), periods);
    const QString range = Range(figures.From, figures.To);
    for (const PeriodTotals& period : totals) {
        QString in;
        // Turns the period's label back into a condition on InDate. For a quarter the label holds
        // the year in its first four characters and the quarter's number from index 6. Integer
        // division maps months to quarters: March gives (3+2)/3=1, April (4+2)/3=2, December
        // (12+2)/3=4.
        if (grain == int(ChartGrain::Month))
            in = QStringLiteral("substr(InDate,1,7)='%1'").arg(period.Label);
        else if (grain == int(ChartGrain::Quarter))
            in = QStringLiteral(
                     "substr(InDate,1,4)='%1' and (cast(substr(InDate,6,2) as integer)+2)/3=%2")
                     .arg(period.Label.left(4), period.Label.mid(6));
        else
            in = QStringLiteral("substr(InDate,1,4)='%1'").arg(period.Label);
        // The range must stay in the condition because the first and last periods may be cut. From
        // 15 March 2019 the label 2019-03 alone would also add the entries of 1 to 14 March.
        const SqlSums sums = Sums(range + QStringLiteral(" and ") + in);
        QCOMPARE(period.Income, sums.Income);
        QCOMPARE(period.Expense, sums.Expense);
    }
    // The periods can each be right while an entry falls between them; the totals and the count
    // over the whole range would show that.
    const SqlSums whole = Sums(range);
    QCOMPARE(TotalIncome(figures), whole.Income);
    QCOMPARE(TotalExpense(figures), whole.Expense);
    QCOMPARE(
        figures.Entries,
        ledger_->Scalar(QStringLiteral("select count(*) from Base_SZ where ") + range).toInt());
}

void TestStoreCharts::grainFollowsTheRangeLength_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("grain");
    QTest::newRow("one day") << QDate(2020, 5, 5) << QDate(2020, 5, 5) << int(ChartGrain::Month);
    // Months are counted by the calendar, not by length: 31 January 2020 to 1 December 2022 is
    // under three years but touches 36 months. The next row adds one day of a 37th and moves to
    // quarters.
    QTest::newRow("36 months touched")
        << QDate(2020, 1, 31) << QDate(2022, 12, 1) << int(ChartGrain::Month);
    QTest::newRow("37 months touched")
        << QDate(2020, 1, 31) << QDate(2023, 1, 1) << int(ChartGrain::Quarter);
    QTest::newRow("12 years") << QDate(2000, 1, 1) << QDate(2011, 12, 31)
                              << int(ChartGrain::Quarter);
    // Twelve full years are 144 months and still go by quarter; a single day in the 145th moves
    // the grain to years.
    QTest::newRow("12 years and a month")
        << QDate(2000, 1, 1) << QDate(2012, 1, 1) << int(ChartGrain::Year);
    // A range that ends before it starts gets the finest grain instead of failing.
    QTest::newRow("reversed") << QDate(2020, 5, 5) << QDate(2001, 5, 5) << int(ChartGrain::Month);
}

void TestStoreCharts::grainFollowsTheRangeLength() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, grain);
    QCOMPARE(int(GrainOf(DateToDateTime(from), DateToDateTime(to))), grain);
}

void TestStoreCharts::itemSharesMatchTheDatabase() {
    const TDateTime from = DateToDateTime(QDate(2015, 1, 1));
    const TDateTime to = DateToDateTime(QDate(2019, 6, 30));
    const ChartFigures figures = Read(from, to);
    const QString range = Range(from, to);
    // Fourteen expense items fold into the largest ten and "其他"; four income items stay.
    const std::vector<ItemTotal> expense = LargestItems(figures.ExpenseItems);
    QCOMPARE(int(figures.ExpenseItems.size()), 14);
    QCOMPARE(int(expense.size()), 11);
    QCOMPARE(expense.back().Item, QStringLiteral("其他"));
    double kept = 0;
    for (int i = 0; i < 10; ++i) {
        const ItemTotal& item = expense[std::size_t(i)];
        QCOMPARE(
            item.Amount,
            RoundFloat(2, Sum(range + QStringLiteral(" and SZType is not '收入' and SZItem='%1'")
                                          .arg(item.Item))));
        // Equal neighbours are allowed; only a rise would break the largest-first order.
        if (i > 0) QVERIFY(item.Amount <= expense[std::size_t(i - 1)].Amount);
        // Adds the amounts from the full list, not from the folded one. The check of the remainder
        // below therefore also needs the full list's first ten to be the ten that were kept.
        kept += figures.ExpenseItems[std::size_t(i)].Amount;
    }
    // Each of the four folded items is at most as large as the tenth, so their sum is at most four
    // times it.
    QVERIFY(expense[9].Amount >= expense.back().Amount / 4); // the rest is four small items
    QCOMPARE(expense.back().Amount,
             RoundFloat(2, Sum(range + QStringLiteral(" and SZType is not '收入'")) - kept));
    // Four items are under the limit of ten, so no "其他" is added.
    const std::vector<ItemTotal> income = LargestItems(figures.IncomeItems);
    QCOMPARE(int(income.size()), 4);
    for (const ItemTotal& item : income)
        QCOMPARE(item.Amount,
                 RoundFloat(
                     2, Sum(range +
                            QStringLiteral(" and SZType='收入' and SZItem='%1'").arg(item.Item))));
}

void TestStoreCharts::dailyBalanceEndsAtTheBalanceLessLaterEntries_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("to the last entry") << QDate(2023, 11, 1) << kLast << false;
    // The days after 10 February hold no entries, yet each must have a point, with the balance
    // unchanged.
    QTest::newRow("past the last entry") << QDate(2024, 1, 1) << QDate(2024, 3, 31) << false;
    // Here the balance depends on some twelve years of entries that the listing itself does not
    // hold.
    QTest::newRow("a month years back") << QDate(2012, 2, 1) << QDate(2012, 2, 29) << false;
    QTest::newRow("one day") << QDate(2018, 8, 8) << QDate(2018, 8, 8) << false;
    QTest::newRow("expenses only, to the last entry") << QDate(2023, 11, 1) << kLast << true;
    QTest::newRow("expenses only, a month years back")
        << QDate(2012, 2, 1) << QDate(2012, 2, 29) << true;
}

// The balance at each day's end is the balance now less every later entry,
// also when the listing holds only some of the entries of its days.
void TestStoreCharts::dailyBalanceEndsAtTheBalanceLessLaterEntries() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, filtered);
    const ChartFigures figures = filtered ? ReadExpenses(DateToDateTime(from), DateToDateTime(to))
                                          : Read(DateToDateTime(from), DateToDateTime(to));
    // Shows that the filter took effect; otherwise the filtered rows would only repeat the plain
    // ones.
    if (filtered) QVERIFY(figures.IncomeItems.empty() && !figures.ExpenseItems.empty());
    const std::vector<BalancePoint> points = DailyBalances(figures);
    // Every day has a point, with or without entries. daysTo() leaves out the first day, hence the
    // 1: 8 August 2018 to itself is 0 + 1.
    QCOMPARE(qint64(points.size()), from.daysTo(to) + 1);
    if (to >= kLast) QCOMPARE(points.back().Balance, GetYE());
    for (const BalancePoint& point : points) {
        // Strictly later, since the day's own entries already belong to the balance at its end.
        const QString later = QStringLiteral("InDate>'%1'").arg(Ymd(point.Day));
        // Counts later entries of both types even when the listing was filtered. With later
        // incomes of 100 and expenses of 30 the net is 70, and the balance 123456.78 - 70 =
        // 123386.78.
        const double net = Sum(later + QStringLiteral(" and SZType='收入'")) -
                           Sum(later + QStringLiteral(" and SZType is not '收入'"));
        QCOMPARE(point.Balance, RoundFloat(2, kBalance - net));
    }
    QCOMPARE(points.front().Day, DateToDateTime(from));
    QCOMPARE(points.back().Day, DateToDateTime(to));
}

// As the query page totals its grid: only the exact text "收入" is income.
void TestStoreCharts::typesOtherThanIncomeCountAsExpense() {
    // While it lives this ledger is the one DM serves, so Read below lists its rows and not the
    // generated ones.
    LedgerFixture small;
    small.Exec(QStringLiteral("insert into Base_SZ(DH,InDate,SZType,SZItem,JE) values "
                              "('SR200101001','2020-01-01','收入','工资',100),"
                              "('ZC200101001','2020-01-01','支出','餐饮',30.25),"
                              "('ZC200101002','2020-01-01','','餐饮',1.5),"
                              "('ZC200101003','2020-01-01',NULL,NULL,2),"
                              "('ZC200102001','2020-01-02','收入 ','红包',4)"));
    const ChartFigures figures = Read(Day(2020, 1, 1), Day(2020, 1, 31));
    QCOMPARE(TotalIncome(figures), 100.0);
    // 30.25 + 1.5 + 2 + 4: the expense, the empty type, the NULL type, and the income text with a
    // trailing space.
    QCOMPARE(TotalExpense(figures), 37.75);
    // Days holds only days with entries, two of the 31 asked for.
    QCOMPARE(int(figures.Days.size()), 2);
    QCOMPARE(figures.Entries, 5);
    QCOMPARE(figures.ExpenseItems.front().Item, QStringLiteral("餐饮"));
    // 30.25 + 1.5: one item gathers its rows across the expense type and the empty type.
    QCOMPARE(figures.ExpenseItems.front().Amount, 31.75);
}

// QtTest calls this after every case and every data row, also after a failed one.
void TestStoreCharts::cleanup() {
    DM = ledger_->Module(); // a case's own small ledger has let go of it
}

void TestStoreCharts::emptyAndReversedRanges() {
    const ChartFigures empty = Read(Day(2030, 1, 1), Day(2030, 2, 15));
    QVERIFY(empty.Days.empty() && empty.ExpenseItems.empty());
    // January and February 2030 are listed although nothing was entered in them; a chart of an
    // empty range keeps its axis.
    QCOMPARE(int(TotalsByPeriod(empty, ChartGrain::Month).size()), 2);
    // 31 days of January and 15 of February.
    QCOMPARE(int(DailyBalances(empty).size()), 46);
    QCOMPARE(DailyBalances(empty).back().Balance, kBalance);
    const ChartFigures reversed = Read(Day(2020, 5, 1), Day(2020, 4, 1));
    QVERIFY(reversed.Days.empty());
    QVERIFY(TotalsByPeriod(reversed, ChartGrain::Month).empty());
    QVERIFY(DailyBalances(reversed).empty());
}

void TestStoreCharts::progressIsToldEachMonthAndCanStop() {
    QList<QPair<int, int>> told;
    const auto all =
        ReadChartFigures(*ListSZ({Day(2019, 11, 15), Day(2020, 3, 2)}), [&](int done, int total) {
            told.append({done, total});
            return true;
        });
    QVERIFY(all);
    // Told once per calendar month touched, partial ones included: November to March is 5. The
    // count starts at 1 and ends at the total.
    QCOMPARE(told, (QList<QPair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    int calls = 0;
    // The callback agrees on its first call (1 < 2) and refuses on its second. The reading must
    // then return nothing and not call a third time, though the range has 24 months.
    QVERIFY(!ReadChartFigures(*ListSZ({Day(2019, 1, 1), Day(2020, 12, 31)}),
                              [&](int, int) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
}

// The figures come of the listing alone: the shared query keeps the page's
// result as it was.
void TestStoreCharts::listingOnTheSharedQueryStaysOpen() {
    TStringGrid grid;
    grid.SetColCount(7);
    grid.SetRowCount(2);
    const std::shared_ptr<const Listing> listing =
        QuerySZ(&grid, Day(2020, 1, 1), Day(2020, 1, 31));
    const int listed = DM->ADOQuery1.RecordCount();
    // With no rows listed, the comparisons after the reading would prove nothing.
    QVERIFY(listed > 0);
    QVERIFY(ReadChartFigures(*listing));
    QVERIFY(DM->ADOQuery1.Active());
    QCOMPARE(DM->ADOQuery1.RecordCount(), listed);
    // An unchanged count is not enough: the rows must still be reachable and be those of January
    // 2020.
    DM->ADOQuery1.First();
    QCOMPARE(DM->ADOQuery1.FieldByName(QStringLiteral("InDate")).AsString().left(7),
             QStringLiteral("2020-01"));
}

// The last case builds a grid, so this needs the application object for widgets, unlike the store
// tests that run without a GUI.
QTEST_MAIN(TestStoreCharts)
#include "test_store_charts.moc"
