// Exports of the listed rows, each beside a bare reference in the same run:
// the workbook beside a bare libxlsxwriter constant-memory loop writing the
// same cells, CSV beside a bare fwrite loop of the same bytes, and the
// statement as PDF (through the export's temporary file and rename) beside
// the bare QPainter loop into QPdfWriter.
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "bench/statement_fixture.h"
#include "common/core/numbers.h"
#include "exchange/listing_export.h"
#include "report/BB_CXSZ.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "ui/FMain.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// A listed entry as the references get it, read by raw sqlite3 and made
// ready before the clock runs: cell texts, the date, the amount and its
// text, and each CSV field as the file holds it.
struct BareRow {
    // Cell texts are the UTF-8 bytes SQLite returned, unquoted; the workbook writes these, while
    // the CSV loop uses CsvFields.
    std::string DH, Type, Item, Remark;
    lxw_datetime Date{};
    double Amount = 0;
    // Picks the total the amount goes to in BareWorkbook: income when true, expense for every
    // other type.
    bool Income = false;
    // Six fields in column order, already quoted where needed, so the CSV loop only has to put
    // commas between them.
    std::vector<std::string> CsvFields;
};

// Quotes a field only if it holds a comma, a quote, CR or LF, and doubles the quotes inside: a"b,c
// becomes "a""b,c", while plain or empty text comes back as it is.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// Copies the text out because SQLite's pointer lasts only until the next step. An SQL NULL gives a
// null pointer and becomes an empty string. The byte count is asked for after the text, so it is
// the length of the UTF-8 form.
std::string Column(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(stmt, col))) : std::string();
}

// Both ends of the range are included. The dates are compared as text, which agrees with calendar
// order because they are written year first at a fixed width.
std::vector<BareRow> ReadBareRows(const BenchLedger& ledger, const DayRange& range) {
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    RawStatement stmt(db.get(), "select DH, InDate, SZType, SZItem, JE, Remark from Base_SZ where "
                                "InDate>='" +
                                    FormatYMD(range.From).toStdString() + "' and InDate<='" +
                                    FormatYMD(range.To).toStdString() + "'");
    std::vector<BareRow> rows;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        BareRow row;
        row.DH = Column(stmt.get(), 0);
        row.Type = Column(stmt.get(), 2);
        row.Item = Column(stmt.get(), 3);
        row.Remark = Column(stmt.get(), 5);
        const std::string date = Column(stmt.get(), 1);
        // Cuts by position: "2024-03-09" gives 2024, 3 and 9. The time stays zero so that the cell
        // holds a whole day. std::stoi throws if a part does not start with a number.
        row.Date = {std::stoi(date.substr(0, 4)),
                    std::stoi(date.substr(5, 2)),
                    std::stoi(date.substr(8, 2)),
                    0,
                    0,
                    0};
        row.Amount = sqlite3_column_double(stmt.get(), 4);
        row.Income = row.Type == "收入";
        // The date goes in without CsvField, as digits and dashes need no quoting. The amount's
        // text is copied into a string of its own, since the temporary it is viewed from dies with
        // this statement.
        row.CsvFields = {CsvField(row.DH),
                         date,
                         CsvField(row.Type),
                         CsvField(row.Item),
                         std::string(FloatToText(row.Amount).View()),
                         CsvField(row.Remark)};
        rows.push_back(std::move(row));
    }
    return rows;
}

// The whole ledger listed on the query page, as the user lists it before "导出".
std::shared_ptr<const Listing> ListEverything(int entries) {
    const BenchLedger& ledger = UseLedger(entries);
    TMainForm& form = MainWindow();
    const DayRange range = Everything(ledger);
    return QuerySZ(form.SZCXStringGrid, range.From, range.To);
}

// Called after the timed loop while the temporary directory still exists, because the file size is
// read from the disk; with several iterations it is the size of the last file written.
void SetCounters(benchmark::State& state, int rows, std::size_t rssBefore, const QString& path) {
    state.counters["rows"] = rows;
    const std::size_t peak = PeakRssBytes();
    // Both sizes are unsigned, so a peak below the starting point is reported as 0 instead of
    // wrapping round. A peak of 300 MiB from a start of 180 MiB gives 120.
    state.counters["peak_growth_mb"] = double(peak > rssBefore ? peak - rssBefore : 0) / (1 << 20);
    state.counters["file_mb"] = double(QFileInfo(path).size()) / (1 << 20);
}

