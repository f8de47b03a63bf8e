#pragma once
// The banded report: bands of elements over a dataset, laid out into pages
// and then painted onto a printer, the preview window or a PDF file. Pages
// are laid out one at a time as they are painted, so that a report of
// thousands of pages takes no more memory than one of a single page.
#include "platform/printing/report_elements.h"
#include "platform/printing/report_page.h"

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPdfWriter;
class QPrinter;
class QPagedPaintDevice;
class QWidget;
class ReportDataSet;
class ReportPageMaker;
class TQRPreview;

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

    // The number of pages the dataset's rows fill, worked out without laying
    // out any page.
    int PageCount();
    // Lays out page `index` (0-based) alone.
    ReportPage LayoutPage(int index);
    // Every page, from the dataset's first row on.
    std::vector<ReportPage> Layout();
    void Paint(QPainter& painter, const ReportPage& page) const;
    // The text a text item prints (a rule has none).
    QString ItemText(const ReportPage& page, const ReportItem& item) const;

    // Sends the pages to the system's default printer, A4, one copy, without
    // a dialog, with a progress window; without a printer it prints nothing
    // and calls OnNoPrinter.
    void Print();
    // The same on a given printer (a PDF printer in a test).
    void PrintTo(QPrinter& printer);
    // Shows the pages in a modal preview window; returns when it is closed.
    void Preview();
    // Writes the pages to a PDF file; throws when the file cannot be written.
    void ExportPdf(const QString& path);
    // The same into an open device; pageDone(done, count) after each page,
    // its answer false stops the export. False when stopped.
    bool ExportPdf(QIODevice& device, const std::function<bool(int, int)>& pageDone);

    // What printing does when the system has no printer (the preview's
    // "打印" included); nothing when empty.
    std::function<void()> OnNoPrinter;
    // What the preview's "导出PDF" does; the button is there only when set.
    std::function<void()> OnExportPdf;

    // Called with the preview window once it is shown with its first page
    // painted: lets a test look at it and close it.
    static std::function<void(TQRPreview&)> OnPreviewShown;

private:
    ReportPageMaker pageMaker();
    void setUpPrinter(QPrinter& printer) const;
    void printDefault(QWidget* window);
    void printTo(QPrinter& printer, QWidget* window);
    bool exportPdf(QPdfWriter& writer, const std::function<bool(int, int)>& pageDone);
    bool paintPages(QPagedPaintDevice& device, const ReportPageMaker& maker,
                    const std::function<bool(int)>& pageDone) const;
    QWidget* windowParent() const;

    std::vector<std::unique_ptr<TQRBand>> bands_;
};
