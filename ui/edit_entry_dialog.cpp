/*
 * Edits one stored entry in a dialog whose fields are held in an EntryPage, so that ReadEntryPage
 * and FilterAmountKey can work on it. EditEntryInteractively loads the entry by its number and
 * runs the dialog; DialogPage makes the widgets and fills in all but the type and item, which
 * TypeChanged keeps in step. Save reads the page back and passes it to EditSZ under the number the
 * dialog was opened with. The dialog is accepted only after EditSZ has returned.
 */
#include "ui/edit_entry_dialog.h"

#include "common/core/numbers.h"
#include "platform/widgets/datepicker.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/keypress.h"
#include "store/entry_edit.h"
#include "store/ledger.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the widget in its own type, so that it can be made, named and put into the page within
// one expression.
template <class Widget> Widget* Named(Widget* widget, const char* name, const QString& caption) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(caption);
    return widget;
}

EntryPage DialogPage(QWidget* dialog, const TSZItem& entry) {
    // The members are filled by position, the type's texts first as the base part; the null ones
    // have no widget in this dialog. The order has to follow the declaration of EntryPage.
    EntryPage page{purso::EntryTextsOf(entry.SZType),
                   nullptr,
                   Named(new QLineEdit(dialog), "DHEdit", QStringLiteral("收支单号")),
                   Named(new TDateTimePicker(dialog), "DatePicker", QStringLiteral("日期")),
                   Named(new QComboBox(dialog), "ItemComboBox", QStringLiteral("收支项目")),
                   Named(new QLineEdit(dialog), "AmountEdit", QStringLiteral("金额")),
                   Named(new QPlainTextEdit(dialog), "RemarkMemo", QStringLiteral("备注")),
                   nullptr,
                   nullptr};
    page.dhEdit->setReadOnly(true);
    page.dhEdit->setText(entry.DH);
    page.datePicker->SetDateTime(entry.InDate);
    page.amountEdit->setText(FloatToStr(entry.JE));
    // Shown as typed lines: the stored CR LF is one line end.
    page.remarkMemo->setPlainText(
        QString(entry.Remark).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return page;
}

} // namespace

TEditEntryDialog::TEditEntryDialog(const TSZItem& entry, QWidget* parent)
    : QDialog(parent), dh_(entry.DH), originalItem_(entry.SZItem), originalType_(entry.SZType),
      page_(DialogPage(this, entry)),
      typeBox_(Named(new QComboBox(this), "TypeComboBox", QStringLiteral("收支类型"))) {
    setWindowTitle(QStringLiteral("修改收支记录"));
    typeBox_->addItems({purso::kIncomeType, purso::kExpenseType});
    typeBox_->setCurrentText(entry.SZType);
    // Called by hand because the type box is connected only further down; connected earlier,
    // filling the box would already run it.
    TypeChanged();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("收支单号"), page_.dhEdit);
    form->addRow(QStringLiteral("收支类型"), typeBox_);
    form->addRow(QStringLiteral("日期"), page_.datePicker);
    form->addRow(QStringLiteral("收支项目"), page_.itemBox);
    form->addRow(QStringLiteral("金额"), page_.amountEdit);
    form->addRow(QStringLiteral("备注"), page_.remarkMemo);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("SaveButton"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    // Save hangs on the button's click, and the box's accepted signal is left unconnected, so a
    // page that is refused keeps the dialog open with what was typed.
    ConnectGuarded(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ConnectGuarded(typeBox_, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(); });
    // Esc closes the dialog from the amount box too, as from any other.
    SetOnKeyPress(page_.amountEdit, [this](char& key) {
        if (key != purso::keys::kEscape) FilterAmountKey(page_, key);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// The items offered are the chosen type's; the entry's own item stays
// offered for its own type when the catalogue no longer holds it.
void TEditEntryDialog::TypeChanged() {
    // Assigns only the base part of page_: the texts become the chosen type's while the pointers
    // to the widgets stay. It comes first because the item list is loaded by page_.type.
    static_cast<purso::EntryTexts&>(page_) = purso::EntryTextsOf(typeBox_->currentText());
    LoadSZItemList(page_.itemBox, page_.type);
    if (page_.type == originalType_ && page_.itemBox->findText(originalItem_) < 0)
        page_.itemBox->insertItem(0, originalItem_);
    // Under another type without an item of that name findText gives -1 and the box shows no
    // choice, so an item of the wrong type is not carried over. Returning to the first type
    // selects the original item again, not one picked in between.
    page_.itemBox->setCurrentIndex(page_.itemBox->findText(originalItem_));
}

void TEditEntryDialog::Save() {
    TSZItem item;
    if (!ReadEntryPage(page_, item)) return;
    try {
        // dh_ is the number the entry had when the dialog opened and is what finds it. The result
        // may carry another number, which is kept in saved_ and told to the user.
        const purso::EditResult result =
            purso::EditSZ(dh_, {item.SZType, item.InDate, item.SZItem, item.JE, item.Remark});
        saved_ = result.DH;
        if (result.Renumbered) ShowMessage(QStringLiteral("单号已改为 %1").arg(result.DH));
    } catch (const purso::EEntryGone& gone) {
        // Nothing left to correct: the user is told and the dialog goes.
        ShowMessage(gone.Message());
        reject();
        // Without this return the code would go on to accept(), and the caller would take the
        // entry as changed. Other exceptions leave Save before accept() as well, so the dialog
        // stays open for them.
        return;
    }
    accept();
}

// True only when the change was stored; cancelling and an entry that is already gone both give
// false. The entry is read anew here, so the dialog starts from what is stored and not from what a
// list shows.
bool EditEntryInteractively(QWidget* parent, const QString& dh) {
    TSZItem entry;
    try {
        entry = purso::StoredEntry(dh);
    } catch (const purso::EEntryGone& gone) {
        ShowMessage(gone.Message());
        return false;
    }
    TEditEntryDialog dialog(entry, parent);
    return dialog.exec() == QDialog::Accepted;
}