// The listing is made before the peak is reset, so the memory it already holds counts in rssBefore
// and not as growth of the export. Building the ListingExport is inside the clock.
void OursExport(benchmark::State& state, int entries, ExportFormat format, const char* name) {
    const std::shared_ptr<const Listing> listed = ListEverything(entries);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    ResetPeakRss();
    const std::size_t rssBefore = RssBytes();
    for (auto _ : state)
        ExportListing(format, ListingExportOf(*listed), path);
    SetCounters(state, listed->Count(), rssBefore, path);
}

// With constant_memory the library keeps just the current row and flushes it when a later one
// begins, so cells must be written in rising row order; going back to an earlier row would lose
// the cell.
void BareWorkbook(const char* path, const std::vector<BareRow>& rows) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "收支明细");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "0.00");
    const char* headers[] = {"收支单号", "日期", "收支类型", "收支项目", "收支金额", "备注"};
    for (lxw_col_t col = 0; col < 6; ++col) {
        worksheet_set_column(sheet, col, col, 12, nullptr);
        worksheet_write_string(sheet, 0, col, headers[col], bold);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    double income = 0, expense = 0;
    lxw_row_t r = 1;
    for (const BareRow& row : rows) {
        // A copy, because the library takes the date by non-const pointer and the rows are const.
        lxw_datetime day = row.Date;
        worksheet_write_string(sheet, r, 0, row.DH.c_str(), nullptr);
        worksheet_write_datetime(sheet, r, 1, &day, date);
        worksheet_write_string(sheet, r, 2, row.Type.c_str(), nullptr);
        worksheet_write_string(sheet, r, 3, row.Item.c_str(), nullptr);
        worksheet_write_number(sheet, r, 4, row.Amount, amount);
        worksheet_write_string(sheet, r, 5, row.Remark.c_str(), nullptr);
        (row.Income ? income : expense) += row.Amount;
        ++r;
    }
    const std::pair<const char*, double> totals[] = {
        {"合计收入", income}, {"合计支出", expense}, {"结余", income - expense}};
    // After the loop r is one past the last entry, and the increment comes before each write, so
    // one blank row precedes the totals: three entries fill rows 1 to 3 and the totals land on 5,
    // 6 and 7, counted from 0.
    for (const auto& [label, value] : totals) {
        worksheet_write_string(sheet, ++r, 3, label, nullptr);
        worksheet_write_number(sheet, r, 4, value, amount);
    }
    // Finishes the file and frees the workbook with its sheet and formats, so none of those
    // pointers may be used afterwards.
    workbook_close(book);
}

// Rows are read before the clock and before the memory baseline, so the loop measures the writing
// alone.
void BareXlsx(benchmark::State& state, int entries) {
    const DayRange range = Everything(UseLedger(entries));
    const std::vector<BareRow> rows = ReadBareRows(UseLedger(entries), range);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.xlsx"));
    const QByteArray native = QFile::encodeName(path);
    ResetPeakRss();
    const std::size_t rssBefore = RssBytes();
    for (auto _ : state)
        BareWorkbook(native.constData(), rows);
    SetCounters(state, int(rows.size()), rssBefore, path);
}

// The CSV records, each field as the file holds it, in UTF-8 or GB18030.
std::vector<std::vector<std::string>> CsvRecords(const std::vector<BareRow>& rows, bool gb18030) {
    QStringEncoder encoder("GB18030");
    // Quoting was done on the UTF-8 text and still holds after encoding: no byte of a multi-byte
    // GB18030 character equals a comma, a quote, CR or LF.
    const auto bytes = [&](const std::string& utf8) {
        if (!gb18030) return utf8;
        const QByteArray encoded = encoder.encode(QString::fromStdString(utf8));
        return encoded.toStdString();
    };
    std::vector<std::vector<std::string>> records;
    // The header is record 0, which is why BareCsv subtracts one when it reports its rows.
    records.push_back({bytes("收支单号"), bytes("日期"), bytes("收支类型"), bytes("收支项目"),
                       bytes("收支金额"), bytes("备注")});
    for (const BareRow& row : rows) {
        records.emplace_back();
        for (const std::string& field : row.CsvFields)
            records.back().push_back(bytes(field));
    }
    return records;
}

