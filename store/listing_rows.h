#pragma once
// A date-range listing as the query grid shows it, straight from the query's
// result: the stored texts in place, each amount in the general number
// format, each date in its "yyyy-MM-dd" form. The grid keeps it alive while
// it shows the rows, after the shared query has moved on.
//
// The rows come by date from the query; within a day they are shown by
// voucher number. Rows are placed as a keyed fill places them: a row whose
// voucher number is empty is shown over by the next one.
#include "platform/db/ado.h"
#include "platform/widgets/gridcellsource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ResultRows;

class ListingRows final : public GridCellSource {
public:
    // By date as the query gives them, each day's entries by voucher number;
    // or just as the query gives them (a listing in an order of its own).
    enum class Order { DateThenNumber, AsRead };
    // Walks the open query to its end; an absent field throws as FieldByName
    // does, an amount or a date that is none EConvertError, as reading it would.
    explicit ListingRows(TADOQuery& query, Order order = Order::DateThenNumber);
    int GridRowCount() const { return gridRows_; }
    std::string_view CellUtf8(int col, int row) const override;

private:
    static constexpr int kColumns = 7; // the grid's columns; 0 is the fixed one
    int resultRow(int gridRow) const;

    std::shared_ptr<const ResultRows> rows_;
    std::array<int, kColumns> resultColumn_{}; // of grid columns 1..6
    std::string amounts_;                      // every row's amount text, back to back
    std::vector<std::uint32_t> amountEnds_;
    std::unordered_map<int, std::string> otherDates_; // by result row, where not stored as shown
    std::vector<int> gridToResult_;                   // empty when grid row n shows result row n-1
    int gridRows_ = 0;
};
