#pragma once
// The banded report: bands of elements over a dataset, laid out into pages
// and then painted onto a printer, the preview window or a PDF file.
#include "platform/printing/report_elements.h"
#include "platform/printing/report_page.h"

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrintPreviewDialog;
class QPrinter;
class QPagedPaintDevice;
class QWidget;
class ReportDataSet;

class TQuickRep : public QObject {
    Q_OBJECT
public:
    explicit TQuickRep(QObject* owner = nullptr);
    ~TQuickRep() override;

    ReportDataSet* DataSet = nullptr;
    ReportPageSetup Page;
    QFont Font;
    bool PrintIfEmpty = true;

    // The first band of each type is the one printed.
    TQRBand* AddBand(TQRBandType type, double height);
    TQRBand* Band(TQRBandType type) const;

    // Walks the dataset from its first row and places every band.
    std::vector<ReportPage> Layout();
    void Paint(QPainter& painter, const ReportPage& page) const;
    // The text a text item prints (a rule has none).
    QString ItemText(const ReportPage& page, const ReportItem& item) const;

    // Sends the pages to the system's default printer, A4, one copy, without
    // a dialog, with a progress window; without a printer it does nothing.
    void Print();
    // The same on a given printer (a PDF printer in a test).
    void PrintTo(QPrinter& printer);
    // Shows the pages in a modal preview window; returns when it is closed.
    void Preview();
    // Writes the pages to a PDF file; throws when the file cannot be written.
    void ExportPdf(const QString& path);

    // Called with the preview window once it is shown: lets a test look at it
    // and close it.
    static std::function<void(QPrintPreviewDialog&)> OnPreviewShown;

private:
    void setUpPrinter(QPrinter& printer) const;
    void paintPages(QPagedPaintDevice& device, const std::vector<ReportPage>& pages,
                    const std::function<bool(int)>& pageDone) const;
    QWidget* windowParent() const;

    std::vector<std::unique_ptr<TQRBand>> bands_;
};
