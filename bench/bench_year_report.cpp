// The year report: its figures for the last year of the largest ledger,
// beside the raw GROUP BY item, month on the bare sqlite3 API; and the report
// of sixty items to PDF, beside a bare QPainter loop drawing the same table
// (the same texts, right-justified in the same cells, and rules) into QPdfWriter.
#include "bench/bare_statement.h"
#include "bench/context.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "report/year_report_form.h"
#include "store/listing.h"
#include "store/year_report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <array>
#include <string>
#include <vector>

using purso::kMonthsInYear;

namespace {

int ReportYear() {
    return DateTimeToDate(UseLedger(LargestLedgerSize()).LastDay).year();
}

void OursFigures(benchmark::State& state) {
    const int year = ReportYear();
    std::size_t items = 0;
    for (auto _ : state) {
        const purso::YearFigures figures = purso::ReadYearFigures(year);
        benchmark::DoNotOptimize(figures.MonthEnd.data());
        // An item found under both income and expense counts twice here, once for each type.
        items = figures.Income.Items.size() + figures.Expense.Items.size();
    }
    state.counters["items"] = double(items);
}

// One row of the grouped query. A month without entries yields no row at all, whereas a YearItem
// holds a slot for each of the twelve months.
struct RawGroup {
    int Income;
    std::string Item;
    int Month;
    double Sum;
};

void RawFigures(benchmark::State& state) {
    const BenchLedger& ledger = UseLedger(LargestLedgerSize());
    const int year = ReportYear();
    RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READONLY);
    // A negative cache_size is in KiB, so this allows a page cache of 64 MiB.
    db.Exec("PRAGMA cache_size=-65536");
    // The bounds are compared with InDate as text, which matches date order only because year,
    // month and day stand from left to right with fixed widths. Both end days are included.
    const std::string from = std::to_string(year) + "-01-01";
    const std::string to = std::to_string(year) + "-12-31";
    const std::string income = "收入";
    std::size_t groups = 0;
    for (auto _ : state) {
        // The statement is prepared afresh in each iteration, so parsing and planning are part of
        // the measured time. The three bound strings live outside the loop because they are bound
        // without a copy.
        RawStatement stmt(db.get(), "select case when SZType=?3 then 1 else 0 end, SZItem, "
                                    "cast(substr(InDate,6,2) as integer), sum(JE) from Base_SZ "
                                    "where InDate>=?1 and InDate<=?2 group by 1, 2, 3");
        sqlite3_bind_text(stmt.get(), 1, from.c_str(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt.get(), 2, to.c_str(), int(to.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt.get(), 3, income.c_str(), int(income.size()), SQLITE_STATIC);
        std::vector<RawGroup> rows;
        // The item text is copied into a std::string before the next step, which invalidates the
        // pointer that SQLite returned.
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int(stmt.get(), 0),
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)),
                            sqlite3_column_int(stmt.get(), 2),
                            sqlite3_column_double(stmt.get(), 3)});
        benchmark::DoNotOptimize(rows.data());
        groups = rows.size();
    }
    state.counters["groups"] = double(groups);
}

// Sixty items, twenty of income, their months in whole cents and none empty.
purso::YearFigures SixtyItems() {
    purso::YearFigures figures;
    figures.Year = 2024;
    for (int i = 0; i < 60; ++i) {
        purso::YearItems& type = i < 20 ? figures.Income : figures.Expense;
        purso::YearItem item;
        item.Item = QStringLiteral("项目%1").arg(i + 1);
        for (int m = 0; m < kMonthsInYear; ++m) {
            // Amounts run from 100.00 to at most 999.99, so no month is zero and no cell is left
            // blank. Item 0 in month 0 gets 100.00; item 59 in month 11 gets 100 + 2304 % 900 +
            // 0.70 = 604.70.
            item.Months[m] = 100 + (i * 37 + m * 11) % 900 + 0.01 * ((i + m) % 100);
            item.Total += item.Months[m];
            type.Months[m] += item.Months[m];
        }
        type.Total += item.Total;
        type.Items.push_back(item);
    }
    // Shares need a second pass, because a type's total is complete only after its last item has
    // been added. They are fractions of the item's own type, so each type's shares add up to 1.
    for (purso::YearItems* type : {&figures.Income, &figures.Expense})
        for (purso::YearItem& item : type->Items)
            item.Share = item.Total / type->Total;
    // The month-end balance is a running sum of the nets that starts from 0. Month 0 has 9031.90
    // of income and 21075.80 of expense, so its net and its balance are both -12043.90.
    for (int m = 0; m < kMonthsInYear; ++m) {
        figures.Net[m] = figures.Income.Months[m] - figures.Expense.Months[m];
        figures.MonthEnd[m] = (m > 0 ? figures.MonthEnd[m - 1] : 0) + figures.Net[m];
    }
    figures.YearNet = figures.Income.Total - figures.Expense.Total;
    return figures;
}

