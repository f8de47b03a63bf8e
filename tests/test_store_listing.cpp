// The date-range listing: the grid it fills and the result it leaves open.
#include "common/core/errors.h"
#include "platform/widgets/stringgrid.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QtTest>

namespace {

// The query page's grid: seven columns, captions in row 0.
std::unique_ptr<TStringGrid> ListingGrid() {
    // Two rows are the smallest shape a listing takes: the captions, and one data row that stays
    // blank when there is nothing to show.
    auto grid = std::make_unique<TStringGrid>();
    grid->SetColCount(7);
    grid->SetRowCount(2);
    grid->SetCells(1, 0, QStringLiteral("单号"));
    grid->SetCells(6, 0, QStringLiteral("备注"));
    return grid;
}

// The type follows from the number: "ZC080315001" posts an expense, and whatever does not start
// with ZC, an empty number included, posts income. The tests that check totals rely on this.
void Post(const QString& dh, TDateTime date, double amount = 1) {
    SaveSZ(Entry(dh, date, dh.startsWith(u"ZC") ? kExpense : kIncome, amount));
}

// Reads from row 1, past the captions. An empty listing still has one blank data row, so it gives
// a list of one empty text, not an empty list.
QStringList Column(const TStringGrid& grid, int col) {
    QStringList texts;
    for (int row = 1; row < grid.RowCount(); ++row)
        texts << grid.Cells(col, row);
    return texts;
}

// A month around March 2008, with entries on both edges and just outside.
void PostAroundMarch() {
    // The tests below count on these dates: three entries fall in March, one in April, and all
    // five between February and April. The entry of 15 March has a time of day, which must neither
    // push it out of a one-day range nor appear in the date column.
    Post(QStringLiteral("SR080229001"), Day(2008, 2, 29));
    Post(QStringLiteral("SR080301001"), Day(2008, 3, 1));
    Post(QStringLiteral("ZC080315001"), Day(2008, 3, 15, 18, 45));
    Post(QStringLiteral("SR080331001"), Day(2008, 3, 31));
    Post(QStringLiteral("SR080401001"), Day(2008, 4, 1));
}

} // namespace

class TestStoreListing : public QObject {
    Q_OBJECT

private slots:
    void range_data();
    void range();
    void fiveEntriesFillEveryColumn();
    void amountsInTheGeneralFormat();
    void entryWithoutNumberIsOverwritten();
    void secondCallReplacesTheGrid();
    void resultStaysOpenAndWalksAgain();
    void listingOutlivesTheSharedQueryMovingOn();
    void emptyRangeLeavesOneEmptyRow();
    void orderIsDateThenNumber();
    void totalsAreTheSumOfTheAmountsAsWritten_data();
    void totalsAreTheSumOfTheAmountsAsWritten();
    void failedQueryLeavesTheGridReset();
};

// Each row gives the bounds, the exact statement they must produce and the voucher numbers column
// 1 must then show.
void TestStoreListing::range_data() {
    QTest::addColumn<TDateTime>("from");
    QTest::addColumn<TDateTime>("to");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("numbers");
    // The bounds are written as bare dates, so the row with times of day expects the very same
    // text. Only InDate is named in the ordering; the order within one day is checked in
    // orderIsDateThenNumber.
    const QString march = QStringLiteral("select * from Base_SZ where InDate>=#2008-03-01# and "
                                         "InDate<=#2008-03-31# order by InDate");
    const QStringList inMarch{QStringLiteral("SR080301001"), QStringLiteral("ZC080315001"),
                              QStringLiteral("SR080331001")};
    QTest::newRow("both bounds inclusive")
        << Day(2008, 3, 1) << Day(2008, 3, 31) << march << inMarch;
    QTest::newRow("time of day ignored")
        << Day(2008, 3, 1, 12, 0) << Day(2008, 3, 31, 23, 59) << march << inMarch;
    QTest::newRow("one day") << Day(2008, 3, 15) << Day(2008, 3, 15)
                             << QStringLiteral("select * from Base_SZ where InDate>=#2008-03-15# "
                                               "and InDate<=#2008-03-15# order by InDate")
                             << QStringList{QStringLiteral("ZC080315001")};
    // Reversed bounds are neither swapped nor refused. The statement goes out as asked, matches
    // nothing, and the column reads as one blank row.
    QTest::newRow("from after to")
        << Day(2008, 3, 31) << Day(2008, 3, 1)
        << QStringLiteral("select * from Base_SZ where "
                          "InDate>=#2008-03-31# and InDate<=#2008-03-01# order by InDate")
        << QStringList{QString()};
}

