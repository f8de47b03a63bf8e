// The query page grid's menu on an entry's row: its actions, built in one
// place, each on the row's entry.
#include "platform/widgets/guard.h"
#include "ui/FMain.h"
#include "ui/edit_entry_dialog.h"

#include <QMenu>

void TMainForm::QueryGridContextMenu(const QPoint& position) {
    const QModelIndex cell = SZCXStringGrid->indexAt(position);
    if (!cell.isValid()) return;
    const int row = cell.row() + 1;
    const QString dh = SZCXStringGrid->Cells(1, row);
    if (dh.isEmpty()) return; // the one empty row of a range without entries
    SZCXStringGrid->SetRow(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("QueryGridMenu"));
    AddQueryEntryActions(menu, dh);
    // Then, after a separator, the actions of other windows on the row's entry.
    menu.addSeparator();
    AddEntriesWindowAction(menu, dh);
    menu.exec(SZCXStringGrid->viewport()->mapToGlobal(position));
}

// Each action runs once the menu has closed, through the guard.
void TMainForm::AddQueryEntryActions(QMenu& menu, const QString& dh) {
    QAction* edit = menu.addAction(QStringLiteral("修改…"));
    edit->setObjectName(QStringLiteral("EditEntryAction"));
    connect(
        edit, &QAction::triggered, this, [this, dh] { EditListedEntry(dh); }, Qt::QueuedConnection);
    QAction* remove = menu.addAction(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("DeleteEntryAction"));
    connect(
        remove, &QAction::triggered, this, [this] { RunGuarded([this] { DelButtonClick(); }); },
        Qt::QueuedConnection);
}

void TMainForm::EditListedEntry(const QString& dh) {
    RunGuarded([this, &dh] {
        if (!EditEntryInteractively(this, dh)) return;
        ShowYE();
        CXButtonClick();
    });
}
