#include "ui/listing_output.h"

#include "exchange/listing_export.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/progress_window.h"
#include "report/BB_CXSZ.h"
#include "store/chart_figures.h"
#include "store/listing.h"
#include "ui/chart_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// Asks where to write, in one of the given types; cancelled: an empty path.
SaveFileAnswer AskExportTarget(const std::vector<ExportFileType>& types, const Listing& listing) {
    SaveFileRequest request{u"导出"_s,
                            DocumentsFolder(),
                            ExportFileName(listing.Query().From, listing.Query().To),
                            ExportFilters(types),
                            {}};
    for (const ExportFileType& type : types)
        request.Suffixes << type.Suffix;
    return AskSaveFile(request);
}

// Writes the file with a progress window over a long listing; the notice
// tells where it went. Cancelled: no file and no notice.
void RunExport(ExportFormat format, const ListingExport& listing, int rows, const QString& path,
               QWidget* window) {
    ProgressWindow progress(u"正在导出…"_s, rows, window);
    XlsxTextChanges changes;
    const bool written = ExportListing(
        format, listing, path, [&](int done, int total) { return progress.Update(done, total); },
        &changes);
    if (written) ShowMessage(ExportNotice(rows, path, changes));
}

// The preview's "导出PDF": the pages it shows, as the PDF of "导出".
void ExportStatementPdf(TBB_CXSZForm& form, const Listing& listing) {
    const SaveFileAnswer answer = AskExportTarget({ExportFileTypeOf(ExportFormat::Pdf)}, listing);
    if (answer.Path.isEmpty()) return;
    RunExport(ExportFormat::Pdf, ListingExportOf(listing, form.QuickRep1),
              form.QuickRep1->DataSet->RecordCount(), answer.Path, QApplication::activeWindow());
}

// Up to this many listed rows the figures come at once; beyond, with a progress dialog.
constexpr int kQuietRows = 10000;
// The dialog and the windows behind it repaint this often while the figures are read.
constexpr qint64 kRepaintMsecs = 40;

// Reads the figures with "正在统计…" up and the windows repainting; nullopt on "取消".
std::optional<ChartFigures> ReadWithProgress(QWidget* parent, const Listing& listing) {
    if (listing.Count() <= kQuietRows) return ReadChartFigures(listing);
    QProgressDialog progress(u"正在统计…"_s, u"取消"_s, 0, 100, parent);
    progress.setObjectName(u"ChartProgress"_s);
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

void FillListingStatement(TBB_CXSZForm& form, const std::shared_ptr<const Listing>& listing,
                          const QString& filterLine) {
    form.TitleQRLabel->Caption = StatementTitle(listing->Query().From, listing->Query().To);
    if (!filterLine.isEmpty()) form.AddFilterLine(filterLine);
    form.SUMSRQRLabel->Caption = TotalText(listing->Totals().Income);
    form.SUMZCQRLabel->Caption = TotalText(listing->Totals().Expense);
    form.QuickRep1->OnNoPrinter = [] {
        ShowMessage(u"没有找到打印机。可以用“导出”或预览窗口的“导出PDF”保存为 PDF 文件。"_s);
    };
    form.QuickRep1->OnExportPdf = [listing, &form] { ExportStatementPdf(form, *listing); };
}

void ShowListingStatement(QWidget* window, const std::shared_ptr<const Listing>& listing,
                          const QString& filterLine, StatementOutput output) {
    TBB_CXSZForm form(window, listing);
    FillListingStatement(form, listing, filterLine);
    if (output == StatementOutput::Print)
        form.QuickRep1->Print();
    else
        form.QuickRep1->Preview();
}

void ExportListingAsked(QWidget* window, const std::shared_ptr<const Listing>& listing,
                        const QString& filterLine) {
    const SaveFileAnswer answer = AskExportTarget(ExportFileTypes(), *listing);
    if (answer.Path.isEmpty()) return;
    const ExportFileType& type = ExportFileTypeOf(answer.Filter);
    TBB_CXSZForm form(window, listing);
    FillListingStatement(form, listing, filterLine);
    RunExport(type.Format, ListingExportOf(*listing, form.QuickRep1), listing->Count(), answer.Path,
              window);
}

void ShowListingCharts(QWidget* window, const Listing& listing, QPointer<TChartForm>& chartForm) {
    const std::optional<ChartFigures> figures = ReadWithProgress(window, listing);
    if (!figures) return;
    if (!chartForm) {
        chartForm = new TChartForm(window);
        if (const QScreen* screen = window->screen())
            chartForm->move(screen->availableGeometry().center() - chartForm->rect().center());
    }
    chartForm->ShowFigures(*figures);
    chartForm->show();
    chartForm->raise();
    chartForm->activateWindow();
}
