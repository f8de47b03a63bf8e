/*
 * Lists the given backups with a summary read from each one and lets the user choose which to
 * restore. The constructor reads every summary before the dialog appears, and accepting restores
 * nothing by itself: the caller asks ChosenPath for the file. Table rows and backups_ share one
 * order, so sorting the table alone would make ChosenPath return the wrong file.
 */
#include "ui/restore_dialog.h"

#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "ui/read_only_table.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QStringList SummaryCells(const BackupFile& backup) {
    // The C locale keeps the size text the same on every system: 1536 bytes reads "1.50 KiB".
    const QStringList head{backup.Modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           QLocale::c().formattedDataSize(backup.Size)};
    // Both outcomes add two cells to the two in head, so each row fills the four columns. Catching
    // here, per backup, lets one unreadable file leave the other rows intact.
    try {
        const LedgerSummary summary = SummaryOf(backup);
        return head + QStringList{QString::number(summary.Entries),
                                  FloatToStr(summary.Balance) + QStringLiteral(" 元")};
    } catch (const Exception& error) {
        // A damaged backup is still listed, so the user sees why it cannot be used.
        return head + QStringList{QStringLiteral("无法读取"), error.Message()};
    }
}

} // namespace

TRestoreDialog::TRestoreDialog(const QList<BackupFile>& backups, QWidget* parent)
    : QDialog(parent), backups_(backups), table_(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("恢复备份"));
    setSizeGripEnabled(true);
    resize(620, 360);
    table_->setObjectName(QStringLiteral("BackupTable"));
    QList<QStringList> rows;
    for (const BackupFile& backup : backups)
        rows.append(SummaryCells(backup));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    FillReadOnlyTable(table_,
                      {QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("记录数"),
                       QStringLiteral("余额")},
                      rows);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* restore = buttons->addButton(QStringLiteral("恢复"), QDialogButtonBox::AcceptRole);
    restore->setObjectName(QStringLiteral("RestoreButton"));
    // With no backups there is nothing to choose, which leaves cancelling.
    restore->setEnabled(!backups.isEmpty());
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
}

// Gives an empty path when no row is current.
QString TRestoreDialog::ChosenPath() const {
    const int row = table_->currentRow();
    return row >= 0 && row < backups_.size() ? backups_[row].Path : QString();
}
