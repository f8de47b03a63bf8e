#pragma once
// The year report as a workbook: one sheet "年度报表" laid out as the printed
// report (title, header, the income items, their total, the expense items,
// their total, the months' net, the balance at the year's start and at each
// month's end), every figure a number. The items' months are the ledger's
// sums; every total, share, net and month-end balance is a formula over
// them (SUM for the totals), stored with the figure the report prints, so
// that a spreadsheet that recalculates shows the same.
#include "store/year_report.h"

class ExportFile;

// Writes into the file (the caller commits it). Throws "导出失败：…" when the
// workbook cannot be written.
void WriteYearReportXlsx(const purso::YearFigures& figures, ExportFile& file);
