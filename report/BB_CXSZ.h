#pragma once
// The statement of a date range: title, ruled table of the entries with a
// running number, the income and expense totals and a page number, on A4.
// Made for one print or preview and released after it; the caller sets the
// title and the totals and then prints or previews QuickRep1.
#include "common/core/dates.h"
#include "platform/printing/quickrep.h"
#include "report/listing_dataset.h"

#include <QObject>
#include <QString>
#include <memory>

// The statement's title for a range: "yyyy-MM-dd至yyyy-MM-dd收支查询".
QString StatementTitle(TDateTime from, TDateTime to);

class TBB_CXSZForm : public QObject {
    Q_OBJECT
public:
    // Prints the listing's entries, in its order; none for no listing.
    TBB_CXSZForm(QObject* owner, std::shared_ptr<const Listing> listing);
    ~TBB_CXSZForm() override;

    // A second title line under the title, centred with it: what a filtered
    // listing kept ("类型：支出；项目：餐饮"). A statement without it prints
    // as it always has.
    void AddFilterLine(const QString& text);

    TQuickRep* QuickRep1;
    TQRBand* QRBand1;      // title
    TQRBand* QRBand2;      // column header
    TQRBand* QRBand3;      // detail
    TQRBand* SummaryBand1; // totals
    TQRBand* QRBand4;      // page footer
    TQRLabel* TitleQRLabel;
    TQRLabel* SUMSRQRLabel;
    TQRLabel* SUMZCQRLabel;

private:
    ListingDataSet dataSet_;
};
