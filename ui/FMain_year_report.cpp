// The data page's "年度报表…": the year report's dialog over the window.
#include "ui/FMain.h"
#include "ui/year_report_dialog.h"

void TMainForm::YearReportButtonClick() {
    TYearReportDialog dialog(this);
    dialog.exec();
}