void TestStoreListing::range() {
    QFETCH(TDateTime, from);
    QFETCH(TDateTime, to);
    QFETCH(QString, statement);
    QFETCH(QStringList, numbers);
    LedgerFixture ledger;
    PostAroundMarch();
    auto grid = ListingGrid();
    QuerySZ(grid.get(), from, to);
    // Posting has already run its own statements through this shared query, so a count of 1 shows
    // that the listing replaced their text instead of adding to it.
    QCOMPARE(DM->ADOQuery1.SQL.Count(), 1);
    QCOMPARE(DM->ADOQuery1.SQL.Text(), statement);
    QCOMPARE(Column(*grid, 1), numbers);
    QCOMPARE(grid->Row(), 1);
}

void TestStoreListing::fiveEntriesFillEveryColumn() {
    LedgerFixture ledger;
    // Day n is posted on 10 + n March with amount n and remark n, so row n can be checked from its
    // index alone: row 3 must show 2008-03-13 and amount 3. The time 9:30 must not reach the date
    // column.
    for (int day = 1; day <= 5; ++day)
        SaveSZ(Entry(QStringLiteral("SR08031%1001").arg(day), Day(2008, 3, 10 + day, 9, 30),
                     kIncome, day, QStringLiteral("工资"), QStringLiteral("第%1笔").arg(day)));
    // Lies after the last day asked for, so it must not become a sixth data row.
    SaveSZ(Entry(QStringLiteral("ZC080320001"), Day(2008, 3, 20), kExpense, 2));
    auto grid = ListingGrid();
    QuerySZ(grid.get(), Day(2008, 3, 11), Day(2008, 3, 15));
    QCOMPARE(grid->RowCount(), 6);
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Cells(1, 0), QStringLiteral("单号"));
    for (int row = 1; row <= 5; ++row) {
        // Column 0 belongs to no field and stays blank; the entry's fields start at column 1.
        QVERIFY(grid->CellEmpty(0, row));
        QCOMPARE(grid->Cells(1, row), QStringLiteral("SR08031%1001").arg(row));
        QCOMPARE(grid->Cells(2, row), QStringLiteral("2008-03-1%1").arg(row));
        QCOMPARE(grid->Cells(3, row), kIncome);
        QCOMPARE(grid->Cells(4, row), QStringLiteral("工资"));
        QCOMPARE(grid->Cells(5, row), QString::number(row));
        QCOMPARE(grid->Cells(6, row), QStringLiteral("第%1笔").arg(row));
    }
}

void TestStoreListing::amountsInTheGeneralFormat() {
    LedgerFixture ledger;
    const double amounts[] = {12.50, 100, 0.1, 1234567.89, 0};
    // Entries of one day are listed by number, so the numbers 1 to 5 keep the rows in the order of
    // the array.
    for (int i = 0; i < 5; ++i)
        Post(QStringLiteral("SR08031500%1").arg(i + 1), Day(2008, 3, 15), amounts[i]);
    auto grid = ListingGrid();
    QuerySZ(grid.get(), Day(2008, 3, 15), Day(2008, 3, 15));
    // The amounts are shown without padding or grouping: 12.50 loses its last zero, 1234567.89
    // gets no separators, and zero reads "0" rather than blank.
    QCOMPARE(Column(*grid, 5),
             (QStringList{QStringLiteral("12.5"), QStringLiteral("100"), QStringLiteral("0.1"),
                          QStringLiteral("1234567.89"), QStringLiteral("0")}));
}

void TestStoreListing::entryWithoutNumberIsOverwritten() {
    if (LedgerFixture::OnServer())
        QSKIP(
            "the server keeps voucher numbers unique, so two entries without one cannot be stored");
    LedgerFixture ledger;
    Post(QStringLiteral("SR080315001"), Day(2008, 3, 15));
    Post(QString(), Day(2008, 3, 15), 5);
    Post(QStringLiteral("SR080315003"), Day(2008, 3, 15), 7);
    Post(QString(), Day(2008, 3, 16), 9); // the last one stays: nothing comes after it
    auto grid = ListingGrid();
    // The day's entry without a number comes first and is shown over by the next.
    const auto listing = QuerySZ(grid.get(), Day(2008, 3, 15), Day(2008, 3, 16));
    // Four entries are stored and three are shown. The 5 of 15 March sorts first because its
    // number is empty, and SR080315001 then takes over its row; the 9 of 16 March has no follower
    // and keeps its own.
    QCOMPARE(Column(*grid, 1), (QStringList{QStringLiteral("SR080315001"),
                                            QStringLiteral("SR080315003"), QString()}));
    QCOMPARE(Column(*grid, 5),
             (QStringList{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("9")}));
    // The listing counts what the grid shows, and so do its totals.
    QCOMPARE(listing->Count(), 3);
    // 1 + 7 + 9, without the 5 that was shown over. An entry with an empty number is posted as
    // income, so the 9 counts here.
    QCOMPARE(listing->Totals().Income, 17.0);
}

