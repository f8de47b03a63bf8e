/*
 * Shows a percentage during long work and reports cancellation; at or below the row threshold no
 * dialog exists and Update just lets the work go on.
 */
#include "platform/widgets/progress_window.h"

#include <QProgressDialog>

ProgressWindow::ProgressWindow(const QString& text, int rows, QWidget* parent) {
    if (rows <= kShownAbove) return;
    dialog_ = std::make_unique<QProgressDialog>(text, QStringLiteral("取消"), 0, 100, parent);
    dialog_->setObjectName(QStringLiteral("ProgressWindow"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    // Reaching 100 neither hides nor resets the window; it goes with this object.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
}

ProgressWindow::~ProgressWindow() = default;

// Only a new percentage is shown: a modal dialog runs the events on every value.
bool ProgressWindow::Update(int done, int total) {
    if (!dialog_) return true;
    // Widened before multiplying, as 30,000,000 * 100 overflows an int.
    const int percent = total > 0 ? int(qint64(done) * 100 / total) : 100;
    if (percent != percent_) {
        percent_ = percent;
        dialog_->setValue(percent);
    }
    return !dialog_->wasCanceled();
}
