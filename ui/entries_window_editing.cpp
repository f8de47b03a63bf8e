// "收支明细"'s own changes to entries: "修改…" (double-click, Enter, the row's
// menu), "删除" with the query page's question, and "撤销删除" (Ctrl+Z), which
// puts back the deletions of this window, the last one first.
#include "platform/widgets/dialogs.h"
#include "platform/widgets/guard.h"
#include "store/deleted_entries.h"
#include "ui/edit_entry_dialog.h"
#include "ui/entries_model.h"
#include "ui/entries_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace {

// The action belongs to the given widget, but its shortcut works only on widgets it is later added
// to with addAction. Empty keys mean no shortcut.
QAction* RowAction(QWidget* window, const char* name, const QString& text, const QKeySequence& keys,
                   Qt::ShortcutContext context) {
    auto* action = new QAction(text, window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setShortcutContext(context);
    return action;
}

} // namespace

void TEntriesWindow::AddEntryActions() {
    EditAction = RowAction(this, "EditEntryAction", u"修改…"_s, {}, Qt::WidgetShortcut);
    // With the widget context Del deletes an entry only while the table has the focus; in the
    // filter bar's fields it keeps its usual meaning. Undo, in contrast, answers anywhere in the
    // window.
    DeleteAction = RowAction(EntriesTable, "DeleteEntryAction", u"删除"_s,
                             QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut);
    UndoDeleteAction = RowAction(this, "UndoDeleteAction", u"撤销删除"_s,
                                 QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::WindowShortcut);
    EntriesTable->addAction(DeleteAction);
    addAction(UndoDeleteAction);
    UndoDeleteAction->setEnabled(false);
    // Edit, delete and undo are all posted, so their dialogs open after the triggering key, click
    // or menu has been dealt with.
    connect(EditAction, &QAction::triggered, this, [this] { Queued([this] { EditCurrent(); }); });
    connect(DeleteAction, &QAction::triggered, this,
            [this] { Queued([this] { DeleteCurrent(); }); });
    connect(UndoDeleteAction, &QAction::triggered, this,
            [this] { Queued([this] { UndoDelete(); }); });
    connect(EntriesTable, &QAbstractItemView::doubleClicked, this,
            [this] { Queued([this] { EditCurrent(); }); });
    EntriesTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EntriesTable, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { RunGuarded([&] { RowMenu(position); }); });
}

// The menu runs in the click's handler; what it chooses runs once it has closed.
void TEntriesWindow::RowMenu(const QPoint& position) {
    // The position is in viewport coordinates, which is why indexAt takes it as it is and the menu
    // is mapped through the viewport, not the table.
    const QModelIndex cell = EntriesTable->indexAt(position);
    // The handlers act on the current row and not on the clicked one, so the click has to make its
    // row current first.
    if (cell.isValid()) EntriesTable->setCurrentIndex(cell);
    // A click below the last row hits no cell: both actions are greyed, even though some other row
    // may still be current.
    EditAction->setEnabled(cell.isValid());
    DeleteAction->setEnabled(cell.isValid());
    QMenu menu(this);
    menu.setObjectName(u"EntriesRowMenu"_s);
    menu.addAction(EditAction);
    menu.addAction(DeleteAction);
    menu.addSeparator();
    menu.addAction(UndoDeleteAction);
    menu.exec(EntriesTable->viewport()->mapToGlobal(position));
    // Enter and Del use these same actions, and a disabled action does not trigger; left greyed,
    // the keys would stay dead after a click on empty space.
    EditAction->setEnabled(true);
    DeleteAction->setEnabled(true);
}

// The number is read before the dialog opens. When the dialog returns false, neither the signal
// nor a new selection follows.
void TEntriesWindow::EditCurrent() {
    const QString dh = CurrentVoucher();
    if (dh.isEmpty() || !EditEntryInteractively(this, dh)) return;
    Changed(dh);
}

void TEntriesWindow::DeleteCurrent() {
    const QString dh = CurrentVoucher();
    if (dh.isEmpty()) return;
    if (!ConfirmBox(u"确定要删除收支单号为'"_s + dh + u"'的收支记录吗?"_s)) return;
    const QList<qint64> kept = purso::DeleteEntries({dh});
    // Each deletion is one element, so undo works as a stack: after deleting A and then B, the
    // first undo brings back B and the second A. An empty result adds nothing that could be
    // undone.
    if (!kept.isEmpty()) deletions_.push_back(kept);
    UndoDeleteAction->setEnabled(!deletions_.isEmpty());
    // No number is passed because the entry is gone; Refresh then stays at the same place in the
    // table.
    Changed(QString());
}

void TEntriesWindow::UndoDelete() {
    if (deletions_.isEmpty()) return;
    // Forgotten once put back: a failure leaves it to be tried again.
    const QStringList restored = purso::RestoreDeletedEntries(deletions_.last());
    deletions_.removeLast();
    UndoDeleteAction->setEnabled(!deletions_.isEmpty());
    // value(0) gives an empty string for an empty list, so Refresh falls back to the row's place
    // instead of looking for an entry.
    Changed(restored.value(0));
}

// Directly connected listeners run before the table is selected again. Every write of an entry
// from this window ends here.
void TEntriesWindow::Changed(const QString& dh) {
    emit EntriesChanged();
    Refresh(dh);
}

// Enter on a row is "修改…"; the table would only move to the next row.
bool TEntriesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EntriesTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Modifiers are not looked at, and
        // returning true keeps the key from the table even when the action is disabled.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditAction->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
