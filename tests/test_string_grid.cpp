/*
 * Drives TStringGrid by its own numbering, where row 0 and column 0 are fixed, and checks the Qt
 * view and model beneath it, whose indexes are one lower. A typical test lays out seven captioned
 * columns, fills rows with texts computed from the row number, and then compares cells, selection
 * or model. The grid answers for a change at once, while the model may hear of it later, so checks
 * on the model's row count wait with QTRY_COMPARE. For rows shown from elsewhere, a tagged source
 * names the cell in its text, and weak pointers tell when the grid has let it go.
 */
#include "common/core/errors.h"
#include "platform/widgets/gridcellsource.h"
#include "platform/widgets/stringgrid.h"
#include "store/cleargrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

namespace {

// The query page's grid: seven columns, header captions in row 0.
void LayOutQueryGrid(TStringGrid& grid, int rows) {
    // The counts come first because SetCells throws outside the grid, and a new grid has five
    // columns, so column 6 would not exist yet.
    grid.SetColCount(7);
    grid.SetRowCount(rows);
    grid.SetDefaultRowHeight(18);
    // This has to precede the single widths, since setting the default width overwrites the width
    // of the columns already there. Column 0 is left at 10.
    grid.SetDefaultColWidth(10);
    for (int col = 1; col <= 5; ++col)
        grid.SetColWidths(col, 80);
    grid.SetColWidths(6, 250);
    const QStringList captions{QStringLiteral("收支单号"), QStringLiteral("日期"),
                               QStringLiteral("收支类型"), QStringLiteral("收支项目"),
                               QStringLiteral("收支金额"), QStringLiteral("备注")};
    // Column 1 takes captions[0] and column 6 takes captions[5]; the corner cell stays empty.
    for (int col = 1; col <= 6; ++col)
        grid.SetCells(col, 0, captions[col - 1]);
}

// Fills columns 1 to 6 of an existing row through both setters, UTF-8 and QString. The texts
// follow from the row number, so row 1 holds SR080315101 and 10, and row 49 holds 490. Column 0 is
// left alone.
void FillRow(TStringGrid& grid, int row) {
    grid.SetCellUtf8(1, row, "SR080315" + std::to_string(100 + row));
    grid.SetCellUtf8(2, row, "2008-03-15");
    grid.SetCells(3, row, QStringLiteral("收入"));
    grid.SetCells(4, row, QStringLiteral("工资"));
    grid.SetCellUtf8(5, row, std::to_string(row * 10));
    grid.SetCells(6, row, QStringLiteral("备注 ") + QString::number(row));
}

// Texts held elsewhere, as a listing's rows are: "c<col>r<row>" with a tag.
class TaggedSource final : public GridCellSource {
public:
    // Builds rows + 1 rows, row 0 included, so that grid row numbers index the source directly:
    // for 4 rows that makes 5 * 7 = 35 texts. Row 0 and column 0 carry texts too, so a grid that
    // wrongly showed them would be noticed.
    TaggedSource(const std::string& tag, int rows) {
        for (int row = 0; row <= rows; ++row)
            for (int col = 0; col < 7; ++col)
                texts_.push_back(tag + "c" + std::to_string(col) + "r" + std::to_string(row));
    }
    // Column 3 of row 2 is text 2 * 7 + 3 = 17. The column must be 0 to 6 and the row within the
    // count given to the constructor. The view points into texts_, which does not change after
    // construction, so it stays valid as long as the source lives.
    std::string_view CellUtf8(int col, int row) const override {
        return texts_[static_cast<std::size_t>(row) * 7 + static_cast<std::size_t>(col)];
    }

private:
    // Row after row, seven texts to a row; CellUtf8 relies on this order.
    std::vector<std::string> texts_;
};

// Gives the selected rows in grid numbering, so model row 0 becomes 1. selectedRows() reports rows
// that are selected across all columns, in no promised order, hence the sort before tests compare
// lists.
QList<int> SelectedRows(const TStringGrid& grid) {
    QList<int> rows;
    for (const QModelIndex& index : grid.selectionModel()->selectedRows())
        rows << index.row() + 1;
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one it is named after. The tests build their own grids, so they do not depend on the
// order in which they run.
class TestStringGrid : public QObject {
    Q_OBJECT
private slots:
    void startsFiveByFiveWithARowSelected();
    void cellsHoldText_data();
    void cellsHoldText();
    void rewritingACellKeepsOthers();
    void outsideTheGrid();
    void headerRowAndFixedColumnAreTheViewsHeaders();
    void rowCountGrowsAndShrinks();
    void columnCountKeepsTextsAndWidths();
    void clearGrid_data();
    void clearGrid();
    void viewLearnsOfABurstOnce();
    void currentRowSelectsTheWholeRow();
    void currentRowAfterShrinking();
    void mouseSelectsRowsAndRanges();
    void cellsCannotBeEdited();
    void rowHeightsAndWidths();
    void shownGridPaintsItsCells();
    void rowsShownFromASourceUntilWrittenOver();
    void nextSourceOrClearingLetsTheLastOneGo();
};

void TestStringGrid::startsFiveByFiveWithARowSelected() {
    TStringGrid grid;
    QCOMPARE(grid.ColCount(), 5);
    QCOMPARE(grid.RowCount(), 5);
    // Row 1 is the first row below the fixed one, so a new grid has a current row before anyone
    // sets it.
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(grid.showGrid());
}

void TestStringGrid::cellsHoldText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("SR080315001");
    QTest::newRow("chinese") << QStringLiteral("收支项目");
    QTest::newRow("mixed with blanks") << QStringLiteral(" 午餐 lunch 12.5 ");
    QTest::newRow("empty") << QString();
    // In UTF-8 this is 15000 bytes, three for each character.
    QTest::newRow("long") << QString(5000, u'长');
}

void TestStringGrid::cellsHoldText() {
    QFETCH(QString, text);
    TStringGrid grid;
    grid.SetCells(2, 3, text);
    QCOMPARE(grid.Cells(2, 3), text);
    QCOMPARE(grid.CellEmpty(2, 3), text.isEmpty());
    const QByteArray utf8 = text.toUtf8();
    // The text goes in as pointer and length, so the setter is given the byte count and not the
    // number of characters.
    grid.SetCellUtf8(3, 2, {utf8.constData(), std::size_t(utf8.size())});
    QCOMPARE(grid.Cells(3, 2), text);
    // Model index (1, 2) is the cell in grid column 3, row 2, written just above.
    QTRY_COMPARE(grid.model()->data(grid.model()->index(1, 2)).toString(), text);
}

// Two neighbours in one row are rewritten in turn with longer, shorter and empty texts. A rewrite
// that moved or cut the other cell's text would show in the final comparison.
void TestStringGrid::rewritingACellKeepsOthers() {
    TStringGrid grid;
    grid.SetCells(1, 1, QStringLiteral("first"));
    grid.SetCells(2, 1, QStringLiteral("second"));
    grid.SetCells(1, 1, QStringLiteral("longer than before"));
    grid.SetCells(2, 1, QStringLiteral("2nd"));
    grid.SetCells(1, 1, QStringLiteral("short"));
    grid.SetCells(2, 1, QString());
    grid.SetCells(2, 1, QStringLiteral("again"));
    QCOMPARE(grid.Cells(1, 1), QStringLiteral("short"));
    QCOMPARE(grid.Cells(2, 1), QStringLiteral("again"));
}

void TestStringGrid::outsideTheGrid() {
    TStringGrid grid;
    // A new grid has columns and rows 0 to 4. Reading beyond them gives an empty string, whereas
    // writing there throws.
    QCOMPARE(grid.Cells(5, 1), QString());
    QCOMPARE(grid.Cells(1, 5), QString());
    QCOMPARE(grid.Cells(-1, 0), QString());
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetCells(5, 1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetCells(1, -1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetRow(5));
    // Row 0 exists but is the fixed caption row, so it cannot become current.
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetRow(0));
}

void TestStringGrid::headerRowAndFixedColumnAreTheViewsHeaders() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 3);
    grid.SetCells(0, 2, QStringLiteral("*"));
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("收支单号"));
    QCOMPARE(grid.Cells(0, 0), QString());
    // Three grid rows less the caption row leave 2, and seven columns less the fixed one leave 6.
    QTRY_COMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->columnCount(), 6);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("收支单号"));
    QCOMPARE(grid.model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("备注"));
    // Vertical section 1 is grid row 2, which got the "*" above. Section 0 is grid row 1, whose
    // fixed cell is blank, and the header must then be blank too instead of showing Qt's default
    // row number.
    QCOMPARE(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
    QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toString(), QString());
}

