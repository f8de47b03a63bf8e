#pragma once
// The year report leaving the program, from the window's "年度报表" and from
// purso-cli report: the PDF as the report prints, or the workbook. Each is
// written to a temporary file beside the target and renamed over it when
// complete (ExportFile).
#include "store/year_report.h"

#include <QString>

class TQuickRep;

// "年度收支报表_2024" (no suffix).
QString YearReportFileName(int year);

// The notice after either: "已导出年度报表到 PATH".
QString YearReportNotice(const QString& path);

// Throw "导出失败：…" when the file cannot be written.
void ExportYearReportPdf(TQuickRep& report, const QString& path);
void ExportYearReportXlsx(const purso::YearFigures& figures, const QString& path);
