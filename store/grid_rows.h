#pragma once
// Fills a grid that ClearGrid left with one empty data row from the open
// result of a query: each result row goes into the grid's last row, and a row
// is appended only behind a last row whose column 1 is filled, so a result row
// with an empty key is overwritten by the next one.
#include "platform/db/ado.h"
#include "platform/widgets/stringgrid.h"

#include <algorithm>

// The placement rule itself, for a fill that does not write cell by cell:
// Next() is the grid row the next result row goes into, Placed() tells
// whether that row's key came out empty.
class KeyedPlacement {
public:
    int Next() const { return lastKeyEmpty_ ? row_ : row_ + 1; }
    void Placed(bool keyEmpty) {
        row_ = Next();
        lastKeyEmpty_ = keyEmpty;
    }
    int LastRow() const { return row_; } // the grid's last data row so far

private:
    int row_ = 1;              // ClearGrid's one data row...
    bool lastKeyEmpty_ = true; // ...is empty, so the first row goes there
};

// writeRow(row) writes the current result row into grid row `row`. Returns
// nothing; the query ends past its last row.
template <typename WriteRow>
void FillKeyedRows(TStringGrid* grid, TADOQuery& query, WriteRow writeRow) {
    constexpr int keyColumn = 1;
    // Growing once to the most rows the result can need keeps a long listing
    // fast; the surplus left by overwritten rows is cut off at the end.
    grid->SetRowCount(std::max(grid->RowCount(), 1 + query.RecordCount()));
    KeyedPlacement placement;
    for (; !query.Eof(); query.Next()) {
        const int row = placement.Next();
        writeRow(row);
        placement.Placed(grid->CellEmpty(keyColumn, row));
    }
    grid->SetRowCount(placement.LastRow() + 1);
}
