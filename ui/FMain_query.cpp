// The query page: a range of days listed and totalled, single deletions, and
// the statement.
#include "common/cleargrid.h"
#include "common/core/numbers.h"
#include "common/roundfloat.h"
#include "platform/widgets/dialogs.h"
#include "report/BB_CXSZ.h"
#include "store/ledger.h"
#include "ui/FMain.h"

#include <string_view>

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

QString TotalText(double total) {
    return FloatToStr(RoundFloat(2, total)) + QStringLiteral(" 元");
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
    QuerySZ(SZCXStringGrid, DateTimePicker1->Date(), DateTimePicker2->Date());
    SumCX();
    SizePageArea(CXGroupBox);
}

// The totals come from the grid's texts. They are read as UTF-8 in place,
// with no QString per cell; a text that is no number goes the long way, so
// that its error names it.
void TMainForm::SumCX() {
    double income = 0;
    double expense = 0;
    const std::string_view incomeType = "收入";
    for (int row = 1; row < SZCXStringGrid->RowCount(); ++row) {
        const std::string_view text = SZCXStringGrid->CellUtf8(5, row);
        if (text.empty()) continue;
        double amount = 0;
        if (!TryStrToFloat(text, amount)) amount = StrToFloat(SZCXStringGrid->Cells(5, row));
        (SZCXStringGrid->CellUtf8(3, row) == incomeType ? income : expense) += amount;
    }
    SRLabel->setText(TotalText(income));
    ZCLabel->setText(TotalText(expense));
}

void TMainForm::CXButtonClick() {
    QuerySZ(SZCXStringGrid, DateTimePicker1->Date(), DateTimePicker2->Date());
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
    TBB_CXSZForm form(this);
    form.TitleQRLabel->Caption = FormatYMD(DateTimePicker1->Date()) + QStringLiteral("至") +
                                 FormatYMD(DateTimePicker2->Date()) + QStringLiteral("收支查询");
    form.SUMSRQRLabel->Caption = SRLabel->text();
    form.SUMZCQRLabel->Caption = ZCLabel->text();
    if (mode == kPrintStatement)
        form.QuickRep1->Print();
    else
        form.QuickRep1->Preview();
}
