/*
 * Writes a year's figures as one sheet whose totals, shares, net and month-end balances are
 * formulas, each stored together with the figure already computed for it. A YearSheetWriter goes
 * down the sheet with row_ as its cursor: title, header, the income and expense blocks, the net,
 * the balances. Each block returns the row of its total, the net's formulas are built from those
 * two rows, and the balances from the net's row, so the calls must keep this order.
 */
#include "exchange/year_report_xlsx.h"

#include "exchange/xlsx_cell_text.h"
#include "exchange/xlsx_workbook.h"
#include "report/year_report_form.h"

#include <QString>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

using namespace Qt::Literals::StringLiterals;
using purso::kMonthsInYear;
using purso::MonthFigures;

namespace {

constexpr lxw_col_t kCaptionColumn = 0;
constexpr lxw_col_t kFirstMonthColumn = 1;
// With twelve months the captions stand in column A, the months in B to M, the total in N and the
// share in O.
constexpr lxw_col_t kTotalColumn = kFirstMonthColumn + kMonthsInYear;
constexpr lxw_col_t kShareColumn = kTotalColumn + 1;
constexpr lxw_row_t kHeaderRow = 1; // under the title
// As the listing's workbook writes amounts: two decimals, the third where there is one.
constexpr const char* kAmountFormat = "0.00#";

struct Formats {
    lxw_format* Title;
    lxw_format* Bold;
    lxw_format* Amount;
    lxw_format* BoldAmount;
    lxw_format* Share;
};

Formats AddFormats(lxw_workbook* book) {
    // The initializers fill the fields in their declared order; a new format needs its place in
    // both.
    Formats formats{workbook_add_format(book), workbook_add_format(book), workbook_add_format(book),
                    workbook_add_format(book), workbook_add_format(book)};
    format_set_bold(formats.Title);
    format_set_font_size(formats.Title, 14);
    format_set_align(formats.Title, LXW_ALIGN_CENTER_ACROSS);
    format_set_bold(formats.Bold);
    format_set_num_format(formats.Amount, kAmountFormat);
    format_set_num_format(formats.BoldAmount, kAmountFormat);
    format_set_bold(formats.BoldAmount);
    format_set_num_format(formats.Share, "0.0%");
    return formats;
}

// The numbers count from 0 and the name's row from 1: row 6, column 1 gives "B7".
std::string CellName(lxw_row_t row, lxw_col_t col) {
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, row, col);
    return name;
}

// A formula's text from its pieces (appended, as GCC 12 at -O3 warns wrongly
// of overlapping copies in a chain of string additions).
std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces)
        text.append(piece);
    return text;
}

// Months count from 0, so January is column B. Passing kMonthsInYear gives the total's column,
// which Net relies on.
lxw_col_t MonthColumn(int month) {
    return kFirstMonthColumn + lxw_col_t(month);
}

// Writes the sheet's rows from the top down; `row_` is the next one.
class YearSheetWriter {
public:
    YearSheetWriter(XlsxWorkbook& book, lxw_worksheet* sheet)
        : book_(book), sheet_(sheet), formats_(AddFormats(book.get())) {}

    void Title(const QString& title) {
        Text(0, kCaptionColumn, title, formats_.Title);
        // The centring runs on only over empty cells of the same format, so the blanks up to the
        // last column carry it too.
        for (lxw_col_t col = 1; col <= kShareColumn; ++col)
            book_.Check(worksheet_write_blank(sheet_, 0, col, formats_.Title));
    }

    void Header() {
        Text(kHeaderRow, kCaptionColumn, u"项目"_s, formats_.Bold);
        for (int m = 0; m < kMonthsInYear; ++m)
            Text(kHeaderRow, MonthColumn(m), u"%1月"_s.arg(m + 1), formats_.Bold);
        Text(kHeaderRow, kTotalColumn, u"合计"_s, formats_.Bold);
        Text(kHeaderRow, kShareColumn, u"占比"_s, formats_.Bold);
        row_ = kHeaderRow + 1;
    }

