// The item catalogue: the drop-down lists, the item grid and the changes.
#include "common/core/errors.h"
#include "platform/widgets/stringgrid.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QComboBox>
#include <QtTest>

namespace {

// Reads the entries by index and leaves the selection alone, so a test can compare both content
// and order and still check the current index afterwards.
QStringList ListedItems(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// An item grid as the item page lays it out, holding rows from an earlier load.
std::unique_ptr<TStringGrid> UsedItemGrid() {
    auto grid = std::make_unique<TStringGrid>();
    grid->SetColCount(3);
    // One heading row and 19 stale rows, more than any test here loads, so a loader that fails to
    // shrink the grid is noticed.
    grid->SetRowCount(20);
    grid->SetCells(1, 0, QStringLiteral("收支项目"));
    grid->SetCells(2, 0, QStringLiteral("类型"));
    for (int row = 1; row < 20; ++row)
        grid->SetCells(1, row, QStringLiteral("old %1").arg(row));
    return grid;
}

} // namespace

// Runs the catalogue routines against a fresh ledger per test and checks the three places they
// leave a mark: the Base_SZItem rows, the combo box or grid they fill, and the shared
// DM->ADOQuery1. An item is identified by its name and type together. The tests count on the
// fixture's catalogue starting empty, as their expected lists and row counts include only what
// they add themselves.
class TestStoreCatalogue : public QObject {
    Q_OBJECT

private slots:
    void listHoldsOneTypeInEntryOrderWithNothingSelected();
    void listOfATypeWithoutItemsIsEmpty();
    void failedListLoadLeavesTheBoxEmpty();
    void grid_data();
    void grid();
    void gridOverwritesARowWithoutName();
    void existsLooksUpThePair_data();
    void existsLooksUpThePair();
    void renameAndDeleteLeaveEntriesAlone();
    void updateToTheSamePairChangesNothing();
    void namesWithStrayControlsAreRefused_data();
    void namesWithStrayControlsAreRefused();
    void statements_data();
    void statements();
};

void TestStoreCatalogue::listHoldsOneTypeInEntryOrderWithNothingSelected() {
    LedgerFixture ledger;
    // By code point these names would sort in the reverse order, so a list ordered by name instead
    // of by entry fails the comparison.
    for (const char* name : {"工资", "奖金", "利息"})
        AddSZItem(QString::fromUtf8(name), kIncome);
    AddSZItem(QStringLiteral("餐饮"), kExpense);
    QComboBox box;
    box.addItems({QStringLiteral("stale"), QStringLiteral("list")});
    // Both old entries and an old selection are in place, and the load has to drop both.
    box.setCurrentIndex(1);

    LoadSZItemList(&box, kIncome);
    QCOMPARE(ListedItems(box),
             (QStringList{QStringLiteral("工资"), QStringLiteral("奖金"), QStringLiteral("利息")}));
    // Qt selects the first entry by itself when an empty, non-editable box is filled, so the
    // loader has to end by setting the index back to -1.
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.currentText(), QString());
    QVERIFY(DM->ADOQuery1.Active());
}

void TestStoreCatalogue::listOfATypeWithoutItemsIsEmpty() {
    LedgerFixture ledger;
    AddSZItem(QStringLiteral("工资"), kIncome);
    QComboBox box;
    box.addItem(QStringLiteral("stale"));
    // The only item is income, so the query finds nothing; the stale entry must go even though no
    // new one takes its place.
    LoadSZItemList(&box, kExpense);
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.currentText(), QString());
}

void TestStoreCatalogue::failedListLoadLeavesTheBoxEmpty() {
    LedgerFixture ledger;
    // Makes the loader's select fail, while the box still holds an entry from before.
    ledger.Exec(QStringLiteral("drop table Base_SZItem"));
    QComboBox box;
    box.addItem(QStringLiteral("stale"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, LoadSZItemList(&box, kIncome));
    // The caller gets the exception and an empty box, never the old list passing for the current
    // one.
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.currentText(), QString());
}

