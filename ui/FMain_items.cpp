// The item settings page: the catalogue's grid and its editor, in three modes.
#include "common/core/text.h"
#include "platform/widgets/dialogs.h"
#include "store/entry_rules.h"
#include "store/item_changes.h"
#include "store/item_rules.h"
#include "store/ledger.h"
#include "ui/FMain.h"

namespace {

// What goes with a deleted item, one line each ("一并删除：定期收支 2 笔");
// nothing when nothing depends on it.
QString GoesWithItemText(const QStringList& dependents) {
    // Every dependent brings its own leading line break, so the result can be appended straight to
    // the question; an empty list leaves the question unchanged.
    QString text;
    for (const QString& dependent : dependents)
        text += QStringLiteral("\n一并删除：") + dependent;
    return text;
}

} // namespace

void TMainForm::SetSZItemMode(std::uint8_t mode) {
    SZItemEditMode = mode;
    const bool browsing = mode == kSZItemBrowseMode;
    // The grid stays locked while the editor is open, because the OK handler reads the item to
    // change from the current row again. If the user could move the row meanwhile, the change
    // would land on another item.
    for (QWidget* control :
         {static_cast<QWidget*>(SZItemStringGrid), static_cast<QWidget*>(SZItemAddButton),
          static_cast<QWidget*>(SZItemEditButton), static_cast<QWidget*>(SZItemDelButton)})
        control->setEnabled(browsing);
    if (browsing) {
        SZItemEditGroupBox->hide();
        // Adding, changing, deleting and cancelling all come back through this branch, so the
        // reload here is what brings the grid up to date.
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
    // The index is tied to the box's order: 0 for income, 1 for anything else, and -1 leaves the
    // type unchosen for a new item.
    SZItemEditTypeComboBox->setCurrentIndex(adding ? -1 : (income ? 0 : 1));
    SZItemEditGroupBox->show();
    SZItemEditItemEdit->setFocus();
    SizePageArea(SZItemGroupBox, SZItemEditGroupBox);
}

void TMainForm::SZItemAddButtonClick() {
    SetSZItemMode(kSZItemAddMode);
}

void TMainForm::SZItemEditButtonClick() {
    // The current row can be an empty one, so the name cell decides whether there is an item to
    // edit.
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
    const QString item = SZItemStringGrid->Cells(1, row);
    const QString type = SZItemStringGrid->Cells(2, row);
    // The dependents are looked up before the question, so the user sees what else will go before
    // agreeing. Name and type together identify the item, here and in the deletion.
    if (!ConfirmBox(QStringLiteral("确定要删除所选的收支项目吗?") +
                    GoesWithItemText(purso::ItemDependents(item, type))))
        return;
    purso::DeleteItemWithDependents(item, type);
    SetSZItemMode(kSZItemBrowseMode);
}

void TMainForm::SZItemEditOKButtonClick() {
    // In browse mode, or before a mode was ever set (0), there is no edit to store.
    if (SZItemEditMode != kSZItemAddMode && SZItemEditMode != kSZItemEditMode) return;
    const ItemEdit edit = SZItemEditMode == kSZItemAddMode ? ItemEdit::Add : ItemEdit::Change;
    const QString name = Trim(SZItemEditItemEdit->text());
    const QString type = SZItemEditTypeComboBox->currentText();
    const int row = SZItemStringGrid->Row();
    // When adding, these are just the values of whatever row is current; the edit kind passed
    // along tells the check which case it has.
    const QString currentName = SZItemStringGrid->Cells(1, row);
    const QString currentType = SZItemStringGrid->Cells(2, row);
    const ItemFault fault = CheckItemEdit(edit, name, type, currentName, currentType);
    // A fault returns before anything is written and leaves the editor open with the user's text,
    // with the focus on the missing name or type.
    if (fault != ItemFault::None) {
        ShowMessage(ItemFaultMessage(edit, fault));
        if (fault == ItemFault::NoName) {
            SZItemEditItemEdit->selectAll();
            SZItemEditItemEdit->setFocus();
        } else if (fault == ItemFault::NoType) {
            SZItemEditTypeComboBox->setFocus();
        }
        return;
    }
    if (edit == ItemEdit::Add)
        AddSZItem(name, type);
    else {
        // Both the old and the new pair are passed, so what depends on the item can be found under
        // the old one and moved to the new.
        purso::RenameItemWithDependents(currentName, currentType, name, type);
    }
    SetSZItemMode(kSZItemBrowseMode);
}
