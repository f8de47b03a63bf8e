// The query page: a range of days listed and totalled, single deletions, and
// the statement.
#include "platform/widgets/dialogs.h"
#include "platform/widgets/fitted_label.h"
#include "store/cleargrid.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "ui/FMain.h"
#include "ui/listing_output.h"

namespace {

void LayOutGrid(TStringGrid* grid, const QStringList& headers, const QList<int>& widths) {
    grid->SetColCount(static_cast<int>(headers.size()) + 1);
    grid->SetRowCount(2);
    grid->SetDefaultRowHeight(18);
    grid->SetDefaultColWidth(10);
    for (int col = 1; col <= headers.size(); ++col) {
        grid->SetColWidths(col, widths[col - 1]);
        grid->SetCells(col, 0, headers[col - 1]);
    }
    ClearGrid(grid);
}

} // namespace

void TMainForm::InitGrids() {
    LayOutGrid(SZCXStringGrid,
               {QStringLiteral("收支单号"), QStringLiteral("日期"), QStringLiteral("收支类型"),
                QStringLiteral("收支项目"), QStringLiteral("收支金额"), QStringLiteral("备注")},
               {80, 80, 80, 80, 80, 250});
    LayOutGrid(SZItemStringGrid, {QStringLiteral("收支项目"), QStringLiteral("收支类型")},
               {80, 80});
}

void TMainForm::InitCXPage() {
    // The first of the month, through its fixed text form, whatever the user's settings.
    DateTimePicker1->SetDateTime(ParseYMD(FormatYM(Now()) + QStringLiteral("-01")));
    DateTimePicker2->SetDateTime(Now());
    ListCX();
    SumCX();
    SizePageArea(CXGroupBox);
}

void TMainForm::ListCX() {
    listing_.reset(); // a failed listing leaves the grid empty, and nothing listed
    listing_ = QuerySZ(SZCXStringGrid, DateTimePicker1->Date(), DateTimePicker2->Date());
}

// The totals of the rows the grid shows, added up from their texts when they
// were listed: the same figures as the statement, the exports and the charts
// of the listing give.
void TMainForm::SumCX() {
    const ListedTotals totals = listing_ ? listing_->Totals() : ListedTotals{};
    // The income total ends before "合计支出：", the expense total at the row's end.
    ShowWholeText(SRLabel, TotalText(totals.Income), Label14->x() - 4);
    ShowWholeText(ZCLabel, TotalText(totals.Expense), Panel6->width() - 4);
}

void TMainForm::CXButtonClick() {
    ListCX();
    SumCX();
}

void TMainForm::DelButtonClick() {
    const QString dh = SZCXStringGrid->Cells(1, SZCXStringGrid->Row());
    if (dh.isEmpty()) return;
    if (!ConfirmBox(QStringLiteral("确定要删除收支单号为'") + dh +
                    QStringLiteral("'的收支记录吗?")))
        return;
    DeleteSZ(dh);
    CXButtonClick();
}

void TMainForm::PrintButtonClick() {
    PrintCX(kPrintStatement);
}
void TMainForm::BrowseButtonClick() {
    PrintCX(kPreviewStatement);
}

void TMainForm::PrintCX(std::uint8_t mode) {
    if (SZCXStringGrid->CellEmpty(1, 1)) return;
    ShowListingStatement(this, listing_, QString(),
                         mode == kPrintStatement ? StatementOutput::Print
                                                 : StatementOutput::Preview);
}
