#pragma once
// Turns bands and rows into pages: the title once at the top of the first
// page, the column header at the top of every page, a detail band per row,
// the summary after the last row and the page footer at the bottom of every
// page. A page ends when the next band no longer fits above the footer.
// Pages are laid out one at a time, on demand, so that a long report is
// painted page by page and never held whole.
#include "platform/printing/report_font.h"
#include "platform/printing/report_page.h"
#include "platform/printing/report_pagination.h"

#include <QFont>
#include <vector>

class ReportDataSet;
class TQRBand;

struct ReportBands {
    const TQRBand* Title = nullptr;
    const TQRBand* ColumnHeader = nullptr;
    const TQRBand* Detail = nullptr;
    const TQRBand* Summary = nullptr;
    const TQRBand* PageFooter = nullptr;
};

struct ReportLayoutSettings {
    ReportPageSetup Page;
    QFont Font;
    bool PrintIfEmpty = true; // a dataset without rows still gives a page
};

// Pages of one run: the breaks are fixed when it is made (from the dataset's
// row count, the dataset moved to its first row); each page is laid out when
// asked for. The bands and the dataset must outlive it and stay unchanged.
class ReportPageMaker {
public:
    ReportPageMaker(const ReportBands& bands, const ReportLayoutSettings& settings,
                    ReportDataSet* dataSet);

    int PageCount() const { return pagination_.PageCount(); }
    // Lays out page `index` (0-based); moves the dataset to the rows it places.
    ReportPage Page(int index) const;

private:
    ReportBands bands_;
    ReportPageSetup setup_;
    ReportDataSet* dataSet_;
    mutable ReportTextMeter meter_; // remembers widths it measured
    ReportPagination pagination_;
};
