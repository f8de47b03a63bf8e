// "图表" on the query page: the listed range's figures into the chart window.
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "store/chart_figures.h"
#include "ui/FMain.h"
#include "ui/chart_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScreen>

namespace {

// Up to this many listed rows the figures come at once; beyond, with a progress dialog.
constexpr int kQuietRows = 10000;
// The dialog and the windows behind it repaint this often while the figures are read.
constexpr qint64 kRepaintMsecs = 40;

// Reads the figures with "正在统计…" up and the windows repainting; nullopt on "取消".
std::optional<ChartFigures> ReadWithProgress(QWidget* parent, const Listing& listing) {
    if (listing.Count() <= kQuietRows) return ReadChartFigures(listing);
    QProgressDialog progress(QStringLiteral("正在统计…"), QStringLiteral("取消"), 0, 100, parent);
    progress.setObjectName(QStringLiteral("ChartProgress"));
    progress.setWindowTitle(Application->Title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // It stays up at 100% until the figures are handed over, and "取消" counts until then.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    return ReadChartFigures(listing, [&](int done, int total) {
        if (done < total && sinceRepaint.elapsed() < kRepaintMsecs) return true;
        sinceRepaint.restart();
        progress.setValue(done * 100 / total);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

} // namespace

void TMainForm::ChartButtonClick() {
    if (SZCXStringGrid->CellEmpty(1, 1)) {
        ShowMessage(QStringLiteral("没有可显示的记录。"));
        return;
    }
    const std::optional<ChartFigures> figures = ReadWithProgress(this, *listing_);
    if (!figures) return;
    if (!chartForm_) {
        chartForm_ = new TChartForm(this);
        if (const QScreen* screen = this->screen())
            chartForm_->move(screen->availableGeometry().center() - chartForm_->rect().center());
    }
    chartForm_->ShowFigures(*figures);
    chartForm_->show();
    chartForm_->raise();
    chartForm_->activateWindow();
}
