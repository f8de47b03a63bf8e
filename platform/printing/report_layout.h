#pragma once
// Turns bands and rows into pages: the title once at the top of the first
// page, the column header at the top of every page, a detail band per row,
// the summary after the last row and the page footer at the bottom of every
// page. A page ends when the next band no longer fits above the footer.
#include "platform/printing/report_page.h"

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

std::vector<ReportPage> LayOutReport(const ReportBands& bands, const ReportLayoutSettings& settings,
                                     ReportDataSet* dataSet);