    // The type's heading, its items and their total row; the total row's number.
    lxw_row_t Type(const QString& type, const purso::YearItems& items) {
        Text(row_++, kCaptionColumn, type, formats_.Bold);
        const lxw_row_t first = row_;
        // Known before the items are written, because their shares already refer to it. It holds
        // only while each item takes exactly one row: with the heading in row 2 and three items in
        // rows 3 to 5, the total is row 6.
        const lxw_row_t total = first + lxw_row_t(items.Items.size());
        for (const purso::YearItem& item : items.Items) {
            Text(row_, kCaptionColumn, item.Item);
            // A month of 0 stays an empty cell, which SUM passes over, so the totals are
            // unaffected.
            for (int m = 0; m < kMonthsInYear; ++m)
                if (item.Months[m] != 0) Number(row_, MonthColumn(m), item.Months[m]);
            RowTotal(row_, item.Total, formats_.Amount);
            Share(row_, total, item.Share, items.Total == 0);
            ++row_;
        }
        Text(row_, kCaptionColumn, type + u"合计"_s, formats_.Bold);
        // ColumnTotal sums up to the row above row_, so row_ must still stand on the total row
        // here and moves on only at the return.
        for (int m = 0; m < kMonthsInYear; ++m)
            ColumnTotal(MonthColumn(m), first, items.Months[m]);
        RowTotal(row_, items.Total, formats_.BoldAmount);
        // The total row divides its total by itself, hence the stored result of 1.
        Share(row_, total, 1, items.Total == 0);
        return row_++;
    }

    // Each month's income total less its expense total, and the year's.
    lxw_row_t Net(lxw_row_t income, lxw_row_t expense, const purso::YearFigures& figures) {
        Text(row_, kCaptionColumn, u"收支结余"_s, formats_.Bold);
        // One step past the last month, to take in the total column, where the stored result is
        // YearNet instead of a month's net.
        for (int m = 0; m <= kMonthsInYear; ++m) {
            const lxw_col_t col = MonthColumn(m);
            // With the income total in row 6 and the expense total in row 10, January reads
            // "=B7-B11".
            Formula(row_, col, Joined({"=", CellName(income, col), "-", CellName(expense, col)}),
                    m < kMonthsInYear ? figures.Net[m] : figures.YearNet, formats_.BoldAmount);
        }
        return row_++;
    }

