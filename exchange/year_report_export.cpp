/*
 * Names the year report's file and writes it as PDF or workbook, each through an ExportFile whose
 * Commit comes last, so an exception from the writer skips it.
 */
#include "exchange/year_report_export.h"

#include "exchange/export_file.h"
#include "exchange/year_report_xlsx.h"
#include "platform/printing/quickrep.h"

#include <QDir>

QString YearReportFileName(int year) {
    return QStringLiteral("年度收支报表_%1").arg(year);
}

QString YearReportNotice(const QString& path) {
    return QStringLiteral("已导出年度报表到 %1").arg(QDir::toNativeSeparators(path));
}

void ExportYearReportPdf(TQuickRep& report, const QString& path) {
    ExportFile file(path);
    report.ExportPdf(file, {});
    file.Commit();
}

void ExportYearReportXlsx(const purso::YearFigures& figures, const QString& path) {
    ExportFile file(path);
    WriteYearReportXlsx(figures, file);
    file.Commit();
}