void TestStoreListing::secondCallReplacesTheGrid() {
    LedgerFixture ledger;
    PostAroundMarch();
    auto grid = ListingGrid();
    QuerySZ(grid.get(), Day(2008, 2, 1), Day(2008, 4, 30));
    QCOMPARE(grid->RowCount(), 6);
    // Row 4 does not exist in the two-row grid the next call leaves, so the selection has to go
    // back to the first data row.
    grid->SetRow(4);
    QuerySZ(grid.get(), Day(2008, 4, 1), Day(2008, 4, 30));
    QCOMPARE(Column(*grid, 1), QStringList{QStringLiteral("SR080401001")});
    QCOMPARE(grid->Row(), 1);
}

void TestStoreListing::resultStaysOpenAndWalksAgain() {
    LedgerFixture ledger;
    PostAroundMarch();
    auto grid = ListingGrid();
    QuerySZ(grid.get(), Day(2008, 3, 1), Day(2008, 3, 31));
    TADOQuery& query = DM->ADOQuery1;
    QVERIFY(query.Active());
    // Filling the grid reads the result to its end and leaves it there, so whoever walks it again
    // must call First() before the loop.
    QVERIFY(query.Eof());
    QStringList walked;
    for (query.First(); !query.Eof(); query.Next())
        walked << query.FieldByName(QStringLiteral("dh")).AsString();
    // One entry per day in this range, so ordering by date alone already fixes the sequence and
    // the two lists can be compared directly.
    QCOMPARE(walked, Column(*grid, 1));
}

