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
    std::array<TField, kColumns - 1> fields{query.FieldByName(QString::fromLatin1(kFields[0])),
                                            query.FieldByName(QString::fromLatin1(kFields[1])),
                                            query.FieldByName(QString::fromLatin1(kFields[2])),
                                            query.FieldByName(QString::fromLatin1(kFields[3])),
                                            query.FieldByName(QString::fromLatin1(kFields[4])),
                                            query.FieldByName(QString::fromLatin1(kFields[5]))};
    for (int col = 1; col < kColumns; ++col)
        resultColumn_[std::size_t(col)] = rows_->FindColumn(QString::fromLatin1(kFields[col - 1]));
    const TField& date = fields[kDate - 1];
    const TField& amount = fields[kAmount - 1];
    std::vector<bool> emptyKey;
    emptyKey.reserve(std::size_t(rows_->RowCount()));
    amountEnds_.reserve(std::size_t(rows_->RowCount()));
    for (query.First(); !query.Eof(); query.Next()) {
        const FloatText text = FloatToText(amount.AsFloat());
        amounts_.append(text.View());
        amountEnds_.push_back(std::uint32_t(amounts_.size()));
        if (date.Utf8().size() != kYmdLength)
            otherDates_.emplace(query.RecNo(), FormatYMD(date.AsDateTime()).toStdString());
        emptyKey.push_back(fields[kNumber - 1].Utf8().empty());
    }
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