    // The year's opening balance, then each month's end: the month before's
    // end (the opening for January) and the month's net.
    void Balances(lxw_row_t net, const purso::YearFigures& figures) {
        const lxw_row_t opening = row_++;
        Text(opening, kCaptionColumn, u"年初余额"_s, formats_.Bold);
        // The opening balance stands in January's column, where the first month-end formula looks
        // for it.
        Number(opening, kFirstMonthColumn, figures.OpeningBalance, formats_.BoldAmount);
        Text(row_, kCaptionColumn, u"月末余额"_s, formats_.Bold);
        for (int m = 0; m < kMonthsInYear; ++m) {
            // Each month builds on the cell to its left. With the net in row 11, the opening in
            // row 12 and the month ends in row 13, January is "=B13+B12" and February "=B14+C12".
            const std::string before =
                m == 0 ? CellName(opening, kFirstMonthColumn) : CellName(row_, MonthColumn(m - 1));
            Formula(row_, MonthColumn(m), Joined({"=", before, "+", CellName(net, MonthColumn(m))}),
                    figures.MonthEnd[m], formats_.BoldAmount);
        }
        ++row_;
    }

private:
    void Text(lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format = nullptr) {
        const QByteArray utf8 = text.toUtf8();
        // The buffer is reused from cell to cell and holds its text only until the next call.
        AssignXlsxCellText(text_, {utf8.constData(), std::size_t(utf8.size())}, changes_);
        book_.Check(worksheet_write_string(sheet_, row, col, text_.c_str(), format));
    }
    void Number(lxw_row_t row, lxw_col_t col, double value, lxw_format* format = nullptr) {
        book_.Check(
            worksheet_write_number(sheet_, row, col, value, format ? format : formats_.Amount));
    }
    void Formula(lxw_row_t row, lxw_col_t col, const std::string& formula, double value,
                 lxw_format* format) {
        // The library calculates nothing itself; the value passed along is what a reader shows
        // when it does not recalculate formulas.
        book_.Check(worksheet_write_formula_num(sheet_, row, col, formula.c_str(), format, value));
    }
    void RowTotal(lxw_row_t row, double value, lxw_format* format) {
        Formula(row, kTotalColumn,
                Joined({"=SUM(", CellName(row, MonthColumn(0)), ":",
                        CellName(row, MonthColumn(kMonthsInYear - 1)), ")"}),
                value, format);
    }
    // The items' column from the first to the row above this one; none: 0.
    void ColumnTotal(lxw_col_t col, lxw_row_t first, double value) {
        // Without items first equals row_, and the range would run backwards, as in "B4:B3" for
        // row 3, taking in the total's own cell and making the formula circular.
        const std::string formula =
            first == row_
                ? std::string("=0")
                : Joined({"=SUM(", CellName(first, col), ":", CellName(row_ - 1, col), ")"});
        Formula(row_, col, formula, value, formats_.BoldAmount);
    }
    // Blank while the type's total is 0, as the printed report leaves it.
    void Share(lxw_row_t row, lxw_row_t total, double value, bool blank) {
        // Row 3 under a total in row 6 gives =IF(N7=0,"",N4/N7); the test keeps a total of 0 from
        // showing a division error.
        const std::string of = CellName(total, kTotalColumn);
        const std::string formula =
            Joined({"=IF(", of, "=0,\"\",", CellName(row, kTotalColumn), "/", of, ")"});
        // The stored result has to match the formula's own branch: an empty text when the total is
        // 0, otherwise the number.
        if (blank)
            book_.Check(worksheet_write_formula_str(sheet_, row, kShareColumn, formula.c_str(),
                                                    formats_.Share, ""));
        else
            Formula(row, kShareColumn, formula, value, formats_.Share);
    }

    XlsxWorkbook& book_;
    // Owned by the workbook, so the writer must not be used once the book is closed.
    lxw_worksheet* sheet_;
    Formats formats_;
    // Header moves it below the header row; Title and Header write to fixed rows and do not read
    // it.
    lxw_row_t row_ = 0;
    std::string text_; // the library wants its texts ended by a NUL
    XlsxTextChanges changes_;
};

void LayOutSheet(lxw_worksheet* sheet) {
    worksheet_set_column(sheet, kCaptionColumn, kCaptionColumn, 18, nullptr);
    worksheet_set_column(sheet, kFirstMonthColumn, MonthColumn(kMonthsInYear - 1), 11, nullptr);
    worksheet_set_column(sheet, kTotalColumn, kTotalColumn, 13, nullptr);
    worksheet_set_column(sheet, kShareColumn, kShareColumn, 8, nullptr);
    // Keeps the title and header rows and the caption column in view while scrolling.
    worksheet_freeze_panes(sheet, kHeaderRow + 1, kFirstMonthColumn);
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, kXlsxA4);
    // One page wide; the 0 leaves the number of pages down open.
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, kHeaderRow, kHeaderRow);
}

} // namespace

void WriteYearReportXlsx(const purso::YearFigures& figures, ExportFile& file) {
    // Without constant memory the cells stay in memory until Close writes them out.
    XlsxWorkbook book(file, false);
    lxw_worksheet* sheet = book.AddSheet("年度报表");
    const QString title = YearReportTitle(figures.Year);
    book.SetProperties(title, u"%1-01-01至%1-12-31"_s.arg(figures.Year));
    LayOutSheet(sheet);
    YearSheetWriter writer(book, sheet);
    writer.Title(title);
    writer.Header();
    const lxw_row_t income = writer.Type(u"收入"_s, figures.Income);
    const lxw_row_t expense = writer.Type(u"支出"_s, figures.Expense);
    // Net runs first, as the argument: it writes its row and returns the number from which the
    // balances are built.
    writer.Balances(writer.Net(income, expense, figures), figures);
    book.Close();
}
