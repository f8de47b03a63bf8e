// The system initialisation page: set the balance, clear the history.
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/keypress.h"
#include "store/backup.h"
#include "store/ledger.h"
#include "ui/FMain.h"
#include "ui/editkeyfilter.h"
#include "ui/logging.h"

void TMainForm::SetSYSInitMode(std::uint8_t state) {
    const bool editing = state == kSYSInitBalanceEditor;
    // Both menu buttons are off while the balance editor is open, so clearing the history cannot
    // start in the middle of an edit.
    SYSInitYEButton->setEnabled(!editing);
    SYSInitCButton->setEnabled(!editing);
    if (!editing) {
        SYSInitYEGroupBox->hide();
        SizePageArea(SYSInitGroupBox);
        return;
    }
    SYSInitYEGroupBox->show();
    SYSInitYEEdit->setText(FloatToStr(GetYE()));
    // The current balance is selected, so typing replaces it.
    SYSInitYEEdit->selectAll();
    SYSInitYEEdit->setFocus();
    SizePageArea(SYSInitGroupBox, SYSInitYEGroupBox);
}

void TMainForm::SYSInitYEButtonClick() {
    SetSYSInitMode(kSYSInitBalanceEditor);
}
void TMainForm::SYSInitYEEscButtonClick() {
    SetSYSInitMode(kSYSInitMenu);
}

void TMainForm::SYSInitYEEditKeyPress(char& key) {
    // Enter only moves the focus to the OK button and stores nothing; other keys go through the
    // filter, whose result replaces the key.
    if (key == purso::keys::kEnter) {
        SYSInitYEOKButton->setFocus();
        return;
    }
    key = EditKeyFilter(key, SYSInitYEEdit);
}

void TMainForm::SYSInitYEOKButtonClick() {
    const QString text = Trim(SYSInitYEEdit->text());
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("请输入要修改的余额,若当前无余额请输入\"0\""));
        SYSInitYEEdit->setFocus();
        return;
    }
    // The text is converted before the backup and the write, so both come after the input has been
    // read.
    const double balance = StrToFloat(text);
    const QString backup = BackupLedger(); // a failed backup stops the change: the box says why
    SetYE(balance);
    qCInfo(purso::lcUi).noquote() << "new balance set; the ledger before it:" << backup;
    SetSYSInitMode(kSYSInitMenu);
    // Read again once the new balance is stored, so the line shows the ledger's value and not the
    // typed text.
    ShowYE();
}

void TMainForm::SYSInitCButtonClick() {
    if (!ConfirmBox(QStringLiteral("确定要清除历史收支记录吗?"))) return;
    // The order matters: the backup must hold the entries that the next call clears, and its path
    // goes to the log so that it can be found later.
    const QString backup = BackupLedger();
    ClearSZ();
    qCInfo(purso::lcUi).noquote() << "history cleared; the ledger before it:" << backup;
}