// The grid shows the listing's own rows; the shared query's next statements
// and a write must leave them as they were listed.
void TestStoreListing::listingOutlivesTheSharedQueryMovingOn() {
    LedgerFixture ledger;
    PostAroundMarch();
    auto grid = ListingGrid();
    // The returned listing is not kept here, so the grid's cells must stay readable without the
    // caller holding on to it.
    QuerySZ(grid.get(), Day(2008, 3, 1), Day(2008, 3, 31));
    const QStringList numbers = Column(*grid, 1);
    const QStringList remarks = Column(*grid, 6);
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 1)), QStringLiteral("SR080301002"));
    // This entry falls inside the listed range. It would show up as a fourth row if the grid went
    // back to the database.
    Post(QStringLiteral("SR080302001"), Day(2008, 3, 2));
    // Both are closed before the cells are read again, so no cell can come from the open result or
    // the connection.
    DM->ADOQuery1.Close();
    DM->ADOConnection1.Close();
    QCOMPARE(Column(*grid, 1), numbers);
    QCOMPARE(Column(*grid, 5),
             (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    QCOMPARE(Column(*grid, 6), remarks);
    QCOMPARE(grid->Cells(2, 2), QStringLiteral("2008-03-15"));
}

void TestStoreListing::emptyRangeLeavesOneEmptyRow() {
    LedgerFixture ledger;
    PostAroundMarch();
    auto grid = ListingGrid();
    // Starts from a grid that is too long and has old text in row 1, so that both the row count
    // and the cell contents have to be reset.
    grid->SetRowCount(30);
    grid->SetCells(3, 1, QStringLiteral("stale"));
    QuerySZ(grid.get(), Day(2009, 1, 1), Day(2009, 1, 31));
    QCOMPARE(grid->RowCount(), 2);
    for (int col = 0; col < 7; ++col)
        QVERIFY(grid->CellEmpty(col, 1));
    QCOMPARE(grid->Row(), 1);
    // No match still leaves an open result with no rows, which is different from a closed query.
    QVERIFY(DM->ADOQuery1.Active());
    QVERIFY(DM->ADOQuery1.IsEmpty());
}

// Stored out of order, the entries come by date and, within a day, by
// number, on the file and on the server alike; the listing keeps the range it
// was asked for.
void TestStoreListing::orderIsDateThenNumber() {
    LedgerFixture ledger;
    const QStringList stored{QStringLiteral("ZC080315002"), QStringLiteral("SR080320001"),
                             QStringLiteral("SR080315002"), QStringLiteral("ZC080301001"),
                             QStringLiteral("SR080315001"), QStringLiteral("ZC080315001"),
                             QStringLiteral("SR080301001")};
    for (const QString& dh : stored)
        Post(dh, Day(2008, 3, dh.mid(6, 2).toInt()));
    DeleteSZ(QStringLiteral("SR080320001")); // a gap the server may fill with the next row
    Post(QStringLiteral("SR080302001"), Day(2008, 3, 2));
    auto grid = ListingGrid();
    const auto listing = QuerySZ(grid.get(), Day(2008, 3, 1), Day(2008, 3, 31));
    // On 15 March the numbers compare as text, so both SR entries precede the ZC ones, whichever
    // was stored first.
    const QStringList expected{QStringLiteral("SR080301001"), QStringLiteral("ZC080301001"),
                               QStringLiteral("SR080302001"), QStringLiteral("SR080315001"),
                               QStringLiteral("SR080315002"), QStringLiteral("ZC080315001"),
                               QStringLiteral("ZC080315002")};
    QCOMPARE(Column(*grid, 1), expected);
    QStringList listed;
    for (int i = 0; i < listing->Count(); ++i)
        listed << QString::fromUtf8(listing->At(i).DH.data(), qsizetype(listing->At(i).DH.size()));
    QCOMPARE(listed, expected);
    QCOMPARE(listing->Query().From, Day(2008, 3, 1));
    QCOMPARE(listing->Query().To, Day(2008, 3, 31));
}

void TestStoreListing::totalsAreTheSumOfTheAmountsAsWritten_data() {
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<double>("total");
    // One after another in binary, 0.335 + 0.01 is 0.34500000000000003.
    QTest::newRow("half a cent") << QList<double>{0.335, 0.01} << 0.345;
    // 15.44 + 74.831 is 90.271, and 40.434 more makes 130.705. The next row adds the same amounts
    // in reverse, because the order of the entries must not change the total.
    QTest::newRow("three with thirds") << QList<double>{15.44, 74.831, 40.434} << 130.705;
    QTest::newRow("the same backwards") << QList<double>{40.434, 74.831, 15.44} << 130.705;
    QTest::newRow("tenths") << QList<double>{0.1, 0.2} << 0.3;
    // 3.00000000000000000001 has 21 significant digits, more than a double can hold, so the
    // smallest amount leaves no trace in the total.
    QTest::newRow("beyond the exact sum") << QList<double>{1e-20, 1, 2} << 3.0;
}

void TestStoreListing::totalsAreTheSumOfTheAmountsAsWritten() {
    QFETCH(QList<double>, amounts);
    QFETCH(double, total);
    LedgerFixture ledger;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        // Starting at 10 keeps the running part at two digits, as in SR080315010. Each amount is
        // posted once as income and once as expense, so both totals must reach the same positive
        // figure.
        Post(QStringLiteral("SR0803150%1").arg(i + 10), Day(2008, 3, 15), amounts[i]);
        Post(QStringLiteral("ZC0803150%1").arg(i + 10), Day(2008, 3, 15), amounts[i]);
    }
    auto grid = ListingGrid();
    const ListedTotals totals = QuerySZ(grid.get(), Day(2008, 3, 15), Day(2008, 3, 15))->Totals();
    QCOMPARE(totals.Income, total);
    QCOMPARE(totals.Expense, total);
}

void TestStoreListing::failedQueryLeavesTheGridReset() {
    LedgerFixture ledger;
    PostAroundMarch();
    auto grid = ListingGrid();
    QuerySZ(grid.get(), Day(2008, 1, 1), Day(2008, 12, 31));
    // The first call has filled five data rows. With the table gone the next call must throw, and
    // those rows must not stay on show as if they answered it.
    ledger.Exec(QStringLiteral("drop table Base_SZ"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             QuerySZ(grid.get(), Day(2008, 1, 1), Day(2008, 12, 31)));
    QCOMPARE(grid->RowCount(), 2);
    QVERIFY(grid->CellEmpty(1, 1));
    QCOMPARE(grid->Cells(1, 0), QStringLiteral("单号"));
}

QTEST_MAIN(TestStoreListing)
#include "test_store_listing.moc"
