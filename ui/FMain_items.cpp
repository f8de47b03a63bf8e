// The item settings page: the catalogue's grid and its editor, in three modes.
#include "common/core/text.h"
#include "platform/widgets/dialogs.h"
#include "store/ledger.h"
#include "ui/FMain.h"

void TMainForm::SetSZItemMode(std::uint8_t mode) {
    SZItemEditMode = mode;
    const bool browsing = mode == kSZItemBrowseMode;
    for (QWidget* control :
         {static_cast<QWidget*>(SZItemStringGrid), static_cast<QWidget*>(SZItemAddButton),
          static_cast<QWidget*>(SZItemEditButton), static_cast<QWidget*>(SZItemDelButton)})
        control->setEnabled(browsing);
    if (browsing) {
        SZItemEditGroupBox->hide();
        LoadSZItemGrid(SZItemStringGrid);
        SizePageArea(SZItemGroupBox);
        return;
    }
    const int row = SZItemStringGrid->Row();
    const bool adding = mode == kSZItemAddMode;
    SZItemEditGroupBox->setTitle(adding ? QStringLiteral("添加收支项目")
                                        : QStringLiteral("修改收支项目"));
    SZItemEditItemEdit->setText(adding ? QString() : SZItemStringGrid->Cells(1, row));
    const bool income = SZItemStringGrid->Cells(2, row) == QStringLiteral("收入");
    SZItemEditTypeComboBox->setCurrentIndex(adding ? -1 : (income ? 0 : 1));
    SZItemEditGroupBox->show();
    SZItemEditItemEdit->setFocus();
    SizePageArea(SZItemGroupBox, SZItemEditGroupBox);
}

void TMainForm::SZItemAddButtonClick() {
    SetSZItemMode(kSZItemAddMode);
}

void TMainForm::SZItemEditButtonClick() {
    if (SZItemStringGrid->CellEmpty(1, SZItemStringGrid->Row())) {
        ShowMessage(QStringLiteral("请在列表中选择要修改的收支项目!"));
        return;
    }
    SetSZItemMode(kSZItemEditMode);
}

void TMainForm::SZItemEditEscButtonClick() {
    SetSZItemMode(kSZItemBrowseMode);
}

void TMainForm::SZItemDelButtonClick() {
    const int row = SZItemStringGrid->Row();
    if (SZItemStringGrid->CellEmpty(1, row)) {
        ShowMessage(QStringLiteral("请在列表中选择要删除的收支项目!"));
        return;
    }
    if (!ConfirmBox(QStringLiteral("确定要删除所选的收支项目吗?"))) return;
    DeleteSZItem(SZItemStringGrid->Cells(1, row), SZItemStringGrid->Cells(2, row));
    SetSZItemMode(kSZItemBrowseMode);
}

void TMainForm::SZItemEditOKButtonClick() {
    if (SZItemEditMode != kSZItemAddMode && SZItemEditMode != kSZItemEditMode) return;
    const bool adding = SZItemEditMode == kSZItemAddMode;
    const auto name = [this] { return Trim(SZItemEditItemEdit->text()); };
    const auto type = [this] { return SZItemEditTypeComboBox->currentText(); };
    if (name().isEmpty()) {
        ShowMessage(adding ? QStringLiteral("请输入收支项目名称!")
                           : QStringLiteral("请输入修改后的收支项目名称!"));
        SZItemEditItemEdit->selectAll();
        SZItemEditItemEdit->setFocus();
        return;
    }
    if (type().isEmpty()) {
        ShowMessage(adding ? QStringLiteral("请选择收支项目类型!")
                           : QStringLiteral("请选择修改后的收支项目类型!"));
        SZItemEditTypeComboBox->setFocus();
        return;
    }
    const int row = SZItemStringGrid->Row();
    const QString currentName = SZItemStringGrid->Cells(1, row);
    const QString currentType = SZItemStringGrid->Cells(2, row);
    const bool unchanged = !adding && name() == currentName && type() == currentType;
    if (!unchanged && SZItemExists(name(), type())) {
        ShowMessage(adding ? QStringLiteral("系统中已存在该收支项目，不能重复添加!")
                           : QStringLiteral("系统中已存在该收支项目，不能将项目修改为此名称!"));
        return;
    }
    if (adding)
        AddSZItem(name(), type());
    else
        UpdateSZItem(currentName, currentType, name(), type());
    SetSZItemMode(kSZItemBrowseMode);
}
