#include "platform/printing/quickrep.h"

#include "common/core/errors.h"
#include "platform/printing/report_dataset.h"
#include "platform/printing/report_font.h"
#include "platform/printing/report_layout.h"
#include "platform/printing/report_painter.h"
#include "platform/widgets/guard.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

std::function<void(QPrintPreviewDialog&)> TQuickRep::OnPreviewShown;

TQuickRep::TQuickRep(QObject* owner) : QObject(owner), Font(DefaultReportFont()) {}

TQuickRep::~TQuickRep() = default;

TQRBand* TQuickRep::AddBand(TQRBandType type, double height) {
    bands_.push_back(std::make_unique<TQRBand>(type, height));
    return bands_.back().get();
}

TQRBand* TQuickRep::Band(TQRBandType type) const {
    for (const auto& band : bands_)
        if (band->BandType == type) return band.get();
    return nullptr;
}

std::vector<ReportPage> TQuickRep::Layout() {
    const ReportBands bands{Band(TQRBandType::rbTitle), Band(TQRBandType::rbColumnHeader),
                            Band(TQRBandType::rbDetail), Band(TQRBandType::rbSummary),
                            Band(TQRBandType::rbPageFooter)};
    return LayOutReport(bands, ReportLayoutSettings{Page, Font, PrintIfEmpty}, DataSet);
}

QString TQuickRep::ItemText(const ReportPage& page, const ReportItem& item) const {
    const auto* text = dynamic_cast<const TQRCustomLabel*>(item.Element);
    if (!text) return {};
    if (item.Row >= 0 && DataSet && dynamic_cast<const TQRDBText*>(text))
        DataSet->SetRecNo(item.Row);
    return SingleLine(text->Text(ReportTextContext{DataSet, item.Row, page.Number}));
}

void TQuickRep::Paint(QPainter& painter, const ReportPage& page) const {
    PaintReportPage(painter, page, Page, Font,
                    [&](const ReportItem& item) { return ItemText(page, item); });
}

void TQuickRep::setUpPrinter(QPrinter& printer) const {
    // Items are placed from the paper's corner, margins included.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setFromTo(0, 0);
    printer.setPrintRange(QPrinter::AllPages);
}

void TQuickRep::paintPages(QPagedPaintDevice& device, const std::vector<ReportPage>& pages,
                           const std::function<bool(int)>& pageDone) const {
    QPainter painter;
    if (!painter.begin(&device)) throw Exception(QStringLiteral("无法打印报表"));
    bool stopped = false;
    for (size_t i = 0; i < pages.size() && !stopped; ++i) {
        if (i > 0 && !device.newPage()) throw Exception(QStringLiteral("无法打印报表"));
        Paint(painter, pages[i]);
        stopped = pageDone && !pageDone(static_cast<int>(i) + 1);
    }
    // A job the user cancelled ends unfinished by design.
    if (!painter.end() && !stopped) throw Exception(QStringLiteral("无法打印报表"));
}

void TQuickRep::Print() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return;
    QPrinter printer(info, QPrinter::HighResolution);
    PrintTo(printer);
}

void TQuickRep::PrintTo(QPrinter& printer) {
    const std::vector<ReportPage> pages = Layout();
    setUpPrinter(printer);
    const int count = static_cast<int>(pages.size());
    QProgressDialog progress(QString(), QStringLiteral("取消"), 0, count, windowParent());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setLabelText(QStringLiteral("0 / %1").arg(count));
    progress.setValue(0);
    paintPages(printer, pages, [&](int done) {
        progress.setLabelText(QStringLiteral("%1 / %2").arg(done).arg(count));
        progress.setValue(done);
        if (!progress.wasCanceled()) return true;
        printer.abort();
        return false;
    });
}

void TQuickRep::ExportPdf(const QString& path) {
    const std::vector<ReportPage> pages = Layout();
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Purso"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    paintPages(writer, pages, {});
}

void TQuickRep::Preview() {
    // Laid out before the window opens, so that a failing dataset is reported
    // by the caller's guard and never from inside the window's event loop.
    const std::vector<ReportPage> pages = Layout();
    QPrintPreviewDialog dialog(windowParent());
    setUpPrinter(*dialog.printer());
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* printer) {
        RunGuarded([&] {
            printer->setFullPage(true);
            paintPages(*printer, pages, {});
        });
    });
    if (OnPreviewShown) QTimer::singleShot(0, &dialog, [&dialog] { OnPreviewShown(dialog); });
    dialog.exec();
}

QWidget* TQuickRep::windowParent() const {
    for (QObject* owner = parent(); owner; owner = owner->parent())
        if (auto* widget = qobject_cast<QWidget*>(owner)) return widget->window();
    return nullptr;
}