void TestStringGrid::rowCountGrowsAndShrinks() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 2);
    grid.SetRowCount(50);
    for (int row = 1; row < 50; ++row)
        FillRow(grid, row);
    QCOMPARE(grid.Cells(5, 49), QStringLiteral("490"));
    grid.SetRowCount(10);
    QCOMPARE(grid.RowCount(), 10);
    // Row 9 is the last of ten. Row 10 now lies outside and reads as empty, though it held 100
    // before.
    QCOMPARE(grid.Cells(5, 9), QStringLiteral("90"));
    QCOMPARE(grid.Cells(5, 10), QString());
    // Rows that come back are empty, not what they held before.
    grid.SetRowCount(20);
    QVERIFY(grid.CellEmpty(5, 15));
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("收支单号"));
    QTRY_COMPARE(grid.model()->rowCount(), 19);
}

void TestStringGrid::columnCountKeepsTextsAndWidths() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 3);
    FillRow(grid, 1);
    // Columns 0 to 3 remain, so column 3 keeps its text while column 5 is outside the grid.
    grid.SetColCount(4);
    QCOMPARE(grid.Cells(3, 1), QStringLiteral("收入"));
    QCOMPARE(grid.Cells(5, 1), QString());
    QCOMPARE(grid.ColWidths(2), 80);
    grid.SetColCount(7);
    // Column 5 is back in range but without the 10 that FillRow wrote, just as rows that return
    // are blank.
    QVERIFY(grid.CellEmpty(5, 1));
    QCOMPARE(grid.Cells(3, 0), QStringLiteral("收支类型"));
    // There is no waiting here: the model must have the new column count as soon as SetColCount
    // returns.
    QCOMPARE(grid.model()->columnCount(), 6);
}