void OursPdf(benchmark::State& state) {
    const purso::YearFigures figures = SixtyItems();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("year.pdf"));
    int pages = 0;
    for (auto _ : state) {
        // The form is built anew in each iteration, so its construction is timed together with the
        // export; the figures are made once, outside the loop.
        TYearReportForm form(nullptr, figures);
        form.QuickRep1->ExportPdf(path);
        pages = form.QuickRep1->PageCount();
    }
    state.counters["pages"] = pages;
}

// The bare table: A4 landscape, the report's cells, bands and fonts, the
// page breaks worked out by hand.
constexpr double kMargin = 10, kPaperWidth = 297, kPaperHeight = 210;
// Band heights in millimetres. They set how far y advances and so where pages break.
constexpr double kTitle = 11.11, kHeader = 7.14, kDetail = 4.76, kSummary = 6.61, kFooter = 12;
// The columns span 34 + 12 * 17 + 22 + 15 = 275 mm from 11, ending at 286, which leaves 11 mm on
// the right of the 297 mm paper as on the left.
constexpr double kLeft = kMargin + 1, kCaption = 34, kMonth = 17, kTotal = 22, kShare = 15;
constexpr double kPad = 0.8;

using BareRow = std::array<QString, kMonthsInYear + 3>;

// Appends a heading row with only its caption filled, one row per item and a total row, so twenty
// items give 22 rows. Cell 0 is the caption, 1 to 12 are the months, 13 the total and 14 the
// share.
void AddBareRows(std::vector<BareRow>& rows, const QString& type, const purso::YearItems& items) {
    // Item months that are zero print as empty cells, while totals print even when they are zero.
    const auto cents = [](double v, bool blank) {
        return blank && v == 0 ? QString() : CentText(v);
    };
    const auto share = [](double v) { return QString::number(v * 100, 'f', 1) + u'%'; };
    rows.push_back({type});
    for (const purso::YearItem& item : items.Items) {
        BareRow row{item.Item};
        for (int m = 0; m < kMonthsInYear; ++m)
            row[std::size_t(m + 1)] = cents(item.Months[m], true);
        row[13] = cents(item.Total, false);
        row[14] = share(item.Share);
        rows.push_back(row);
    }
    BareRow total{type + QStringLiteral("合计")};
    for (int m = 0; m < kMonthsInYear; ++m)
        total[std::size_t(m + 1)] = cents(items.Months[m], false);
    total[13] = cents(items.Total, false);
    // The shares are taken of this very total, so its own share is 100.0% by definition.
    total[14] = share(1);
    rows.push_back(total);
}

// Sixty items in two types give 22 + 42 rows, and the two closing rows make 66. Cells not assigned
// in the closing rows, such as the year total of the month-end balances, stay empty strings.
std::vector<BareRow> BareRows(const purso::YearFigures& figures) {
    std::vector<BareRow> rows;
    AddBareRows(rows, QStringLiteral("收入"), figures.Income);
    AddBareRows(rows, QStringLiteral("支出"), figures.Expense);
    BareRow net{QStringLiteral("收支结余")}, ends{QStringLiteral("月末余额")};
    for (int m = 0; m < kMonthsInYear; ++m) {
        net[std::size_t(m + 1)] = CentText(figures.Net[m]);
        ends[std::size_t(m + 1)] = CentText(figures.MonthEnd[m]);
    }
    net[13] = CentText(figures.YearNet);
    rows.push_back(net);
    rows.push_back(ends);
    return rows;
}

