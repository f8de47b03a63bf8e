// "已删除的记录…" on the data page: the deletions kept, restored from a list.
#include "platform/widgets/dialogs.h"
#include "store/deleted_entries.h"
#include "ui/FMain.h"
#include "ui/deleted_entries_dialog.h"

void TMainForm::DeletedEntriesButtonClick() {
    const QList<purso::DeletedEntry> kept = purso::DeletedEntries();
    // Stops before an empty list would open, and tells how long deletions are kept.
    if (kept.isEmpty()) {
        ShowMessage(QStringLiteral("没有已删除的记录（删除的记录保留 %1 天）。")
                        .arg(purso::kKeptDeletionDays));
        return;
    }
    TDeletedEntriesDialog dialog(kept, this);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenIds().isEmpty()) return;
    // The message counts and names the numbers that the restore returns, not the ids ticked in the
    // dialog.
    const QStringList numbers = purso::RestoreDeletedEntries(dialog.ChosenIds());
    // Read after the restore, so the balance line is current behind the message.
    ShowYE();
    ShowMessage(QStringLiteral("已恢复 %1 条记录：%2")
                    .arg(numbers.size())
                    .arg(numbers.join(QStringLiteral("、"))));
}
