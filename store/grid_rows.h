#pragma once
// Fills a grid that ClearGrid left with one empty data row from the open
// result of a query: each result row goes into the grid's last row, and a row
// is appended only behind a last row whose column 1 is filled, so a result row
// with an empty key is overwritten by the next one.
#include "platform/db/ado.h"
#include "platform/widgets/stringgrid.h"

#include <algorithm>

// writeRow(row) writes the current result row into grid row `row`. Returns
// nothing; the query ends past its last row.
template <typename WriteRow>
void FillKeyedRows(TStringGrid* grid, TADOQuery& query, WriteRow writeRow) {
    constexpr int keyColumn = 1;
    // Growing once to the most rows the result can need keeps a long listing
    // fast; the surplus left by overwritten rows is cut off at the end.
    const int firstRow = 1;
    grid->SetRowCount(std::max(grid->RowCount(), firstRow + query.RecordCount()));
    int row = firstRow;
    for (; !query.Eof(); query.Next()) {
        if (!grid->CellEmpty(keyColumn, row)) ++row;
        writeRow(row);
    }
    grid->SetRowCount(row + 1);
}
