#include "store/listing_rows.h"

#include "common/core/dates.h"
#include "common/core/numbers.h"
#include "platform/db/result_rows.h"
#include "store/grid_rows.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace {
// The grid's columns 1..6 and the result's fields they show.
const char* const kFields[] = {"dh", "InDate", "SZtype", "SZItem", "JE", "remark"};
constexpr int kNumber = 1;
constexpr int kDate = 2;
constexpr int kAmount = 5;
// The schema keeps InDate as canonical "yyyy-MM-dd" text, so a ten-byte value
// already is the text FormatYMD would give.
constexpr std::size_t kYmdLength = 10;

// The result comes by date; within a day the entries go by voucher number,
// compared byte by byte as both engines compare them. A day's entries are
// few and mostly in order already, so this costs far less than the sort the
// engine would run for the whole range. Empty when every day is in order.
std::vector<int> NumberOrderWithinDays(const ResultRows& rows, int date, int number) {
    const int count = rows.RowCount();
    std::vector<int> order;
    const auto byNumber = [&](int a, int b) { return rows.Utf8(a, number) < rows.Utf8(b, number); };
    for (int first = 0, end = 0; first < count; first = end) {
        bool sorted = true;
        for (end = first + 1; end < count && rows.Utf8(end, date) == rows.Utf8(first, date); ++end)
            sorted = sorted && !byNumber(end, end - 1);
        if (sorted) continue;
        if (order.empty()) {
            order.resize(std::size_t(count));
            std::iota(order.begin(), order.end(), 0);
        }
        // Equal numbers (none, on the file) keep the result's order.
        std::sort(order.begin() + first, order.begin() + end, [&](int a, int b) {
            const std::string_view x = rows.Utf8(a, number), y = rows.Utf8(b, number);
            return x != y ? x < y : a < b;
        });
    }
    return order;
}
} // namespace

ListingRows::ListingRows(TADOQuery& query, Order rowOrder) : rows_(query.AllRows()) {
    for (int col = 1; col < kColumns; ++col) {
        const QString field = QString::fromLatin1(kFields[col - 1]);
        query.FieldByName(field); // an absent field fails here, as reading it would
        resultColumn_[std::size_t(col)] = rows_->FindColumn(field);
    }
    const int count = rows_->RowCount();
    const int number = resultColumn_[kNumber];
    const int date = resultColumn_[kDate];
    const int amount = resultColumn_[kAmount];
    amountEnds_.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        amounts_.append(FloatToText(rows_->Value(row, amount, StrToFloat)).View());
        amountEnds_.push_back(std::uint32_t(amounts_.size()));
        if (rows_->Utf8(row, date).size() != kYmdLength)
            otherDates_.emplace(row, FormatYMD(rows_->Value(row, date, ParseYMD)).toStdString());
    }
    const std::vector<int> order = rowOrder == Order::DateThenNumber
                                       ? NumberOrderWithinDays(*rows_, date, number)
                                       : std::vector<int>();
    gridToResult_.reserve(std::size_t(count));
    KeyedPlacement placement;
    for (int i = 0; i < count; ++i) {
        const int row = order.empty() ? i : order[std::size_t(i)];
        gridToResult_.resize(std::size_t(placement.Next()));
        gridToResult_.back() = row;
        placement.Placed(rows_->Utf8(row, number).empty());
    }
    query.SetRecNo(count); // the cursor ends past the last row, as after a walk
    gridRows_ = count > 0 ? placement.LastRow() : 0;
    // In the result's order and no row shown over: grid row n shows result
    // row n-1, and no map is kept.
    if (gridRows_ == count && order.empty()) gridToResult_ = {};
}

int ListingRows::resultRow(int gridRow) const {
    if (gridRow < 1 || gridRow > gridRows_) return -1;
    return gridToResult_.empty() ? gridRow - 1 : gridToResult_[std::size_t(gridRow - 1)];
}

std::string_view ListingRows::CellUtf8(int col, int row) const {
    const int result = resultRow(row);
    if (result < 0 || col < 1 || col >= kColumns) return {};
    if (col == kAmount) {
        const std::uint32_t begin = result == 0 ? 0 : amountEnds_[std::size_t(result - 1)];
        return std::string_view(amounts_).substr(begin, amountEnds_[std::size_t(result)] - begin);
    }
    const std::string_view stored = rows_->Utf8(result, resultColumn_[std::size_t(col)]);
    if (col == kDate && stored.size() != kYmdLength) return otherDates_.at(result);
    return stored;
}
