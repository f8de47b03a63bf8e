// The listing of a range to a file, through the same export as the query
// page's "导出": the format follows the file's suffix.
#include "common/core/dates.h"
#include "exchange/listed_entries.h"
#include "exchange/listing_export.h"
#include "platform/widgets/stringgrid.h"
#include "report/BB_CXSZ.h"
#include "report/query_dataset.h"
#include "tools/purso-cli.h"

#include <QFileInfo>

namespace {

// Settles the format from the last suffix in lower case, so "2024.03.PDF" is a pdf.
ExportFormat FormatOf(const QString& path, const QString& encoding) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Comes before the formats are told apart, so that an encoding given for an xlsx or pdf is
    // refused and not silently ignored.
    if (!encoding.isEmpty() && suffix != QStringLiteral("csv"))
        throw UsageError(QStringLiteral("--encoding 只用于 csv 文件"));
    if (suffix == QStringLiteral("xlsx")) return ExportFormat::Xlsx;
    if (suffix == QStringLiteral("pdf")) return ExportFormat::Pdf;
    if (suffix != QStringLiteral("csv"))
        throw UsageError(
            QStringLiteral("不能导出为“%1”：文件名须以 .xlsx、.csv 或 .pdf 结尾").arg(path));
    // Only csv gets this far. No encoding means UTF-8, and the names are compared without regard
    // to case.
    if (encoding.isEmpty() || encoding.compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) == 0)
        return ExportFormat::CsvUtf8;
    if (encoding.compare(QStringLiteral("gb18030"), Qt::CaseInsensitive) == 0)
        return ExportFormat::CsvGb18030;
    throw UsageError(QStringLiteral("未知的编码“%1”，可用 utf-8、gb18030").arg(encoding));
}

} // namespace

// The output's name, its format and the range are checked before the ledger is opened, so a wrong
// command line fails without touching it.
int RunExport(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli export [--from 日期] [--to 日期] -o 文件.xlsx|.csv|.pdf "
                       "[--encoding gb18030]"),
        QStringLiteral("把一段日期内的收支记录导出为文件，与查询页的“导出”相同：xlsx 工作簿、"
                       "csv（默认 UTF-8，可选 GB18030）或 pdf 报表。"),
        QStringLiteral("  purso-cli export --from 2024-03-01 --to 2024-03-31 -o 三月.xlsx\n"
                       "  purso-cli export -o 本月.csv --encoding gb18030\n"
                       "  purso-cli export --from 2024-01-01 --to 2024-12-31 -o 2024.pdf"));
    AddRangeOptions(parser);
    parser.Add(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("要写入的文件。"), QStringLiteral("文件")));
    parser.Add(ValueOption(QStringLiteral("encoding"),
                           QStringLiteral("csv 文件的编码：utf-8（默认）或 gb18030。"),
                           QStringLiteral("编码")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    if (!parser.IsSet(QStringLiteral("output"))) throw UsageError(QStringLiteral("缺少 -o 文件"));
    // Made absolute so that the closing notice can name the full place of the file, wherever the
    // command was run.
    const QString path = QFileInfo(parser.Value(QStringLiteral("output"))).absoluteFilePath();
    const ExportFormat format = FormatOf(path, parser.Value(QStringLiteral("encoding")));
    const DayRange range = RangeOptions(parser);

    const LedgerSession session(programDir, LedgerAccess::Read);
    TStringGrid grid;
    // The grid is never shown; it carries the rows from ListRange to GridEntries, so it must be
    // filled before the entries are read from it.
    ListRange(grid, range);
    const GridEntries entries(grid);
    // An empty range ends here, before ExportListing is given the path.
    if (entries.Count() == 0) throw EConvertError(QStringLiteral("没有可导出的记录。"));
    const ListedTotals sums = SumListed(entries);
    // The report form is built for every format, because ExportListing takes its QuickRep1 along
    // with the entries; the labels set below give it the title and both totals.
    TBB_CXSZForm form(nullptr);
    form.TitleQRLabel->Caption = StatementTitle(range.From, range.To);
    form.SUMSRQRLabel->Caption = TotalText(sums.Income);
    form.SUMZCQRLabel->Caption = TotalText(sums.Expense);
    // For a pdf the notice counts the records of the report's own dataset, for the other formats
    // the listed entries.
    const int rows =
        format == ExportFormat::Pdf ? form.QuickRep1->DataSet->RecordCount() : entries.Count();
    XlsxTextChanges changes;
    // Fills changes, which the notice below reports, so the notice can be made only after the
    // export.
    ExportListing(format, {entries, range.From, range.To, form.QuickRep1}, path, {}, &changes);
    PrintOut(ExportNotice(rows, path, changes));
    return kExitDone;
}
