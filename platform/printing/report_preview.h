#pragma once
// The report's preview window: the pages on view painted on demand, a tool
// bar to page through them, zoom, print, export to PDF and close. Modal over
// its parent.
#include "platform/printing/report_page_view.h"

#include <QDialog>
#include <functional>

class QLabel;
class QToolButton;

class TQRPreview : public QDialog {
    Q_OBJECT
public:
    // `print` sends the report to the printer, as printing without the window
    // does; `exportPdf` saves it as PDF ("导出PDF", shown only when given).
    TQRPreview(ReportPageSource source, std::function<void()> print,
               std::function<void()> exportPdf = {}, QWidget* parent = nullptr);

    ReportPageView* PageView() const { return view_; }
    // "n / m": the current page and the page count.
    QString PageText() const;

private:
    QToolButton* addButton(const char* name, const QString& text, const QString& tip,
                           const std::function<void()>& action);
    void showPage(int index);
    void updatePageControls();

    ReportPageView* view_;
    QLabel* pageLabel_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* prior_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
    std::function<void()> print_;
    std::function<void()> exportPdf_;
};
