// The query page's listing leaving the program: "导出" to a workbook, CSV or
// the statement as PDF, and the statement's own parts that "打印" and the
// preview share.
#include "exchange/listed_entries.h"
#include "exchange/listing_export.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/progress_window.h"
#include "report/BB_CXSZ.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// Asks where to write, in one of the given types; cancelled: an empty path.
SaveFileAnswer AskExportTarget(const std::vector<ExportFileType>& types, TDateTime from,
                               TDateTime to) {
    SaveFileRequest request{
        u"导出"_s, DocumentsFolder(), ExportFileName(from, to), ExportFilters(types), {}};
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

} // namespace

void TMainForm::FillStatement(TBB_CXSZForm& form) {
    form.TitleQRLabel->Caption = StatementTitle(DateTimePicker1->Date(), DateTimePicker2->Date());
    form.SUMSRQRLabel->Caption = SRLabel->text();
    form.SUMZCQRLabel->Caption = ZCLabel->text();
    form.QuickRep1->OnNoPrinter = [] {
        ShowMessage(u"没有找到打印机。可以用“导出”或预览窗口的“导出PDF”保存为 PDF 文件。"_s);
    };
    form.QuickRep1->OnExportPdf = [this, &form] { ExportStatementPdf(form); };
}

// The preview's "导出PDF": the pages it shows, as the PDF of "导出".
void TMainForm::ExportStatementPdf(TBB_CXSZForm& form) {
    const SaveFileAnswer answer =
        AskExportTarget({ExportFileTypeOf(ExportFormat::Pdf)}, listedFrom_, listedTo_);
    if (answer.Path.isEmpty()) return;
    const GridEntries entries(*SZCXStringGrid);
    RunExport(ExportFormat::Pdf, {entries, listedFrom_, listedTo_, form.QuickRep1},
              form.QuickRep1->DataSet->RecordCount(), answer.Path, QApplication::activeWindow());
}

void TMainForm::ExportButtonClick() {
    if (SZCXStringGrid->CellEmpty(1, 1)) return ShowMessage(u"没有可导出的记录。"_s);
    const SaveFileAnswer answer = AskExportTarget(ExportFileTypes(), listedFrom_, listedTo_);
    if (answer.Path.isEmpty()) return;
    const ExportFileType& type = ExportFileTypeOf(answer.Filter);
    const GridEntries entries(*SZCXStringGrid);
    TBB_CXSZForm form(this);
    FillStatement(form);
    const int rows =
        type.Format == ExportFormat::Pdf ? form.QuickRep1->DataSet->RecordCount() : entries.Count();
    RunExport(type.Format, {entries, listedFrom_, listedTo_, form.QuickRep1}, rows, answer.Path,
              this);
}