void TestStringGrid::clearGrid_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("20 rows") << 20;
    // The grid already has the two rows that ClearGrid leaves, so changing the row count alone
    // would not blank row 1.
    QTest::newRow("already 2 rows") << 2;
}

void TestStringGrid::clearGrid() {
    QFETCH(int, rows);
    TStringGrid grid;
    LayOutQueryGrid(grid, rows);
    for (int row = 1; row < rows; ++row)
        FillRow(grid, row);
    grid.SetCells(0, 1, QStringLiteral("fixed"));
    ClearGrid(&grid);
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.ColCount(), 7);
    // Starts at column 0 because the text in the fixed column must go as well; the captions in row
    // 0 stay.
    for (int col = 0; col < 7; ++col)
        QVERIFY2(grid.CellEmpty(col, 1), qPrintable(grid.Cells(col, 1)));
    QCOMPARE(grid.Cells(0, 0), QString());
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("收支单号"));
    QCOMPARE(grid.Cells(6, 0), QStringLiteral("备注"));
    QTRY_COMPARE(grid.model()->rowCount(), 1);
    // The grid fills again after the reset.
    grid.SetRowCount(3);
    FillRow(grid, 2);
    QCOMPARE(grid.Cells(4, 2), QStringLiteral("工资"));
    QVERIFY(grid.CellEmpty(4, 1));
}

