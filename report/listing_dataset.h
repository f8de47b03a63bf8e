#pragma once
// The statement's view of a listing: its entries walked and revisited by
// number, each column read by the name the layout gives it, as the dataset's
// default display text (the date in the user's short date format).
#include "platform/printing/report_dataset.h"
#include "store/listing.h"

#include <memory>

class ListingDataSet final : public ReportDataSet {
public:
    explicit ListingDataSet(std::shared_ptr<const Listing> listing)
        : listing_(std::move(listing)) {}

    void First() override { row_ = 0; }
    bool Eof() const override { return row_ >= RecordCount(); }
    void Next() override { ++row_; }
    QString DisplayText(const QString& field) const override;
    int RecordCount() const override { return listing_ ? listing_->Count() : 0; }
    void SetRecNo(int row) override { row_ = row; }

private:
    std::shared_ptr<const Listing> listing_;
    int row_ = 0;
};
