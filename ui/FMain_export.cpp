// The query page's listing leaving the program: "导出" to a workbook, CSV or
// the statement as PDF (ui/listing_output.h writes it).
#include "platform/widgets/dialogs.h"
#include "ui/FMain.h"
#include "ui/listing_output.h"

void TMainForm::ExportButtonClick() {
    if (SZCXStringGrid->CellEmpty(1, 1)) return ShowMessage(QStringLiteral("没有可导出的记录。"));
    ExportListingAsked(this, listing_, QString());
}
