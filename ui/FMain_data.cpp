// The data page: bills brought in from the payment apps and other tables, backups taken and
// restored from the window.
#include "platform/widgets/dialogs.h"
#include "store/backup.h"
#include "store/backup_catalog.h"
#include "store/restore.h"
#include "ui/FMain.h"
#include "ui/bill_import_flow.h"
#include "ui/restore_dialog.h"

#include <QFileInfo>
#include <QStandardPaths>

// The plan box goes in as the second box, so its width is added to the page area while the height
// comes from the data box alone.
void TMainForm::InitDataPage() {
    ShowLastBackup();
    SizePageArea(DataGroupBox, PlanGroupBox);
}

void TMainForm::SpeedButton6Click() {
    InitDataPage();
    OpenPage(TabSheet6);
}

void TMainForm::ShowLastBackup() {
    const QList<BackupFile> backups = ListBackups();
    // The first element is shown as the last backup, so this relies on the list starting with the
    // newest; an empty list is caught before first() is called.
    LastBackupLabel->setText(backups.isEmpty() ? QStringLiteral("上次备份：无")
                                               : QStringLiteral("上次备份：") +
                                                     backups.first().Modified.toString(
                                                         QStringLiteral("yyyy-MM-dd HH:mm")));
}

void TMainForm::ImportBillButtonClick() {
    const QString path =
        AskOpenFile({QStringLiteral("导入账单"),
                     QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                     QStringLiteral("账单文件 (*.csv *.xlsx)")});
    if (path.isEmpty()) return;
    const QString done = ImportBillFile(path, this);
    // An empty result text leaves the balance and the backup line as they were and shows no
    // message.
    if (done.isEmpty()) return;
    ShowYE();
    ShowLastBackup();
    ShowMessage(done);
}

void TMainForm::BackupNowButtonClick() {
    const QString path = BackupLedger();
    ShowLastBackup();
    ShowMessage(QStringLiteral("已备份到 %1").arg(QFileInfo(path).fileName()));
}

void TMainForm::RestoreBackupButtonClick() {
    const QList<BackupFile> backups = ListBackups();
    if (backups.isEmpty()) {
        ShowMessage(QStringLiteral("还没有备份，无法恢复。"));
        return;
    }
    TRestoreDialog dialog(backups, this);
    // Closing the dialog with nothing chosen counts as a cancel, so the confirmation below always
    // has a file behind it.
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().isEmpty()) return;
    if (!ConfirmBox(
            QStringLiteral("恢复后，当前账本将被所选备份替换（当前账本会先备份）。确定要恢复吗?")))
        return;
    const QString chosen = dialog.ChosenPath();
    RestoreBackup(chosen);
    // The entry, query and item pages load their data when opened, but the balance line stays on
    // screen, so it is read again here.
    ShowYE();
    ShowLastBackup();
    ShowMessage(QStringLiteral("已用备份“%1”恢复账本。").arg(QFileInfo(chosen).fileName()));
}
