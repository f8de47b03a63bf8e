/*
 * Turns a query listing into a file of the chosen format. One static table ties each format to its
 * dialog filter and suffix, and both lookups search it. ExportListing opens the temporary file,
 * has Write pick the writer for the format, and commits only when that writer answers true.
 */
#include "exchange/listing_export.h"

#include "exchange/csv_export.h"
#include "exchange/export_file.h"
#include "exchange/xlsx_export.h"
#include "platform/printing/quickrep.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

const std::vector<ExportFileType>& ExportFileTypes() {
    // Built on the first call and never changed, so the references the lookups return stay valid.
    // Both CSV types share a suffix; only the filter text tells them apart, so the filters must
    // differ.
    static const std::vector<ExportFileType> types{
        {ExportFormat::Xlsx, u"Excel 工作簿 (*.xlsx)"_s, u"xlsx"_s},
        {ExportFormat::CsvUtf8, u"CSV UTF-8 (*.csv)"_s, u"csv"_s},
        {ExportFormat::CsvGb18030, u"CSV GB18030 (*.csv)"_s, u"csv"_s},
        {ExportFormat::Pdf, u"PDF 对账单 (*.pdf)"_s, u"pdf"_s},
    };
    return types;
}

QStringList ExportFilters(const std::vector<ExportFileType>& types) {
    QStringList filters;
    for (const ExportFileType& type : types)
        filters << type.Filter;
    return filters;
}

const ExportFileType& ExportFileTypeOf(const QString& filter) {
    for (const ExportFileType& type : ExportFileTypes())
        if (type.Filter == filter) return type;
    return ExportFileTypes().front();
}

const ExportFileType& ExportFileTypeOf(ExportFormat format) {
    for (const ExportFileType& type : ExportFileTypes())
        if (type.Format == format) return type;
    return ExportFileTypes().front();
}

// Takes only the days: 1 to 31 January 2024 gives 收支明细_20240101-20240131.
QString ExportFileName(TDateTime from, TDateTime to) {
    const auto day = [](TDateTime value) { return DateTimeToDate(value).toString(u"yyyyMMdd"_s); };
    return u"收支明细_"_s + day(from) + u'-' + day(to);
}

namespace {

bool Write(ExportFormat format, const ListingExport& listing, ExportFile& file,
           const ExportProgress& progress, XlsxTextChanges* changes) {
    switch (format) {
    case ExportFormat::Xlsx:
        return WriteXlsx(listing.Entries,
                         {u"收支明细"_s, FormatYMD(listing.From) + u"至"_s + FormatYMD(listing.To)},
                         file, progress, changes);
    case ExportFormat::CsvUtf8:
        return WriteCsv(listing.Entries, CsvEncoding::Utf8WithBom, file, progress);
    case ExportFormat::CsvGb18030:
        return WriteCsv(listing.Entries, CsvEncoding::Gb18030, file, progress);
    case ExportFormat::Pdf:
        // The PDF alone needs Statement, which is null by default and must be set here.
        return listing.Statement->ExportPdf(file, progress);
    }
    return false;
}

} // namespace

bool ExportListing(ExportFormat format, const ListingExport& listing, const QString& path,
                   const ExportProgress& progress, XlsxTextChanges* changes) {
    ExportFile file(path);
    // A cancel or an exception leaves before Commit, and the destructor of file then removes the
    // temporary file.
    if (!Write(format, listing, file, progress, changes)) return false;
    file.Commit();
    return true;
}

QString ExportNotice(int rows, const QString& path, const XlsxTextChanges& changes) {
    // The path goes in last, so a "%1" within it is not taken for a place to fill.
    QString notice = u"已导出 %1 条记录到 %2"_s.arg(rows).arg(QDir::toNativeSeparators(path));
    if (changes.Cut > 0)
        notice += u"\n%1 处文字超过 %2 个字符，在工作簿中截断，以“…”结尾。"_s.arg(changes.Cut)
                      .arg(kLongestCellText);
    if (changes.Replaced > 0)
        notice += u"\n%1 个工作簿不能容纳的字符已换成“\uFFFD”。"_s.arg(changes.Replaced);
    return notice;
}
