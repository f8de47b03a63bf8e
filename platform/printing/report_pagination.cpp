/*
 * Works out the page breaks by arithmetic in the constructor; Page() then answers from the stored
 * counts. The rows that fit are counted once for page 1, which also carries the title, and once
 * for the later pages. A page's rows are the difference of two rowsBefore() results, so
 * neighbouring pages neither overlap nor leave a gap.
 */
#include "platform/printing/report_pagination.h"

#include "platform/printing/report_elements.h"
#include "platform/printing/report_layout.h"

#include <algorithm>
#include <cmath>

namespace {
double heightOf(const TQRBand* band) {
    return band ? band->Height : 0.0;
}

// The rows of `height` that fit from `top` down to `bottom`; the first row
// of a page is placed even when it does not fit, so that paging always ends.
int rowsThatFit(double top, double bottom, double height, int rows) {
    // Without a height all rows go on one page, and the division below is never by zero.
    if (height <= 0) return std::max(1, rows);
    const double room = bottom + ReportPagination::FitTolerance - top;
    const double guess = std::floor(room / height);
    // Settled before the cast, as a tiny height can give a quotient beyond int.
    if (guess >= rows) return std::max(1, rows);
    int fit = std::max(0, static_cast<int>(guess));
    // The division may round either way of an exact fit.
    while (top + (fit + 1) * height <= bottom + ReportPagination::FitTolerance)
        ++fit;
    while (fit > 0 && top + fit * height > bottom + ReportPagination::FitTolerance)
        --fit;
    return std::max(1, fit);
}
} // namespace

ReportPagination::ReportPagination(const ReportBands& bands, const ReportPageSetup& page,
                                   int rowCount, bool printIfEmpty) {
    // Rows print only through a detail band.
    rows_ = bands.Detail ? std::max(0, rowCount) : 0;
    // Leaves pageCount_ at 0, a report without pages.
    if (rowCount <= 0 && !printIfEmpty) return;
    const double footerTop = page.PaperHeight - page.BottomMargin - heightOf(bands.PageFooter);
    const double laterTop = page.TopMargin + heightOf(bands.ColumnHeader);
    const double firstTop = page.TopMargin + heightOf(bands.Title) + heightOf(bands.ColumnHeader);
    const double detail = heightOf(bands.Detail);
    firstPageRows_ = rowsThatFit(firstTop, footerTop, detail, rows_);
    laterPageRows_ = rowsThatFit(laterTop, footerTop, detail, rows_);
    // Division rounded up: 25 rows, 10 on page 1 and 12 on a later one, give 1 + 26 / 12 = 3 pages
    // of 10, 12 and 3 rows.
    rowPages_ = rows_ <= firstPageRows_
                    ? 1
                    : 1 + (rows_ - firstPageRows_ + laterPageRows_ - 1) / laterPageRows_;
    hasSummary_ = bands.Summary != nullptr;
    if (hasSummary_ && rows_ > 0) {
        const int lastRows = rows_ - rowsBefore(rowPages_ - 1);
        const double lastTop = rowPages_ == 1 ? firstTop : laterTop;
        summaryOwnPage_ =
            lastTop + lastRows * detail + bands.Summary->Height > footerTop + FitTolerance;
    }
    pageCount_ = rowPages_ + (summaryOwnPage_ ? 1 : 0);
}

int ReportPagination::rowsBefore(int index) const {
    if (index <= 0) return 0;
    // Widened because the product can pass int; the cap at rows_ ends a part-filled last page.
    const long long before = firstPageRows_ + static_cast<long long>(index - 1) * laterPageRows_;
    return static_cast<int>(std::min<long long>(before, rows_));
}

ReportPagePlan ReportPagination::Page(int index) const {
    ReportPagePlan plan;
    plan.Number = index + 1;
    plan.Title = index == 0;
    plan.FirstRow = rowsBefore(index);
    // A summary on its own page stands at index rowPages_ and gets no rows.
    plan.RowCount = index < rowPages_ ? rowsBefore(index + 1) - plan.FirstRow : 0;
    plan.Summary = hasSummary_ && index == pageCount_ - 1;
    return plan;
}
