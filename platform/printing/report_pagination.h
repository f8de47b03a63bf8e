#pragma once
// Where the pages break, worked out from the band heights and the row count
// alone: every detail band is as high as the next and never grows, so no
// text is measured and no row is visited. Any page is found in constant time.
#include "platform/printing/report_page.h"

struct ReportBands;

// What one page holds: the title (page 1), the rows [FirstRow, FirstRow +
// RowCount) and whether the summary ends it. Every page has its column header
// and footer.
struct ReportPagePlan {
    int Number = 1;
    int FirstRow = 0;
    int RowCount = 0;
    bool Title = false;
    bool Summary = false;

    bool operator==(const ReportPagePlan&) const = default;
};

class ReportPagination {
public:
    ReportPagination() = default;
    ReportPagination(const ReportBands& bands, const ReportPageSetup& page, int rowCount,
                     bool printIfEmpty);

    int PageCount() const { return pageCount_; }
    ReportPagePlan Page(int index) const; // 0-based, below PageCount()

    // Heights add up in floating point; a band that fits to within this still fits.
    static constexpr double FitTolerance = 1e-6;

private:
    int rowsBefore(int index) const;

    int rows_ = 0;
    int firstPageRows_ = 1; // rows that fit on page 1
    int laterPageRows_ = 1; // and on every later page
    int rowPages_ = 0;      // pages that hold rows (at least one)
    bool summaryOwnPage_ = false;
    bool hasSummary_ = false;
    int pageCount_ = 0;
};