// Sixteen borders enclose fifteen cells, cell i lying between x[i] and x[i + 1]. The caption ends
// at 45, the months at 249, the total at 271 and the share at 286.
std::array<double, kMonthsInYear + 4> CellBorders() {
    std::array<double, kMonthsInYear + 4> x{};
    x[0] = kLeft;
    x[1] = kLeft + kCaption;
    for (int m = 0; m < kMonthsInYear; ++m)
        x[std::size_t(m + 2)] = x[std::size_t(m + 1)] + kMonth;
    x[14] = x[13] + kTotal;
    x[15] = x[14] + kShare;
    return x;
}

// The caption starts just inside its left border; the other texts end just inside their right one,
// hence x[i + 1]. The rule offsets are relative to top, and a negative ruleFrom reaches up into
// the band above.
void PaintRow(BarePagePainter& out, const BareRow& texts, double top, double textTop,
              double ruleFrom, double ruleTo) {
    const auto x = CellBorders();
    out.Text(x[0] + kPad, top + textTop, texts[0]);
    for (std::size_t i = 1; i < texts.size(); ++i)
        out.RightText(x[i + 1] - kPad, top + textTop, texts[i]);
    for (double border : x)
        out.Rule(border, top + ruleFrom, border, top + ruleTo);
}

void WriteBareYearPdf(const QString& path, const purso::YearFigures& figures) {
    const std::vector<BareRow> rows = BareRows(figures);
    BareRow header{QStringLiteral("项目")};
    for (int m = 0; m < kMonthsInYear; ++m)
        header[std::size_t(m + 1)] = QStringLiteral("%1月").arg(m + 1);
    header[13] = QStringLiteral("合计");
    header[14] = QStringLiteral("占比");
    QPdfWriter writer(path);
    // With zero page margins the origin is the paper's corner, so kMargin is added by hand in the
    // coordinates. The layout is set before the painter begins, so that it already holds for the
    // first page.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    // Dots per inch divided by 25.4 gives dots per millimetre, the scale that lets all coordinates
    // below be in millimetres.
    BarePagePainter out(painter, writer.resolution() / 25.4);
    const double right = CellBorders().back();
    const double footerTop = kPaperHeight - kMargin - kFooter;
    int page = 1;
    double y = kMargin;
    // Draws the column header at the current y and moves y below it, so y must be at the top of
    // the header band when this is called.
    const auto startPage = [&] {
        PaintRow(out, header, y, 1.85, 1.32, 6.61);
        out.Rule(kLeft, y + 1.32, right, y + 1.32);
        out.Rule(kLeft, y + 6.61, right, y + 6.61);
        y += kHeader;
    };
    out.Text(kMargin + kPaperWidth / 2 - 25, y + 2.5, YearReportTitle(figures.Year));
    y += kTitle;
    startPage();
    for (const BareRow& row : rows) {
        // The footer starts at 188. On page one rows begin at 28.25, after title and header, and
        // 33 fit; later pages begin at 17.14 and hold 35. The 66 rows of the benchmark thus take
        // two pages.
        if (y + kDetail > footerTop) {
            // The number of the finished page must be drawn before newPage, as the painter cannot
            // return to it; the last page gets its number after the loop.
            out.Text(kMargin + 138, footerTop + 6, QString::number(page++));
            writer.newPage();
            y = kMargin;
            startPage();
        }
        // The vertical rules start 0.79 above the row and the previous row's end 0.26 above it, so
        // they overlap and the borders run unbroken down the table.
        PaintRow(out, row, y, 0.53, -0.79, 4.50);
        out.Rule(kLeft, y + 4.37, right, y + 4.37);
        y += kDetail;
    }
    out.Text(kLeft, y + 2.12,
             QStringLiteral("年初余额：%1 元　　年末余额：%2 元")
                 .arg(CentText(figures.OpeningBalance), CentText(figures.MonthEnd.back())));
    y += kSummary;
    out.Text(kMargin + 138, footerTop + 6, QString::number(page));
}

void BarePdf(benchmark::State& state) {
    const purso::YearFigures figures = SixtyItems();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.pdf"));
    // Turning the figures into row texts happens inside this call, so the formatting of amounts is
    // timed along with the drawing.
    for (auto _ : state)
        WriteBareYearPdf(path, figures);
}

void RegisterAll() {
    const std::string size = SizeLabel(LargestLedgerSize());
    RegisterCase("year report", "figures@" + size, {{"ours", OursFigures}, {"ref", RawFigures}});
    RegisterCase("year report", "pdf-60items", {{"ours", OursPdf}, {"ref", BarePdf}});
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
