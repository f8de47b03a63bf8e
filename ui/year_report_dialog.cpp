/*
 * Asks for a year and sends its report to the preview, the printer, a PDF or an Excel file. Each
 * of these buttons passes its work to handlers_, and the work reads the figures for the year then
 * in the box. Preview, print and PDF go through a TYearReportForm made for that one output, while
 * Excel is written from the figures alone.
 */
#include "ui/year_report_dialog.h"

#include "common/core/dates.h"
#include "exchange/year_report_export.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/queued_handlers.h"
#include "report/year_report_form.h"
#include "store/year_report.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The years a stored day can fall in.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform can name a documents folder that does not exist; the home folder then stands
    // in.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

QPushButton* AddButton(QDialogButtonBox& box, const char* name, const QString& text) {
    QPushButton* button = box.addButton(text, QDialogButtonBox::ActionRole);
    button->setObjectName(QLatin1StringView(name));
    // Push buttons in a dialog are auto-default, so Enter in the year box could otherwise press
    // one of these.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TYearReportDialog::TYearReportDialog(QWidget* parent)
    : QDialog(parent), YearSpinBox(new QSpinBox(this)), handlers_(new QueuedHandlers(this)) {
    setObjectName(u"YearReportDialog"_s);
    setWindowTitle(u"年度报表"_s);
    YearSpinBox->setObjectName(u"YearSpinBox"_s);
    // The range comes before the value: a spin box starts with 0 to 99 and would cut the current
    // year down to 99.
    YearSpinBox->setRange(kFirstYear, kLastYear);
    YearSpinBox->setValue(DateTimeToDate(Date()).year());
    YearSpinBox->setAccessibleName(u"年份"_s);

    auto* form = new QFormLayout;
    form->addRow(u"年份："_s, YearSpinBox);
    auto* buttons = new QDialogButtonBox(this);
    PreviewButton = AddButton(*buttons, "PreviewButton", u"预览"_s);
    PrintButton = AddButton(*buttons, "PrintButton", u"打印"_s);
    ExportPdfButton = AddButton(*buttons, "ExportPdfButton", u"导出 PDF"_s);
    ExportXlsxButton = AddButton(*buttons, "ExportXlsxButton", u"导出 Excel"_s);
    CloseButton = buttons->addButton(u"关闭"_s, QDialogButtonBox::RejectRole);
    CloseButton->setObjectName(u"CloseButton"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto post = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, handlers_,
                [this, handler] { handlers_->Post(handler); });
    };
    post(PreviewButton, [this] { ShowReport(Output::Preview); });
    post(PrintButton, [this] { ShowReport(Output::Print); });
    post(ExportPdfButton, [this] { ExportPdf(); });
    post(ExportXlsxButton, [this] { ExportXlsx(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TYearReportDialog::PrepareReport(TYearReportForm& form) {
    form.QuickRep1->OnNoPrinter = [] {
        ShowMessage(u"没有找到打印机。可以用“导出 PDF”保存为 PDF 文件。"_s);
    };
    // The callback holds a reference to form, so it may run only while the local form in
    // ShowReport is alive.
    form.QuickRep1->OnExportPdf = [this, &form] { WritePdf(form); };
}

void TYearReportDialog::ShowReport(Output output) {
    TYearReportForm form(this, purso::ReadYearFigures(YearSpinBox->value()));
    PrepareReport(form);
    if (output == Output::Print)
        form.QuickRep1->Print();
    else
        form.QuickRep1->Preview();
}

void TYearReportDialog::WritePdf(TYearReportForm& form) {
    const QString path = AskTarget(u"PDF 文件 (*.pdf)"_s, u"pdf"_s);
    // An empty path means no target was chosen, so nothing is written or announced.
    if (path.isEmpty()) return;
    ExportYearReportPdf(*form.QuickRep1, path);
    TellExported(path);
}

void TYearReportDialog::ExportPdf() {
    // PrepareReport is not needed here, as neither the printer nor the preview's export is used.
    TYearReportForm form(this, purso::ReadYearFigures(YearSpinBox->value()));
    WritePdf(form);
}

void TYearReportDialog::ExportXlsx() {
    // The path is asked for before the figures are read, so cancelling costs no reading.
    const QString path = AskTarget(u"Excel 工作簿 (*.xlsx)"_s, u"xlsx"_s);
    if (path.isEmpty()) return;
    ExportYearReportXlsx(purso::ReadYearFigures(YearSpinBox->value()), path);
    TellExported(path);
}

void TYearReportDialog::TellExported(const QString& path) {
    ShowMessage(YearReportNotice(path));
}

QString TYearReportDialog::AskTarget(const QString& filter, const QString& suffix) const {
    // The suffix goes without its dot, "pdf" beside the filter's "*.pdf".
    return AskSaveFile({u"导出"_s,
                        DocumentsFolder(),
                        YearReportFileName(YearSpinBox->value()),
                        {filter},
                        {suffix}})
        .Path;
}
