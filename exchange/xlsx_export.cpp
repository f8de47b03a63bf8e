#include "exchange/xlsx_export.h"

#include "common/core/errors.h"
#include "exchange/export_file.h"
#include "exchange/listed_entries.h"
#include "exchange/xlsx_cell_text.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <xlsxwriter.h>

namespace {

constexpr lxw_col_t kAmountColumn = 4;
constexpr lxw_col_t kLabelColumn = 3; // the totals' captions stand under the items
constexpr int kRowsAroundEntries = 5; // the header, the empty row and the three totals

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

// The workbook until it is closed. Dropped unclosed (a cancel, an error), it
// is freed together with its sheet's temporary file, which the library's own
// freeing leaves open.
class Workbook {
public:
    explicit Workbook(lxw_workbook* book) : book_(book) {}
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook() {
        if (!book_) return;
        if (sheet_ && sheet_->optimize_tmpfile) {
            std::fclose(sheet_->optimize_tmpfile);
            sheet_->optimize_tmpfile = sheet_->file = nullptr;
        }
        lxw_workbook_free(book_);
    }
    lxw_workbook* get() const { return book_; }
    lxw_worksheet* AddSheet(const char* name) {
        sheet_ = workbook_add_worksheet(book_, name);
        return sheet_;
    }
    lxw_error Close() { return workbook_close(std::exchange(book_, nullptr)); }

private:
    lxw_workbook* book_;
    lxw_worksheet* sheet_ = nullptr;
};

struct Formats {
    lxw_format* Header;
    lxw_format* Date;
    lxw_format* Amount;
};

Formats AddFormats(lxw_workbook* workbook) {
    Formats formats{workbook_add_format(workbook), workbook_add_format(workbook),
                    workbook_add_format(workbook)};
    format_set_bold(formats.Header);
    format_set_num_format(formats.Date, "yyyy-mm-dd");
    format_set_num_format(formats.Amount, "0.00");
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
    SheetWriter(lxw_worksheet* sheet, const Formats& formats, const QString& target,
                XlsxTextChanges& changes)
        : sheet_(sheet), formats_(formats), target_(target), changes_(changes) {}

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
    // Adds the entry's amount to the totals as it goes.
    void Entry(lxw_row_t row, const ListedEntry& entry, ListedTotals& totals) {
        Text(row, 0, entry.DH);
        Date(row, 1, entry.Date);
        Text(row, 2, entry.Type);
        Text(row, 3, entry.Item);
        if (!entry.Amount.empty()) {
            const double amount = ListedAmount(entry.Amount);
            Number(row, kAmountColumn, amount);
            totals.Add(entry.Type, amount);
        }
        Text(row, 5, entry.Remark);
    }
    void Check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            throw Exception(ExportFailure(QString::fromUtf8(lxw_strerror(error)), target_));
    }

private:
    lxw_worksheet* sheet_;
    const Formats& formats_;
    const QString& target_;
    XlsxTextChanges& changes_;
    std::string text_; // the library wants its texts ended by a NUL
};

void LayOutSheet(lxw_worksheet* sheet, SheetWriter& writer, const Formats& formats) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const auto col = static_cast<lxw_col_t>(i);
        worksheet_set_column(sheet, col, col, kColumns[i].Width, nullptr);
        writer.Text(0, col, kColumns[i].Header, formats.Header);
    }
    worksheet_freeze_panes(sheet, 1, 0);
}

void WriteTotals(SheetWriter& writer, lxw_row_t first, const CentTotals& totals) {
    const std::array<std::pair<const char*, double>, 3> lines{
        {{"合计收入", totals.Income}, {"合计支出", totals.Expense}, {"结余", totals.Balance}}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        writer.Text(first + lxw_row_t(i), kLabelColumn, lines[i].first);
        writer.Number(first + lxw_row_t(i), kAmountColumn, lines[i].second);
    }
}

void SetProperties(lxw_workbook* workbook, const XlsxProperties& properties) {
    QByteArray title = properties.Title.toUtf8();
    QByteArray subject = properties.Subject.toUtf8();
    lxw_doc_properties document{};
    document.title = title.data();
    document.subject = subject.data();
    workbook_set_properties(workbook, &document);
}

} // namespace

bool WriteXlsx(const ListedEntries& entries, const XlsxProperties& properties, ExportFile& file,
               const ExportProgress& progress, XlsxTextChanges* changes) {
    const int count = entries.Count();
    if (count > int(LXW_ROW_MAX) - kRowsAroundEntries)
        throw Exception(ExportFailure(QStringLiteral("一个 Excel 工作表最多容纳 %1 条记录")
                                          .arg(int(LXW_ROW_MAX) - kRowsAroundEntries),
                                      file.Target()));
    file.HandOver();
    const QByteArray path = QFile::encodeName(file.TempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    Workbook workbook(workbook_new_opt(path.constData(), &options));
    if (!workbook.get()) file.Fail(errno);
    // In constant-memory mode the sheet's rows go to a temporary file of the system's.
    lxw_worksheet* sheet = workbook.AddSheet("收支明细");
    if (!sheet) file.Fail(errno);
    const Formats formats = AddFormats(workbook.get());
    XlsxTextChanges made;
    SheetWriter writer(sheet, formats, file.Target(), changes ? *changes : made);
    SetProperties(workbook.get(), properties);
    LayOutSheet(sheet, writer, formats);

    ProgressTicker ticker(progress, count);
    ListedTotals totals;
    for (int i = 0; i < count; ++i) {
        writer.Entry(lxw_row_t(i + 1), entries.At(i), totals);
        if (!ticker.Tick(i + 1)) return false;
    }
    WriteTotals(writer, lxw_row_t(count + 2), RoundedTotals(totals));

    errno = 0;
    const lxw_error closed = workbook.Close();
    if (closed == LXW_NO_ERROR) return true;
    if (errno != 0) file.Fail(errno);
    writer.Check(closed);
    return false;
}
