#pragma once
// Resets a string grid to its header row 0 and one empty data row 1.
class TStringGrid;

void ClearGrid(TStringGrid* grid);
