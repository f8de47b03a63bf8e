// Recurring entries: "定期收支…" on the data page opens the templates'
// window; the due ones are asked about once the window shows (after it is on
// screen, never delaying it) and again when the date changes while Purso runs.
#include "platform/widgets/guard.h"
#include "store/dm.h"
#include "store/recurring.h"
#include "ui/FMain.h"
#include "ui/due_dialog.h"
#include "ui/recurring_window.h"

#include <QTimer>

namespace {

// How often the date is looked at: a new day is noticed within a minute.
constexpr int kDateCheckMs = 60 * 1000;

bool LedgerWritable() {
    return DM && DM->ADOConnection1.Connected() && !DM->ADOConnection1.ReadOnly();
}

} // namespace

void TMainForm::RecurringButtonClick() {
    TRecurringWindow window(this);
    window.exec();
    // A template whose first days lie in the past is due at once.
    CheckDueRecurring();
}

void TMainForm::StartDueChecks() {
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { CheckDueRecurring(); }); });
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("RecurringDateTimer"));
    timer->setInterval(kDateCheckMs);
    connect(timer, &QTimer::timeout, this, [this] {
        if (DateTimeToDate(Date()) != dueCheckedOn_) RunGuarded([this] { CheckDueRecurring(); });
    });
    timer->start();
}

void TMainForm::CheckDueRecurring() {
    if (dueDialogShown_ || !LedgerWritable()) return;
    dueCheckedOn_ = DateTimeToDate(Date());
    const QList<purso::DueOccurrence> due = purso::DueOccurrences(dueCheckedOn_);
    if (due.isEmpty()) return;
    TDueDialog dialog(due, this);
    dueDialogShown_ = true;
    dialog.exec();
    dueDialogShown_ = false;
    if (dialog.Checked().isEmpty()) return;
    if (dialog.Chosen() == TDueDialog::Choice::Post) {
        purso::PostOccurrences(dialog.Checked());
        ShowYE();
    } else if (dialog.Chosen() == TDueDialog::Choice::Skip) {
        purso::SkipOccurrences(dialog.Checked());
    }
}
