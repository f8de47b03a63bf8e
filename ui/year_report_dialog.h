#pragma once
// "年度报表": the year to report (this year at first), and the report
// previewed, printed, or exported as a PDF or a workbook. Each press reads
// the year's figures from the ledger afresh.
#include <QDialog>

class QPushButton;
class QSpinBox;
class QueuedHandlers;
class TYearReportForm;

class TYearReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit TYearReportDialog(QWidget* parent = nullptr);

    QSpinBox* YearSpinBox;
    QPushButton* PreviewButton;
    QPushButton* PrintButton;
    QPushButton* ExportPdfButton;
    QPushButton* ExportXlsxButton;
    QPushButton* CloseButton;

private:
    enum class Output { Preview, Print };
    void ShowReport(Output output);
    void ExportPdf();
    void ExportXlsx();
    // Asks where, writes the report's pages there and tells so.
    void WritePdf(TYearReportForm& form);
    void TellExported(const QString& path);
    // Where the year's file goes, of the one type; empty when cancelled.
    QString AskTarget(const QString& filter, const QString& suffix) const;
    void PrepareReport(TYearReportForm& form);

    QueuedHandlers* handlers_;
};
