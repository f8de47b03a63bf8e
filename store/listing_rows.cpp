#include "store/listing_rows.h"

#include "common/core/dates.h"
#include "common/core/numbers.h"
#include "platform/db/result_rows.h"

#include <cstddef>

namespace {
// The grid's columns 1..6 and the result's fields they show.
const char* const kFields[] = {"dh", "InDate", "SZtype", "SZItem", "JE", "remark"};
constexpr int kNumber = 1;
constexpr int kDate = 2;
constexpr int kAmount = 5;
// The schema keeps InDate as canonical "yyyy-MM-dd" text, so a ten-byte value
// already is the text FormatYMD would give.
constexpr std::size_t kYmdLength = 10;
} // namespace

ListingRows::ListingRows(TADOQuery& query) : rows_(query.AllRows()) {
    for (int col = 1; col < kColumns; ++col) {
        const QString field = QString::fromLatin1(kFields[col - 1]);
        query.FieldByName(field); // an absent field fails here, as reading it would
        resultColumn_[std::size_t(col)] = rows_->FindColumn(field);
    }
    const int count = rows_->RowCount();
    const int number = resultColumn_[kNumber];
    const int date = resultColumn_[kDate];
    const int amount = resultColumn_[kAmount];
    std::vector<bool> emptyKey(static_cast<std::size_t>(count));
    amountEnds_.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        amounts_.append(FloatToText(rows_->Value(row, amount, StrToFloat)).View());
        amountEnds_.push_back(std::uint32_t(amounts_.size()));
        if (rows_->Utf8(row, date).size() != kYmdLength)
            otherDates_.emplace(row, FormatYMD(rows_->Value(row, date, ParseYMD)).toStdString());
        emptyKey[std::size_t(row)] = rows_->Utf8(row, number).empty();
    }
    query.SetRecNo(count); // the cursor ends past the last row, as after a walk
    placeRows(emptyKey);
}

// A row goes behind the last one only when that one's number is filled.
void ListingRows::placeRows(const std::vector<bool>& emptyKey) {
    const int rows = int(emptyKey.size());
    bool overwritten = false;
    for (int i = 0; i + 1 < rows; ++i)
        overwritten = overwritten || emptyKey[std::size_t(i)];
    if (!overwritten) {
        gridRows_ = rows;
        return;
    }
    bool lastKeyEmpty = true; // the cleared grid's one row
    for (int i = 0; i < rows; ++i) {
        if (!lastKeyEmpty || gridToResult_.empty())
            gridToResult_.push_back(i);
        else
            gridToResult_.back() = i;
        lastKeyEmpty = emptyKey[std::size_t(i)];
    }
    gridRows_ = int(gridToResult_.size());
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
    const int column = resultColumn_[std::size_t(col)];
    if (column < 0) return {};
    const std::string_view stored = rows_->Utf8(result, column);
    if (col == kDate && stored.size() != kYmdLength) return otherDates_.at(result);
    return stored;
}
