#include "ui/entry_page.h"

#include "common/core/text.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/keypress.h"
#include "ui/editkeyfilter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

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

bool ReadEntryPage(const EntryPage& page, TSZItem& item) {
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
        return false;
    }
    return true;
}

void FilterAmountKey(const EntryPage& page, char& key) {
    if (key == purso::keys::kEnter) {
        page.remarkMemo->setFocus();
        return;
    }
    key = EditKeyFilter(key, page.amountEdit);
}