// A loader that grows the grid row by row costs the view one insertion.
void TestStringGrid::viewLearnsOfABurstOnce() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 2);
    // Lets the model catch up with the layout before the spies are attached, so that the layout's
    // own changes are not counted.
    QTRY_COMPARE(grid.model()->rowCount(), 1);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    for (int row = 1; row <= 1000; ++row) {
        // Row 1 exists from the layout, so the loop grows the grid 999 times, from 2 rows to 1001,
        // without returning to the event loop.
        if (row > 1) grid.SetRowCount(grid.RowCount() + 1);
        FillRow(grid, row);
    }
    QCOMPARE(grid.RowCount(), 1001);
    QTRY_COMPARE(grid.model()->rowCount(), 1000);
    QCOMPARE(inserted.count(), 1);
    // A reset would also bring the rows in, but it makes a Qt view drop its selection.
    QCOMPARE(reset.count(), 0);
    // Model row 999 and column 4 are grid row 1000 and column 5, where FillRow wrote 1000 * 10.
    QCOMPARE(grid.model()->data(grid.model()->index(999, 4)).toString(), QStringLiteral("10000"));
}

void TestStringGrid::currentRowSelectsTheWholeRow() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 6);
    grid.SetRow(3);
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(SelectedRows(grid), QList<int>{3});
    // One row counts six indexes, since the fixed column is a header and not part of the model.
    QCOMPARE(grid.selectionModel()->selectedIndexes().size(), 6);
    // Straight after growing, the new last row can be made current.
    grid.SetRowCount(9);
    grid.SetRow(8);
    QCOMPARE(grid.Row(), 8);
    QCOMPARE(SelectedRows(grid), QList<int>{8});
}

void TestStringGrid::currentRowAfterShrinking() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 30);
    grid.SetRow(25);
    ClearGrid(&grid);
    // Row 25 is gone once two rows are left, and the current row falls back to the first one below
    // the captions.
    QCOMPARE(grid.Row(), 1);
    grid.SetRowCount(4);
    // Asking for the row that is already current must still leave it selected.
    grid.SetRow(1);
    QCOMPARE(SelectedRows(grid), QList<int>{1});
}

void TestStringGrid::mouseSelectsRowsAndRanges() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 8);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Takes grid numbers and subtracts one from both for the model. The result is in viewport
    // coordinates, which is why the clicks go to the viewport.
    const auto cellCentre = [&grid](int col, int row) {
        return grid.visualRect(grid.model()->index(row - 1, col - 1)).center();
    };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(4, 2));
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(SelectedRows(grid), QList<int>{2});
    // Shift extends the selection from row 2 to row 5 and makes row 5 current. The clicks hit
    // different columns, yet whole rows are selected.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(2, 5));
    QCOMPARE(grid.Row(), 5);
    QCOMPARE(SelectedRows(grid), (QList<int>{2, 3, 4, 5}));
}

void TestStringGrid::cellsCannotBeEdited() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 3);
    FillRow(grid, 1);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QPoint centre = grid.visualRect(grid.model()->index(0, 0)).center();
    // Double click, F2 and plain typing are the usual ways into a Qt cell editor. Qt would open a
    // QLineEdit for text, so none may exist below the grid afterwards.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
    QTest::keyClick(grid.viewport(), Qt::Key_F2);
    QTest::keyClicks(grid.viewport(), QStringLiteral("9"));
    QVERIFY(!grid.findChild<QLineEdit*>());
    QCOMPARE(grid.Cells(1, 1), QStringLiteral("SR080315101"));
}

void TestStringGrid::rowHeightsAndWidths() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 5);
    QCOMPARE(grid.rowHeight(0), 18);
    QCOMPARE(grid.rowHeight(3), 18);
    QCOMPARE(grid.ColWidths(0), 10);
    QCOMPARE(grid.ColWidths(1), 80);
    QCOMPARE(grid.ColWidths(6), 250);
    // The view's own methods count from the first unfixed column, so its column 5 is grid column
    // 6.
    QCOMPARE(grid.columnWidth(5), 250);
    grid.SetDefaultColWidth(40);
    for (int col = 0; col < 7; ++col)
        QCOMPARE(grid.ColWidths(col), 40);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

