/*
 * Lays a report out into pages and sends them to a printer, a PDF or a preview window, all through
 * the same Paint. Each output builds a ReportPageMaker from the bands, page setup, font and
 * dataset as they stand at that moment, then takes pages from it by index. Printing and PDF export
 * share paintPages, whose callback after each page reports progress and can stop the job. Painting
 * may move the shared DataSet to another record.
 */
#include "platform/printing/quickrep.h"

#include "common/core/errors.h"
#include "platform/printing/logging.h"
#include "platform/printing/report_dataset.h"
#include "platform/printing/report_font.h"
#include "platform/printing/report_layout.h"
#include "platform/printing/report_painter.h"
#include "platform/printing/report_preview.h"
#include "platform/widgets/guard.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

std::function<void(TQRPreview&)> TQuickRep::OnPreviewShown;

namespace {

// The user is told that printing failed; the log tells at which step.
[[noreturn]] void PrintingFailed(const char* step, int page) {
    qCWarning(purso::lcPrinting) << "printing failed:" << step << "at page" << page;
    throw Exception(QStringLiteral("无法打印报表"));
}

// A4 with no margins (items are placed from the paper's corner, margins
// included), turned when the report's paper is wider than high.
QPageLayout PaperLayout(const ReportPageSetup& page) {
    // Paper 297 wide and 210 high gives Landscape; 210 by 297 gives Portrait, and so does a
    // square, as the comparison is strict.
    return QPageLayout(QPageSize(QPageSize::A4),
                       page.PaperWidth > page.PaperHeight ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

TQuickRep::TQuickRep(QObject* owner) : QObject(owner), Font(DefaultReportFont()) {}

TQuickRep::~TQuickRep() = default;

// The report owns the band. The returned pointer stays valid when more bands are added, because a
// growing vector moves only the unique_ptrs.
TQRBand* TQuickRep::AddBand(TQRBandType type, double height) {
    bands_.push_back(std::make_unique<TQRBand>(type, height));
    return bands_.back().get();
}

// The first band added of a type is the one found; null when the report has none of that type.
TQRBand* TQuickRep::Band(TQRBandType type) const {
    for (const auto& band : bands_)
        if (band->BandType == type) return band.get();
    return nullptr;
}

ReportPageMaker TQuickRep::pageMaker() {
    // Filled by position, so the order here must follow the members of ReportBands; a band the
    // report lacks goes in as null.
    const ReportBands bands{Band(TQRBandType::rbTitle), Band(TQRBandType::rbColumnHeader),
                            Band(TQRBandType::rbDetail), Band(TQRBandType::rbSummary),
                            Band(TQRBandType::rbPageFooter)};
    return ReportPageMaker(bands, ReportLayoutSettings{Page, Font, PrintIfEmpty}, DataSet);
}

int TQuickRep::PageCount() {
    return pageMaker().PageCount();
}

ReportPage TQuickRep::LayoutPage(int index) {
    return pageMaker().Page(index);
}

// One maker serves all the pages here, whereas PageCount and LayoutPage each build a new one per
// call.
std::vector<ReportPage> TQuickRep::Layout() {
    const ReportPageMaker maker = pageMaker();
    std::vector<ReportPage> pages;
    pages.reserve(maker.PageCount());
    for (int i = 0; i < maker.PageCount(); ++i)
        pages.push_back(maker.Page(i));
    return pages;
}

// A text stored with the page comes first: with three stored, indexes 0 to 2 are used, while -1 or
// 3 falls through to the element. The element's text is then worked out now, and one that is not a
// label gives an empty text.
QString TQuickRep::ItemText(const ReportPage& page, const ReportItem& item) const {
    if (item.Text >= 0 && item.Text < static_cast<int>(page.Texts.size()))
        return page.Texts[item.Text];
    const auto* text = dynamic_cast<const TQRCustomLabel*>(item.Element);
    if (!text) return {};
    // The dataset is moved to the item's row before a TQRDBText is asked for its text, and it is
    // not moved back afterwards.
    if (item.Row >= 0 && DataSet && dynamic_cast<const TQRDBText*>(text))
        DataSet->SetRecNo(item.Row);
    return SingleLine(text->Text(ReportTextContext{DataSet, item.Row, page.Number}));
}

void TQuickRep::Paint(QPainter& painter, const ReportPage& page) const {
    PaintReportPage(painter, page, Page, Font,
                    [&](const ReportItem& item) { return ItemText(page, item); });
}

void TQuickRep::setUpPrinter(QPrinter& printer) const {
    // Makes the paper's corner the origin instead of the printable area's, which is where item
    // positions are counted from.
    printer.setFullPage(true);
    printer.setPageLayout(PaperLayout(Page));
    // These replace whatever the printer was set to before, including a printer the caller passed
    // to PrintTo; a range of 0 to 0 means no range in Qt.
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setFromTo(0, 0);
    printer.setPrintRange(QPrinter::AllPages);
}

// Each page is laid out, painted and dropped before the next. False when
// pageDone stopped it.
bool TQuickRep::paintPages(QPagedPaintDevice& device, const ReportPageMaker& maker,
                           const std::function<bool(int)>& pageDone) const {
    QPainter painter;
    if (!painter.begin(&device)) PrintingFailed("the device would not start", 1);
    bool stopped = false;
    for (int i = 0; i < maker.PageCount() && !stopped; ++i) {
        // The device already stands on its first page once painting begins, so a report of three
        // pages asks for a new one twice.
        if (i > 0 && !device.newPage()) PrintingFailed("no new page", i + 1);
        Paint(painter, maker.Page(i));
        // The callback gets the number of pages finished, counted from 1; an empty one never stops
        // the job.
        stopped = pageDone && !pageDone(i + 1);
    }
    // A job the user cancelled ends unfinished by design.
    if (!painter.end() && !stopped) PrintingFailed("the job would not finish", maker.PageCount());
    return !stopped;
}

void TQuickRep::Print() {
    printDefault(windowParent());
}

void TQuickRep::printDefault(QWidget* window) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // Having no default printer is not an exception: the handler, if set, is the only notice
        // given.
        if (OnNoPrinter) OnNoPrinter();
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printTo(printer, window);
}

void TQuickRep::PrintTo(QPrinter& printer) {
    printTo(printer, windowParent());
}

void TQuickRep::printTo(QPrinter& printer, QWidget* window) {
    const ReportPageMaker maker = pageMaker();
    setUpPrinter(printer);
    const int count = maker.PageCount();
    qCDebug(purso::lcPrinting).noquote()
        << "printing" << count << "pages on" << printer.printerName();
    QProgressDialog progress(QString(), QStringLiteral("取消"), 0, count, window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Keeps the window up when the value reaches count, since the job itself is still to be ended
    // after the last page's callback.
    progress.setAutoClose(false);
    progress.setLabelText(QStringLiteral("0 / %1").arg(count));
    progress.setValue(0);
    paintPages(printer, maker, [&](int done) {
        progress.setLabelText(QStringLiteral("%1 / %2").arg(done).arg(count));
        // On a modal progress window setValue also processes pending events, which is how a click
        // on the cancel button arrives; wasCanceled is therefore asked after it.
        progress.setValue(done);
        if (!progress.wasCanceled()) return true;
        // Drops the job at the printer; the false returned next keeps paintPages from reporting
        // the unfinished end as a failure.
        printer.abort();
        return false;
    });
}

void TQuickRep::ExportPdf(const QString& path) {
    QPdfWriter writer(path);
    exportPdf(writer, {});
}

// pageDone gets the pages done and the total, so (2, 5) after the second of five; when it returns
// false the export stops and false is returned here too.
bool TQuickRep::ExportPdf(QIODevice& device, const std::function<bool(int, int)>& pageDone) {
    QPdfWriter writer(&device);
    return exportPdf(writer, pageDone);
}

bool TQuickRep::exportPdf(QPdfWriter& writer, const std::function<bool(int, int)>& pageDone) {
    const ReportPageMaker maker = pageMaker();
    writer.setCreator(QStringLiteral("Purso"));
    writer.setPageLayout(PaperLayout(Page));
    const int count = maker.PageCount();
    // An empty pageDone is passed on as an empty function. Wrapped in the lambda it would look
    // callable to paintPages and throw when called.
    return paintPages(writer, maker,
                      pageDone ? [&](int done) { return pageDone(done, count); }
                               : std::function<bool(int)>());
}

void TQuickRep::Preview() {
    // The breaks and the first page are made before the window opens, so that
    // a dataset that fails at once is reported by the caller's guard and not
    // from inside the window's event loop.
    const ReportPageMaker maker = pageMaker();
    if (maker.PageCount() > 0) maker.Page(0);
    ReportPageSource source;
    source.PageCount = maker.PageCount();
    source.PaperMm = QSizeF(Page.PaperWidth, Page.PaperHeight);
    // Holds maker by reference, so maker must outlive the dialog; it does, being declared earlier
    // in the same function.
    source.PaintPage = [&](QPainter& painter, int index) { Paint(painter, maker.Page(index)); };
    // The print callback is handed over before the dialog's address is known, so it captures this
    // variable by reference and reads it only when run.
    TQRPreview* shown = nullptr;
    // The progress window of a print from the preview stands over the preview.
    TQRPreview dialog(
        std::move(source), [&] { printDefault(shown); }, OnExportPdf, windowParent());
    shown = &dialog;
    // Queued, so that the handler runs after the paint has returned, and single-shot, so that
    // later repaints do not call it again.
    if (OnPreviewShown)
        QObject::connect(
            dialog.PageView(), &ReportPageView::Painted, &dialog,
            [&dialog] { OnPreviewShown(dialog); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    dialog.exec();
}

// Climbs the chain of owners to the nearest widget and takes its top-level window; with no widget
// among them the dialogs get no parent.
QWidget* TQuickRep::windowParent() const {
    for (QObject* owner = parent(); owner; owner = owner->parent())
        if (auto* widget = qobject_cast<QWidget*>(owner)) return widget->window();
    return nullptr;
}
