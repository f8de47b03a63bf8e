// The income and expense entry pages: twins that differ only in what their
// EntryPage says.
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/keypress.h"
#include "store/ledger.h"
#include "ui/FMain.h"
#include "ui/editkeyfilter.h"
#include "ui/entry_page.h"

namespace {

void FocusRefusedField(const EntryPage& page, purso::EntryField field) {
    if (field == purso::EntryField::Amount) {
        page.amountEdit->selectAll();
        page.amountEdit->setFocus();
    } else if (field == purso::EntryField::Item) {
        page.itemBox->setFocus();
    }
}

} // namespace

void TMainForm::InitSRPage() {
    InitEntryPage(*incomePage_);
}
void TMainForm::InitZCPage() {
    InitEntryPage(*expensePage_);
    ShowZCBudget();
}
void TMainForm::SRSaveButtonClick() {
    SaveEntryPage(*incomePage_);
}
void TMainForm::ZCSaveButtonClick() {
    if (const std::optional<TSZItem> saved = SaveEntryPage(*expensePage_))
        TellBudgetOverrun(*saved);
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
    if (key == purso::keys::kEnter) {
        page.remarkMemo->setFocus();
        return;
    }
    key = EditKeyFilter(key, page.amountEdit);
}

std::optional<TSZItem> TMainForm::SaveEntryPage(const EntryPage& page) {
    TSZItem item;
    item.DH = page.dhEdit->text();
    item.ZTName = QStringLiteral("A");
    item.InDate = page.datePicker->DateTime();
    item.SZType = page.type;
    item.SZItem = Trim(page.itemBox->currentText());
    try {
        item.JE = purso::ReadEntryAmount(page.amountEdit->text(), page);
        // A remark keeps its line breaks as CR LF, as typed lines are stored.
        item.Remark =
            page.remarkMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // The day's 999 numbers used up leave the number empty: an entry
        // without a number could never be told apart, so it is not stored.
        purso::ValidateEntry(item);
    } catch (const purso::EEntryRefused& refusal) {
        ShowMessage(refusal.Message());
        FocusRefusedField(page, refusal.Field());
        return std::nullopt;
    }
    SaveSZ(item);
    ShowYE();
    ShowMessage(page.savedMessage);
    InitEntryPage(page);
    return item;
}