void TestStringGrid::shownGridPaintsItsCells() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 3);
    FillRow(grid, 1);
    grid.resize(700, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // A selected row is painted with a highlight, which would disturb the comparison of background
    // and text.
    grid.clearSelection();
    const QImage image = grid.viewport()->grab().toImage();
    // Takes the pixel just inside the top left corner as background and counts the pixels that
    // differ. The outer edge is left out so that grid lines do not count as ink.
    const auto inkIn = [&image](const QRect& rect) {
        const QRgb background = image.pixel(rect.topLeft() + QPoint(1, 1));
        int ink = 0;
        for (int y = rect.top() + 1; y < rect.bottom(); ++y)
            for (int x = rect.left() + 1; x < rect.right(); ++x)
                ink += image.pixel(x, y) != background;
        return ink;
    };
    const QRect written = grid.visualRect(grid.model()->index(0, 0));
    // Grid row 2 was not filled, so the same column has nothing to paint there.
    const QRect empty = grid.visualRect(grid.model()->index(1, 0));
    QVERIFY(inkIn(written) > 0);
    QCOMPARE(inkIn(empty), 0);
}

void TestStringGrid::rowsShownFromASourceUntilWrittenOver() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 2);
    // The layout has two rows; showing source rows 1 to 4 makes it five.
    grid.ShowRows(std::make_shared<TaggedSource>("a", 4), 1, 4);
    QCOMPARE(grid.RowCount(), 5);
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("收支单号")); // captions are not the source's
    QVERIFY(grid.CellEmpty(0, 2));                          // nor the fixed column
    QCOMPARE(grid.Cells(6, 4), QStringLiteral("ac6r4"));
    QCOMPARE(grid.CellUtf8(3, 2), std::string_view("ac3r2"));
    grid.SetCells(3, 2, QStringLiteral("改过"));
    // An empty text counts as written: the cell must turn blank and not fall back to the source's
    // "ac4r2".
    grid.SetCells(4, 2, QString());
    QCOMPARE(grid.Cells(3, 2), QStringLiteral("改过"));
    QVERIFY(grid.CellEmpty(4, 2));
    QCOMPARE(grid.Cells(5, 2), QStringLiteral("ac5r2"));
    grid.SetColCount(8); // a column more keeps what the rows show
    QCOMPARE(grid.Cells(6, 3), QStringLiteral("ac6r3"));
    // The source has seven texts a row, so asking it for column 7 of row 3 would yield text 28,
    // "ac0r4". A blank cell shows that the new column does not come from the source.
    QVERIFY(grid.CellEmpty(7, 3));
    QCOMPARE(grid.model()->data(grid.model()->index(0, 0)).toString(), QStringLiteral("ac1r1"));
}

void TestStringGrid::nextSourceOrClearingLetsTheLastOneGo() {
    TStringGrid grid;
    LayOutQueryGrid(grid, 2);
    auto first = std::make_shared<TaggedSource>("a", 3);
    const std::weak_ptr<TaggedSource> firstAlive = first;
    // The move hands over the test's own reference, so from here firstAlive depends on the grid
    // alone.
    grid.ShowRows(std::move(first), 1, 3);
    grid.ShowRows(std::make_shared<TaggedSource>("b", 1), 1, 1);
    QVERIFY(firstAlive.expired()); // its texts went into the grid
    QCOMPARE(grid.Cells(2, 1), QStringLiteral("bc2r1"));
    // The second source covers row 1, and row 3 still reads the first one's text after that source
    // is gone.
    QCOMPARE(grid.Cells(2, 3), QStringLiteral("ac2r3"));
    auto second = std::make_shared<TaggedSource>("c", 2);
    const std::weak_ptr<TaggedSource> secondAlive = second;
    grid.ShowRows(std::move(second), 1, 2);
    ClearGrid(&grid);
    QVERIFY(secondAlive.expired());
    for (int col = 0; col < grid.ColCount(); ++col)
        QVERIFY(grid.CellEmpty(col, 1));
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("收支单号"));
}

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStringGrid)
#include "test_string_grid.moc"
