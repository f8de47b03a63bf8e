// The income and expense entry pages: twins that differ only in what their
// EntryPage says.
#include "platform/widgets/dialogs.h"
#include "store/ledger.h"
#include "ui/FMain.h"
#include "ui/entry_page.h"

void TMainForm::InitSRPage() {
    InitEntryPage(*incomePage_);
}
void TMainForm::InitZCPage() {
    InitEntryPage(*expensePage_);
}
void TMainForm::SRSaveButtonClick() {
    SaveEntryPage(*incomePage_);
}
void TMainForm::ZCSaveButtonClick() {
    SaveEntryPage(*expensePage_);
}
void TMainForm::SRDateTimePickerChange() {
    EntryDateChange(*incomePage_);
}
void TMainForm::ZCDateTimePickerChange() {
    EntryDateChange(*expensePage_);
}
void TMainForm::SRJEEditKeyPress(char& key) {
    EntryAmountKeyPress(*incomePage_, key);
}
void TMainForm::ZCJEEditKeyPress(char& key) {
    EntryAmountKeyPress(*expensePage_, key);
}

void TMainForm::InitEntryPage(const EntryPage& page) {
    {
        // Setting the date must not renumber on its own: the number follows below.
        const QSignalBlocker quiet(page.datePicker);
        page.datePicker->SetDateTime(Now());
    }
    page.dhEdit->setText(NewDH(page.prefix, page.datePicker->Date()));
    page.itemBox->setCurrentIndex(-1);
    LoadSZItemList(page.itemBox, page.type);
    // A list with nothing to pick would leave the user at the box: the
    // band beside it says so and leads to the item page.
    const bool noItems = page.itemBox->count() == 0;
    page.noItemLabel->setVisible(noItems);
    page.noItemButton->setVisible(noItems);
    page.amountEdit->clear();
    page.remarkMemo->clear();
    SizePageArea(page.groupBox);
}

void TMainForm::EntryDateChange(const EntryPage& page) {
    page.dhEdit->setText(NewDH(page.prefix, page.datePicker->Date()));
}

void TMainForm::EntryAmountKeyPress(const EntryPage& page, char& key) {
    FilterAmountKey(page, key);
}

void TMainForm::SaveEntryPage(const EntryPage& page) {
    TSZItem item;
    if (!ReadEntryPage(page, item)) return;
    SaveSZ(item);
    ShowYE();
    ShowMessage(page.savedMessage);
    InitEntryPage(page);
}
