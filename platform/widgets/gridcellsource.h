#pragma once
// Cell texts that another part of the program already holds (a listing's
// rows), which a TStringGrid shows without copying them. Keeping one alive
// is the grid's business: it holds the source while any cell still shows it.
#include <string_view>

class GridCellSource {
public:
    virtual ~GridCellSource() = default;
    // The text of the grid's cell, as UTF-8; valid while the source lives.
    virtual std::string_view CellUtf8(int col, int row) const = 0;
};