void TestStoreCatalogue::grid_data() {
    QTest::addColumn<int>("items");
    QTest::newRow("empty catalogue") << 0;
    QTest::newRow("one item") << 1;
    QTest::newRow("four items") << 4;
}

void TestStoreCatalogue::grid() {
    QFETCH(int, items);
    LedgerFixture ledger;
    // Odd numbers become income and even ones expense, so a type written to the wrong row shows
    // up.
    for (int i = 1; i <= items; ++i)
        AddSZItem(QStringLiteral("项目%1").arg(i), i % 2 ? kIncome : kExpense);
    auto grid = UsedItemGrid();

    LoadSZItemGrid(grid.get());
    // The heading plus one row per item, but at least one row below the heading: 0 items give 2
    // rows, 1 gives 2, and 4 give 5.
    QCOMPARE(grid->RowCount(), std::max(2, items + 1));
    // The selection ends on the last item, row 4 of four, and on row 1 when there is none.
    QCOMPARE(grid->Row(), std::max(1, items));
    QCOMPARE(grid->Cells(1, 0), QStringLiteral("收支项目"));
    for (int row = 1; row <= items; ++row) {
        QCOMPARE(grid->Cells(1, row), QStringLiteral("项目%1").arg(row));
        QCOMPARE(grid->Cells(2, row), row % 2 ? kIncome : kExpense);
        QVERIFY(grid->CellEmpty(0, row));
    }
    // The row kept below the heading in an empty catalogue must have lost its "old 1".
    if (items == 0) QVERIFY(grid->CellEmpty(1, 1) && grid->CellEmpty(2, 1));
}

void TestStoreCatalogue::gridOverwritesARowWithoutName() {
    LedgerFixture ledger;
    // Inserted directly, with the nameless row first, so that a named one follows it.
    ledger.Exec(
        QStringLiteral("insert into Base_SZItem(Item,Type) values('','收入'),('利息','收入')"));
    auto grid = UsedItemGrid();
    LoadSZItemGrid(grid.get());
    // Two records leave one row below the heading: the nameless one does not keep row 1, and the
    // next record is written there.
    QCOMPARE(grid->RowCount(), 2);
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("利息"));
    QCOMPARE(grid->Row(), 1);
}

void TestStoreCatalogue::existsLooksUpThePair_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("exists");
    QTest::newRow("both types: income") << QStringLiteral("红包") << kIncome << true;
    QTest::newRow("both types: expense") << QStringLiteral("红包") << kExpense << true;
    QTest::newRow("income only, asked as expense") << QStringLiteral("工资") << kExpense << false;
    QTest::newRow("letter case ignored") << QStringLiteral("BONUS") << kIncome << true;
    // The trailing blank counts in the comparison, although letter case does not.
    QTest::newRow("a blank makes another name") << QStringLiteral("工资 ") << kIncome << false;
    QTest::newRow("unknown") << QStringLiteral("彩票") << kIncome << false;
}

void TestStoreCatalogue::existsLooksUpThePair() {
    QFETCH(QString, item);
    QFETCH(QString, type);
    QFETCH(bool, exists);
    LedgerFixture ledger;
    // One name stands under both types and another under income alone, so a lookup that ignored
    // the type would wrongly find the latter as expense.
    AddSZItem(QStringLiteral("红包"), kIncome);
    AddSZItem(QStringLiteral("红包"), kExpense);
    AddSZItem(QStringLiteral("工资"), kIncome);
    AddSZItem(QStringLiteral("Bonus"), kIncome);
    QCOMPARE(SZItemExists(item, type), exists);
    // The result stays open whether or not the pair was found.
    QVERIFY(DM->ADOQuery1.Active());
}

