#pragma once
// The query page's listing leaving the program: the file types the save
// dialog offers, the name it proposes, and the export itself, written to a
// temporary file beside the target and renamed over it when complete.
#include "common/core/dates.h"
#include "exchange/export_progress.h"
#include "exchange/xlsx_cell_text.h"

#include <QString>
#include <QStringList>
#include <vector>

class ListedEntries;
class TQuickRep;

enum class ExportFormat { Xlsx, CsvUtf8, CsvGb18030, Pdf };

struct ExportFileType {
    ExportFormat Format;
    QString Filter; // as the save dialog lists it
    QString Suffix; // without the dot
};
// In the order the save dialog lists them, the workbook first.
const std::vector<ExportFileType>& ExportFileTypes();
QStringList ExportFilters(const std::vector<ExportFileType>& types);
// The type of a filter the dialog answered; the first type for any other text.
const ExportFileType& ExportFileTypeOf(const QString& filter);
const ExportFileType& ExportFileTypeOf(ExportFormat format);

// "收支明细_yyyyMMdd-yyyyMMdd" (no suffix).
QString ExportFileName(TDateTime from, TDateTime to);

// What an export writes: the listed entries and their range, and the
// statement laid out as "打印" prints it (for the PDF).
struct ListingExport {
    const ListedEntries& Entries;
    TDateTime From = 0;
    TDateTime To = 0;
    TQuickRep* Statement = nullptr;
};

// Writes `path` in the form given; false when the progress cancelled it
// (nothing is left behind). Throws "导出失败：…" when it cannot be written.
// What a workbook could not take as it was is counted into changes.
bool ExportListing(ExportFormat format, const ListingExport& listing, const QString& path,
                   const ExportProgress& progress = {}, XlsxTextChanges* changes = nullptr);

// The notice after an export: "已导出 N 条记录到 PATH", and on lines of their
// own how many texts the workbook cut and how many characters it replaced.
QString ExportNotice(int rows, const QString& path, const XlsxTextChanges& changes);
