#pragma once
// The listed entries as an Excel workbook, written by libxlsxwriter in its
// constant-memory mode (a row at a time, so a million rows take no more
// memory than ten): one sheet "收支明细" with a bold frozen header row, the
// six columns of the query grid, real dates and numbers, and the totals two
// rows below the last entry.
#include "exchange/export_progress.h"
#include "exchange/xlsx_cell_text.h"

#include <QString>

class ExportFile;
class ListedEntries;

struct XlsxProperties {
    QString Title;
    QString Subject; // the range, "yyyy-MM-dd至yyyy-MM-dd"
};

// Writes into the file (the caller commits it); false when the progress
// cancelled it. Throws "导出失败：…" when the workbook cannot be written.
// Texts the workbook cannot hold as they are are counted into changes.
bool WriteXlsx(const ListedEntries& entries, const XlsxProperties& properties, ExportFile& file,
               const ExportProgress& progress = {}, XlsxTextChanges* changes = nullptr);