void BareCsv(benchmark::State& state, int entries, bool gb18030) {
    const DayRange range = Everything(UseLedger(entries));
    const auto records = CsvRecords(ReadBareRows(UseLedger(entries), range), gb18030);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.csv"));
    const QByteArray native = QFile::encodeName(path);
    ResetPeakRss();
    const std::size_t rssBefore = RssBytes();
    for (auto _ : state) {
        // Binary mode keeps the CRLF endings exactly as written.
        std::FILE* file = std::fopen(native.constData(), "wb");
        // Only the UTF-8 file starts with a byte order mark.
        if (!gb18030) std::fwrite("\xEF\xBB\xBF", 1, 3, file);
        for (const auto& record : records) {
            for (std::size_t i = 0; i < record.size(); ++i) {
                if (i > 0) std::fputc(',', file);
                std::fwrite(record[i].data(), 1, record[i].size(), file);
            }
            std::fwrite("\r\n", 1, 2, file);
        }
        // Closing flushes the buffered tail, so that write is timed too.
        std::fclose(file);
    }
    SetCounters(state, int(records.size()) - 1, rssBefore, path);
}

// The form is built once outside the clock and must outlive the loop, since each export draws on
// its QuickRep1.
void OursPdf(benchmark::State& state, int pages) {
    const StatementListing listing = ListForPages(pages);
    const std::unique_ptr<TBB_CXSZForm> form = MakeStatementForm(listing);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.pdf"));
    for (auto _ : state)
        ExportListing(ExportFormat::Pdf, ListingExportOf(*listing.Entries, form->QuickRep1), path);
    state.counters["pages"] = form->QuickRep1->PageCount();
}

// Rows and page breaks are worked out before the clock; each iteration only writes the PDF from
// them.
void BarePdf(benchmark::State& state, int pages) {
    const BareStatement statement = MakeBareStatement(ListForPages(pages));
    const std::vector<BarePage> bare = PaginateBare(int(statement.Rows.size()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state)
        WriteBarePdf(path, statement, bare);
    state.counters["pages"] = int(bare.size());
}

// The lambdas capture by value because they run after the loop variables are gone. A million
// entries or more, or 1,000 pages, ask for a single iteration; smaller cases pass 0.
void RegisterAll() {
    for (int entries : LedgerSizes()) {
        const std::string kase = "rows@" + SizeLabel(entries);
        const int iterations = entries >= 1'000'000 ? 1 : 0;
        RegisterCase(
            "xlsx", kase,
            {{"ours",
              [=](benchmark::State& s) { OursExport(s, entries, ExportFormat::Xlsx, "o.xlsx"); }},
             {"ref", [=](benchmark::State& s) { BareXlsx(s, entries); }}},
            iterations);
        RegisterCase(
            "csv", kase,
            {{"ours",
              [=](benchmark::State& s) { OursExport(s, entries, ExportFormat::CsvUtf8, "o.csv"); }},
             {"ref", [=](benchmark::State& s) { BareCsv(s, entries, false); }}},
            iterations);
        RegisterCase("csv-gb18030", kase,
                     {{"ours",
                       [=](benchmark::State& s) {
                           OursExport(s, entries, ExportFormat::CsvGb18030, "o.csv");
                       }},
                      {"ref", [=](benchmark::State& s) { BareCsv(s, entries, true); }}},
                     iterations);
    }
    for (int pages : {10, 100, 1'000})
        RegisterCase("export-pdf", "pdf@" + std::to_string(pages) + "p",
                     {{"ours", [=](benchmark::State& s) { OursPdf(s, pages); }},
                      {"ref", [=](benchmark::State& s) { BarePdf(s, pages); }}},
                     pages >= 1'000 ? 1 : 0);
}

} // namespace

// RegisterAll is passed as a function, so the ledger sizes are looked up only when RunBenchmarks
// calls it.
int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
