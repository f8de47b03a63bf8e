// "图表" on the query page: the listed range's figures into the chart window.
#include "platform/widgets/dialogs.h"
#include "ui/FMain.h"
#include "ui/listing_output.h"

void TMainForm::ChartButtonClick() {
    if (SZCXStringGrid->CellEmpty(1, 1)) {
        ShowMessage(QStringLiteral("没有可显示的记录。"));
        return;
    }
    ShowListingCharts(this, *listing_, chartForm_);
}
