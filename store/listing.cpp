// The date-range listing of entries into the query page's grid.
#include "common/cleargrid.h"
#include "common/core/numbers.h"
#include "store/grid_rows.h"
#include "store/ledger.h"
#include "store/shared_query.h"

#include <cstddef>
#include <string_view>

namespace {

// Jet date literals; only the date part of each bound counts, both inclusive.
QString DateCondition(TDateTime from, TDateTime to) {
    return QStringLiteral("InDate>=#") + FormatYMD(from) + QStringLiteral("#") +
           QStringLiteral(" and InDate<=#") + FormatYMD(to) + QStringLiteral("#");
}

// The schema keeps InDate as canonical "yyyy-MM-dd" text, so a ten-byte value
// already is the text FormatYMD would give; anything else takes the long way.
void SetDateCell(TStringGrid* grid, int row, const TField& date) {
    constexpr std::size_t ymdLength = 10;
    const std::string_view stored = date.Utf8();
    if (stored.size() == ymdLength)
        grid->SetCellUtf8(2, row, stored);
    else
        grid->SetCells(2, row, FormatYMD(date.AsDateTime()));
}

} // namespace

void QuerySZ(TStringGrid* grid, TDateTime from, TDateTime to) {
    ClearGrid(grid);
    TADOQuery& query =
        PrepareShared({QStringLiteral("select * from Base_SZ where ") + DateCondition(from, to)});
    query.Open();
    if (!query.IsEmpty()) {
        const TField dh = query.FieldByName(QStringLiteral("dh"));
        const TField inDate = query.FieldByName(QStringLiteral("InDate"));
        const TField type = query.FieldByName(QStringLiteral("SZtype"));
        const TField item = query.FieldByName(QStringLiteral("SZItem"));
        const TField amount = query.FieldByName(QStringLiteral("JE"));
        const TField remark = query.FieldByName(QStringLiteral("remark"));
        // Text columns go in as their UTF-8 bytes: no QString per cell.
        FillKeyedRows(grid, query, [&](int row) {
            grid->SetCellUtf8(1, row, dh.Utf8());
            SetDateCell(grid, row, inDate);
            grid->SetCellUtf8(3, row, type.Utf8());
            grid->SetCellUtf8(4, row, item.Utf8());
            grid->SetCellUtf8(5, row, FloatToText(amount.AsFloat()).View());
            grid->SetCellUtf8(6, row, remark.Utf8());
        });
    }
    grid->SetRow(1);
}
