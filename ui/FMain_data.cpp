// The data page: bills brought in from the payment apps, backups taken and
// restored from the window.
#include "common/core/errors.h"
#include "exchange/bill_import.h"
#include "exchange/bill_reader.h"
#include "platform/widgets/dialogs.h"
#include "store/backup.h"
#include "store/backup_catalog.h"
#include "store/restore.h"
#include "ui/FMain.h"
#include "ui/import_dialog.h"
#include "ui/restore_dialog.h"

#include <QFileInfo>
#include <QStandardPaths>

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
    Bill bill;
    try {
        bill = ReadBill(path);
    } catch (const EConvertError& error) {
        // A file we cannot read changes nothing: the user is told and may pick another.
        ShowMessage(error.Message());
        return;
    }
    const ImportPlan plan = PlanImport(std::move(bill));
    TImportDialog dialog(plan, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString done = RunImport(plan, dialog.Mapping(), dialog.Overrides());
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
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().isEmpty()) return;
    if (!ConfirmBox(
            QStringLiteral("恢复后，当前账本将被所选备份替换（当前账本会先备份）。确定要恢复吗?")))
        return;
    const QString chosen = dialog.ChosenPath();
    RestoreBackup(chosen);
    ShowYE();
    ShowLastBackup();
    ShowMessage(QStringLiteral("已用备份“%1”恢复账本。").arg(QFileInfo(chosen).fileName()));
}
