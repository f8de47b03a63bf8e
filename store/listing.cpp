// The date-range listing of entries into the query page's grid.
#include "platform/widgets/stringgrid.h"
#include "store/cleargrid.h"
#include "store/ledger.h"
#include "store/listing_rows.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <memory>

void QuerySZ(TStringGrid* grid, TDateTime from, TDateTime to) {
    ClearGrid(grid);
    TADOQuery& query = PrepareShared({purso::statements::ListingSql(from, to)});
    query.Open();
    if (!query.IsEmpty()) {
        // The grid shows the result's own texts: no copy per cell.
        auto rows = std::make_shared<ListingRows>(query);
        const int count = rows->GridRowCount();
        grid->ShowRows(std::move(rows), 1, count);
    }
    grid->SetRow(1);
}
