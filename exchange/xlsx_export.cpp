#include "exchange/xlsx_export.h"

#include "common/core/errors.h"
#include "exchange/export_file.h"
#include "exchange/xlsx_cell_text.h"
#include "exchange/xlsx_workbook.h"
#include "store/listing.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <xlsxwriter.h>

namespace {

constexpr lxw_col_t kAmountColumn = 4;
constexpr lxw_col_t kLabelColumn = 3; // the totals' captions stand under the items
constexpr lxw_row_t kHeaderRow = 1;   // under the title
constexpr lxw_row_t kFirstEntryRow = kHeaderRow + 1;
// The title, the header, the empty row and the three totals.
constexpr int kRowsAroundEntries = 6;
// Two decimals always and the third where an amount has one (the entry pages
// take three), so a cell shows the amount the ledger holds and a column
// added up in the spreadsheet gives the total written under it.
constexpr const char* kAmountFormat = "0.00#";

struct Column {
    const char* Header;
    double Width; // in characters of the default font; a Chinese character takes two
};
constexpr std::array<Column, 6> kColumns{{
    {"收支单号", 14},
    {"日期", 12},
    {"收支类型", 10},
    {"收支项目", 16},
    {"收支金额", 12},
    {"备注", 40},
}};

struct Formats {
    lxw_format* Title;
    lxw_format* Header;
    lxw_format* Date;
    lxw_format* Amount;
};

Formats AddFormats(lxw_workbook* workbook) {
    Formats formats{workbook_add_format(workbook), workbook_add_format(workbook),
                    workbook_add_format(workbook), workbook_add_format(workbook)};
    format_set_bold(formats.Title);
    format_set_font_size(formats.Title, 14);
    // Centred over the six columns without merging them: a merged cell trips
    // the scripts that read and write the workbook cell by cell.
    format_set_align(formats.Title, LXW_ALIGN_CENTER_ACROSS);
    format_set_align(formats.Title, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bold(formats.Header);
    format_set_num_format(formats.Date, "yyyy-mm-dd");
    format_set_num_format(formats.Amount, kAmountFormat);
    return formats;
}

// "yyyy-MM-dd" as the spreadsheet's date; false for another text or a day
// before the spreadsheet's calendar begins.
bool ReadDate(std::string_view text, lxw_datetime& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const auto number = [&](std::size_t from, std::size_t length, int& value) {
        const char* end = text.data() + from + length;
        const auto result = std::from_chars(text.data() + from, end, value);
        return result.ec == std::errc() && result.ptr == end;
    };
    date = {};
    return number(0, 4, date.year) && number(5, 2, date.month) && number(8, 2, date.day) &&
           date.year >= 1900;
}

class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, const Formats& formats, const XlsxWorkbook& workbook,
                XlsxTextChanges& changes)
        : sheet_(sheet), formats_(formats), workbook_(workbook), changes_(changes) {}

    void Text(lxw_row_t row, lxw_col_t col, std::string_view text, lxw_format* format = nullptr) {
        AssignXlsxCellText(text_, text, changes_);
        Check(worksheet_write_string(sheet_, row, col, text_.c_str(), format));
    }
    void Number(lxw_row_t row, lxw_col_t col, double value) {
        Check(worksheet_write_number(sheet_, row, col, value, formats_.Amount));
    }
    void Date(lxw_row_t row, lxw_col_t col, std::string_view text) {
        lxw_datetime date;
        if (!ReadDate(text, date)) return Text(row, col, text);
        Check(worksheet_write_datetime(sheet_, row, col, &date, formats_.Date));
    }
    // The amount is the number the listing's totals added up, read from the
    // same text.
    void Entry(lxw_row_t row, const ListedEntry& entry) {
        Text(row, 0, entry.DH);
        Date(row, 1, entry.Date);
        Text(row, 2, entry.Type);
        Text(row, 3, entry.Item);
        if (!entry.Amount.empty()) Number(row, kAmountColumn, ListedAmount(entry.Amount));
        Text(row, 5, entry.Remark);
    }
    void Title(std::string_view text, lxw_col_t lastCol) {
        Text(0, 0, text, formats_.Title);
        for (lxw_col_t col = 1; col <= lastCol; ++col)
            Check(worksheet_write_blank(sheet_, 0, col, formats_.Title));
    }
    void Check(lxw_error error) const { workbook_.Check(error); }

private:
    lxw_worksheet* sheet_;
    const Formats& formats_;
    const XlsxWorkbook& workbook_;
    XlsxTextChanges& changes_;
    std::string text_; // the library wants its texts ended by a NUL
};

// Printed, the sheet fits one page wide, remark included, and every page
// repeats the header row.
void SetUpPrinting(lxw_worksheet* sheet) {
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, kXlsxA4);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, kHeaderRow, kHeaderRow);
}

void LayOutSheet(lxw_worksheet* sheet, SheetWriter& writer, const Formats& formats,
                 const QString& title) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const auto col = static_cast<lxw_col_t>(i);
        worksheet_set_column(sheet, col, col, kColumns[i].Width, nullptr);
    }
    const QByteArray heading = title.toUtf8();
    writer.Title({heading.constData(), std::size_t(heading.size())},
                 static_cast<lxw_col_t>(kColumns.size() - 1));
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        writer.Text(kHeaderRow, static_cast<lxw_col_t>(i), kColumns[i].Header, formats.Header);
    worksheet_freeze_panes(sheet, kFirstEntryRow, 0);
    SetUpPrinting(sheet);
}

void WriteTotals(SheetWriter& writer, lxw_row_t first, const CentTotals& totals) {
    const std::array<std::pair<const char*, double>, 3> lines{
        {{"合计收入", totals.Income}, {"合计支出", totals.Expense}, {"结余", totals.Balance}}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        writer.Text(first + lxw_row_t(i), kLabelColumn, lines[i].first);
        writer.Number(first + lxw_row_t(i), kAmountColumn, lines[i].second);
    }
}

} // namespace

bool WriteXlsx(const ListedEntries& entries, const XlsxProperties& properties, ExportFile& file,
               const ExportProgress& progress, XlsxTextChanges* changes) {
    const int count = entries.Count();
    if (count > int(LXW_ROW_MAX) - kRowsAroundEntries)
        throw Exception(ExportFailure(QStringLiteral("一个 Excel 工作表最多容纳 %1 条记录")
                                          .arg(int(LXW_ROW_MAX) - kRowsAroundEntries),
                                      file.Target()));
    XlsxWorkbook workbook(file, true);
    lxw_worksheet* sheet = workbook.AddSheet("收支明细");
    const Formats formats = AddFormats(workbook.get());
    XlsxTextChanges made;
    SheetWriter writer(sheet, formats, workbook, changes ? *changes : made);
    workbook.SetProperties(properties.Title, properties.Subject);
    LayOutSheet(sheet, writer, formats, properties.Heading);

    ProgressTicker ticker(progress, count);
    for (int i = 0; i < count; ++i) {
        writer.Entry(kFirstEntryRow + lxw_row_t(i), entries.At(i));
        if (!ticker.Tick(i + 1)) return false;
    }
    WriteTotals(writer, kFirstEntryRow + lxw_row_t(count + 1), RoundedTotals(entries.Totals()));

    workbook.Close();
    return true;
}
