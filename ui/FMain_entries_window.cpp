// The main window's ways into "收支明细": Ctrl+F, the data page's "收支明细…"
// and the query grid's "在明细窗口中查看…".
#include "platform/widgets/guard.h"
#include "store/listing.h"
#include "ui/FMain.h"
#include "ui/entries_window.h"

#include <QMenu>

TEntriesWindow* TMainForm::OpenEntriesWindow() {
    if (!entriesWindow_) {
        entriesWindow_ = new TEntriesWindow(this);
        connect(entriesWindow_, &TEntriesWindow::EntriesChanged, this, [this] { ShowYE(); });
    }
    entriesWindow_->show();
    entriesWindow_->raise();
    entriesWindow_->activateWindow();
    return entriesWindow_;
}

void TMainForm::EntriesWindowButtonClick() {
    OpenEntriesWindow();
}

void TMainForm::ShowInEntriesWindow(const QString& dh) {
    if (!listing_) return;
    const ListingQuery& range = listing_->Query();
    OpenEntriesWindow()->ShowEntryOfRange(DateTimeToDate(range.From), DateTimeToDate(range.To), dh);
}

// It runs once the menu has closed, through the guard.
void TMainForm::AddEntriesWindowAction(QMenu& menu, const QString& dh) {
    QAction* show = menu.addAction(QStringLiteral("在明细窗口中查看…"));
    show->setObjectName(QStringLiteral("ShowInEntriesWindowAction"));
    connect(
        show, &QAction::triggered, this,
        [this, dh] { RunGuarded([this, &dh] { ShowInEntriesWindow(dh); }); }, Qt::QueuedConnection);
}
