/*
 * Drops surplus rows first, then blanks each column of row 1.
 */
#include "store/cleargrid.h"

#include "platform/widgets/stringgrid.h"

void ClearGrid(TStringGrid* grid) {
    grid->SetRowCount(2);
    for (int col = 0; col < grid->ColCount(); ++col)
        grid->SetCellUtf8(col, 1, {});
}
