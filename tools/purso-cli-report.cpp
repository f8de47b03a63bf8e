// The year report to a file, as the data page's "年度报表…" exports it: the
// format follows the file's suffix.
#include "common/core/dates.h"
#include "exchange/year_report_export.h"
#include "report/year_report_form.h"
#include "store/year_report.h"
#include "tools/purso-cli.h"

#include <QFileInfo>

namespace {

// Reads one year's figures from the ledger and writes them out as a PDF or a workbook. RunReport
// settles the path, the format and the year before opening the ledger read-only, so a mistake in
// the options throws UsageError without the books being opened. The figures are read once and go
// to the exporter that the suffix picks; the notice is printed after that exporter returns. The
// year is this year's unless given, and then must be a whole number from 1900 to 9999.
int YearOption(const CommandParser& parser) {
    if (!parser.IsSet(QStringLiteral("year"))) return DateTimeToDate(Date()).year();
    bool ok = false;
    const int year = parser.Value(QStringLiteral("year")).toInt(&ok);
    if (!ok || year < 1900 || year > 9999)
        throw UsageError(QStringLiteral("--year 须是 1900 至 9999 的年份，不是“%1”")
                             .arg(parser.Value(QStringLiteral("year"))));
    return year;
}

} // namespace

int RunReport(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli report [--year 年份] -o 文件.pdf|.xlsx"),
        QStringLiteral(
            "把一年的收支按项目和月份汇总为年度报表，与“数据管理”页的“年度报表…”相同：pdf "
            "报表或 xlsx 工作簿。不给 --year 时为今年。"),
        QStringLiteral("  purso-cli report --year 2024 -o 2024.pdf\n"
                       "  purso-cli report -o 今年.xlsx"));
    parser.Add(ValueOption(QStringLiteral("year"), QStringLiteral("报表的年份，默认今年。"),
                           QStringLiteral("年份")));
    parser.Add(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("要写入的文件。"), QStringLiteral("文件")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    if (!parser.IsSet(QStringLiteral("output"))) throw UsageError(QStringLiteral("缺少 -o 文件"));
    const QString path = QFileInfo(parser.Value(QStringLiteral("output"))).absoluteFilePath();
    // Only the part after the last dot counts, in either case: "家.2024.PDF" gives "pdf". A name
    // without a dot gives an empty suffix and is refused below.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QStringLiteral("pdf") && suffix != QStringLiteral("xlsx"))
        throw UsageError(QStringLiteral("不能导出为“%1”：文件名须以 .pdf 或 .xlsx 结尾").arg(path));
    const int year = YearOption(parser);

    const LedgerSession session(programDir, LedgerAccess::Read);
    const purso::YearFigures figures = purso::ReadYearFigures(year);
    if (suffix == QStringLiteral("xlsx")) {
        ExportYearReportXlsx(figures, path);
    } else {
        // The form is built for the report it holds, QuickRep1, and has to live until the export
        // has finished with it.
        TYearReportForm report(nullptr, figures);
        ExportYearReportPdf(*report.QuickRep1, path);
    }
    PrintOut(YearReportNotice(path));
    return kExitDone;
}