void TestStoreCatalogue::renameAndDeleteLeaveEntriesAlone() {
    LedgerFixture ledger;
    AddSZItem(QStringLiteral("工资"), kIncome);
    AddSZItem(QStringLiteral("奖金"), kIncome);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100,
                 QStringLiteral("工资")));
    SaveSZ(
        Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 5, QStringLiteral("奖金")));

    UpdateSZItem(QStringLiteral("工资"), kIncome, QStringLiteral("薪水"), kIncome);
    QComboBox box;
    LoadSZItemList(&box, kIncome);
    // The renamed item keeps its place at the head of the list, because the order follows autoid
    // and the update does not touch that.
    QCOMPARE(ListedItems(box), (QStringList{QStringLiteral("薪水"), QStringLiteral("奖金")}));

    DeleteSZItem(QStringLiteral("奖金"), kIncome);
    QVERIFY(!SZItemExists(QStringLiteral("奖金"), kIncome));
    // Entries hold the item's name as text, so the first still carries the name before the rename
    // and the second that of the deleted item. The inner select fixes the order by DH before the
    // names are joined.
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(SZItem) from "
                                        "(select SZItem from Base_SZ order by DH) as t"))
                 .toString(),
             QStringLiteral("工资,奖金"));
}

void TestStoreCatalogue::updateToTheSamePairChangesNothing() {
    LedgerFixture ledger;
    AddSZItem(QStringLiteral("工资"), kIncome);
    AddSZItem(QStringLiteral("餐饮"), kExpense);
    // Writing a pair over itself is accepted, not refused as a duplicate.
    UpdateSZItem(QStringLiteral("工资"), kIncome, QStringLiteral("工资"), kIncome);
    UpdateSZItem(QStringLiteral("无此项"), kIncome, QStringLiteral("x"), kIncome); // no match
    // Joins name and type of every row into one string, so a changed, lost or added row shows in a
    // single comparison.
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(Item||'/'||Type) from "
                                        "(select * from Base_SZItem order by autoid) as t"))
                 .toString(),
             QStringLiteral("工资/收入,餐饮/支出"));
}

// Each runs one routine; the widgets are the ones a loader fills.
using Routine = std::function<void(QComboBox*, TStringGrid*)>;
// Makes the function type known to Qt's meta-type system, through which addColumn and QFETCH pass
// a routine from the data row to the test.
Q_DECLARE_METATYPE(Routine)

void TestStoreCatalogue::statements_data() {
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("leftOpen");
    // The lambdas below capture this by value, because they run in statements(), after this
    // function has returned and its locals are gone.
    const QString a = QStringLiteral("工资");
    QTest::newRow("list") << Routine([](QComboBox* box, TStringGrid*) {
        LoadSZItemList(box, kIncome);
    }) << QStringLiteral("select Item from Base_SZItem where Type=:Type order by autoid")
                          << QStringList{QStringLiteral("Type")} << true;
    QTest::newRow("exists") << Routine([=](QComboBox*, TStringGrid*) {
        SZItemExists(a, kIncome);
    }) << QStringLiteral("select * from Base_SZItem where Item=:Item and Type=:Type")
                            << QStringList{QStringLiteral("Item"), QStringLiteral("Type")} << true;
    QTest::newRow("grid") << Routine([](QComboBox*, TStringGrid* grid) { LoadSZItemGrid(grid); })
                          << QStringLiteral("select * from Base_SZItem") << QStringList() << true;
    // The lower-case "type" is deliberate here: text and parameter names are compared exactly, and
    // this statement spells it unlike the others.
    QTest::newRow("add") << Routine([=](QComboBox*, TStringGrid*) { AddSZItem(a, kIncome); })
                         << QStringLiteral("insert into Base_SZItem(Item,type) values(:Item,:type)")
                         << QStringList{QStringLiteral("Item"), QStringLiteral("type")} << false;
    // The new pair is bound before the pair it replaces; the expected list follows that order, not
    // just the set of names.
    QTest::newRow("update")
        << Routine([=](QComboBox*, TStringGrid*) { UpdateSZItem(a, kIncome, a, kExpense); })
        << QStringLiteral("update Base_SZItem set Item=:Item,Type=:Type where Item=:SrcSZItem and "
                          "Type=:SrcSZType")
        << QStringList{QStringLiteral("Item"), QStringLiteral("Type"), QStringLiteral("SrcSZItem"),
                       QStringLiteral("SrcSZType")}
        << false;
    QTest::newRow("delete") << Routine([=](QComboBox*, TStringGrid*) {
        DeleteSZItem(a, kIncome);
    }) << QStringLiteral("delete from Base_SZItem where Item=:SZItem and Type=:SZType")
                            << QStringList{QStringLiteral("SZItem"), QStringLiteral("SZType")}
                            << false;
}

void TestStoreCatalogue::statements() {
    QFETCH(Routine, routine);
    QFETCH(QString, statement);
    QFETCH(QStringList, parameters);
    QFETCH(bool, leftOpen);
    LedgerFixture ledger;
    // Gives the lookups, the update and the delete a row to work on. The "add" row inserts the
    // same pair a second time and expects that to go through.
    AddSZItem(QStringLiteral("工资"), kIncome);
    GetYE(); // something open for the routine to close first
    QComboBox box;
    TStringGrid grid;
    // The grid loader writes to columns 1 and 2, so three columns are needed.
    grid.SetColCount(3);
    routine(&box, &grid);
    TADOQuery& query = DM->ADOQuery1;
    // One line means that the text left by GetYE was cleared first; appending to it would give
    // two.
    QCOMPARE(query.SQL.Count(), 1);
    QCOMPARE(query.SQL.Text(), statement);
    QStringList bound;
    for (int i = 0; i < query.Parameters.Count(); ++i) {
        bound << query.Parameters[i].Name;
        // Names and types are bound as strings, whichever routine ran.
        QCOMPARE(query.Parameters[i].Value.typeId(), QMetaType::QString);
    }
    // Comparing the whole list also catches a parameter left over from an earlier statement;
    // "grid" expects none at all.
    QCOMPARE(bound, parameters);
    // Routines that select leave their result open for the caller, while those that write leave
    // the query closed.
    QCOMPARE(query.Active(), leftOpen);
}

// "商户\0消费" would stand beside "商户消费" as another item, and be cut at the
// NUL wherever it is read as C text; tab and line ends are text.
void TestStoreCatalogue::namesWithStrayControlsAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    // The length is given because the conversion would otherwise stop at the NUL and yield only
    // the first two of the five characters.
    QTest::newRow("NUL") << QString::fromUtf16(u"商户\0消费", 5) << true;
    QTest::newRow("escape") << QStringLiteral("餐\x1b[2J饮") << true;
    QTest::newRow("bell") << QStringLiteral("餐饮\x07") << true;
    QTest::newRow("tab") << QStringLiteral("餐\t饮") << false;
}

void TestStoreCatalogue::namesWithStrayControlsAreRefused() {
    QFETCH(QString, name);
    QFETCH(bool, refused);
    LedgerFixture ledger;
    AddSZItem(QStringLiteral("商户消费"), kExpense);
    if (!refused) {
        AddSZItem(name, kIncome);
        // The doubled name still contains the tab, so the update is shown to accept it as well as
        // the insert.
        UpdateSZItem(name, kIncome, name + name, kIncome);
        QVERIFY(SZItemExists(name + name, kIncome));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(EConvertError, AddSZItem(name, kExpense));
    // The new name of an update goes through the same check as an added one; otherwise a rename
    // could bring in what AddSZItem refuses.
    QVERIFY_THROWS_EXCEPTION(EConvertError,
                             UpdateSZItem(QStringLiteral("商户消费"), kExpense, name, kExpense));
    // One row, found under its old name, shows that the refused insert added nothing and the
    // refused update changed nothing.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZItem")).toLongLong(), 1);
    QVERIFY(SZItemExists(QStringLiteral("商户消费"), kExpense));
}

QTEST_MAIN(TestStoreCatalogue)
#include "test_store_catalogue.moc"
