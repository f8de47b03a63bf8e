/*
 * Draws the statement with plain QPainter calls in three steps: rows are read from sqlite3, page
 * breaks are worked out from the row count alone, and each page is painted. Positions are
 * millimetres from the paper's corner and become device dots only inside BarePagePainter.
 * PaginateBare and PaintBarePage share no running position: both add up the same height constants,
 * so a height changed in one must change in the other, or rows run into the footer.
 */
#include "bench/bare_statement.h"

#include "bench/raw_sqlite.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr double kMargin = 10, kPaperHeight = 297;
constexpr double kTitle = 11.11, kHeader = 7.14, kDetail = 4.76, kSummary = 6.61, kFooter = 14.82;
constexpr double kFooterTop = kPaperHeight - kMargin - kFooter;
// Eight vertical rules bound the seven columns; kHeaderX and kFieldX give the left edge of the
// text in each, so the three tables must move together.
constexpr double kRuleX[] = {7.28, 15.74, 39.03, 58.08, 77.13, 96.18, 116.02, 182.17};
constexpr double kHeaderX[] = {7.67, 17.73, 41.01, 60.06, 78.58, 97.63, 118.27};
constexpr double kFieldX[] = {9.00, 17.73, 41.01, 60.06, 78.58, 97.63, 118.00};
const char16_t* const kHeaders[] = {u"序号",     u"单号",     u"日期", u"收支类型",
                                    u"收支项目", u"收支金额", u"备注"};

QString Utf8Column(sqlite3_stmt* stmt, int col) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                             sqlite3_column_bytes(stmt, col));
}

void PaintHeader(BarePagePainter& out, double top) {
    for (int i = 0; i < 7; ++i)
        out.Text(kMargin + kHeaderX[i], top + 1.85, QString::fromUtf16(kHeaders[i]));
    out.Rule(kMargin + 7.14, top + 1.32, kMargin + 182.03, top + 1.32);
    out.Rule(kMargin + 7.14, top + 6.61, kMargin + 182.03, top + 6.61);
    for (double x : kRuleX)
        out.Rule(kMargin + x, top + 1.32, kMargin + x, top + 6.61);
}

// The verticals start 0.79 above the row's top and so overlap the header or the row before, which
// leaves no gaps in the column rules. Fifteen significant digits keep binary noise out of the
// amount: 0.1 + 0.2 prints as 0.3.
void PaintRow(BarePagePainter& out, double top, int number, const BareEntry& row,
              const QLocale& locale) {
    const QString texts[] = {QString::number(number),
                             row.DH,
                             locale.toString(row.InDate, QLocale::ShortFormat),
                             row.SZType,
                             row.SZItem,
                             QString::number(row.JE, 'g', 15),
                             row.Remark};
    for (int i = 0; i < 7; ++i)
        out.Text(kMargin + kFieldX[i], top + 0.53, texts[i]);
    out.Rule(kMargin + 6.88, top + 4.37, kMargin + 182.03, top + 4.37);
    for (double x : kRuleX)
        out.Rule(kMargin + x, top - 0.79, kMargin + x, top + 4.50);
}

QFont StatementFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    return font;
}

} // namespace

// The metrics are taken for the painter's own device, so that the ascent is in the same dots as
// the scaled positions. A pen of width 0 is cosmetic: it stays one dot wide at any scale.
BarePagePainter::BarePagePainter(QPainter& painter, double dotsPerMm)
    : p_(painter), k_(dotsPerMm), metrics_(StatementFont(), painter.device()) {
    p_.setFont(StatementFont());
    p_.setPen(QPen(Qt::black, 0));
}

// drawText wants the baseline; adding the ascent lets callers give the top of the text.
void BarePagePainter::Text(double x, double y, const QString& text) {
    p_.drawText(QPointF(x * k_, y * k_ + metrics_.ascent()), text);
}

void BarePagePainter::RightText(double right, double y, const QString& text) {
    p_.drawText(QPointF(right * k_ - metrics_.horizontalAdvance(text), y * k_ + metrics_.ascent()),
                text);
}

void BarePagePainter::Rule(double x1, double y1, double x2, double y2) {
    p_.drawLine(QPointF(x1 * k_, y1 * k_), QPointF(x2 * k_, y2 * k_));
}

std::vector<BareEntry> ReadBareEntries(sqlite3* db, const std::string& sql) {
    std::vector<BareEntry> rows;
    RawStatement stmt(db, sql);
    sqlite3_stmt* s = stmt.get();
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({Utf8Column(s, 0), Utf8Column(s, 3), Utf8Column(s, 4), Utf8Column(s, 6),
                        QDate::fromString(Utf8Column(s, 2), Qt::ISODate),
                        sqlite3_column_double(s, 5)});
    return rows;
}

// The footer starts at 297 - 10 - 14.82 = 272.18. Page 1 begins its rows at 28.25 and takes 51
// (ending at 271.01); later pages have no title, begin at 17.14 and take 53.
std::vector<BarePage> PaginateBare(int rows) {
    std::vector<BarePage> pages;
    BarePage page;
    double y = kMargin + kTitle + kHeader;
    for (int row = 0; row < rows; ++row) {
        if (y + kDetail > kFooterTop) {
            pages.push_back(page);
            page = {page.Number + 1, row, 0, false};
            y = kMargin + kHeader;
        }
        ++page.RowCount;
        y += kDetail;
    }
    // The summary needs 6.61 more. After 49 rows it still fits on page 1 (268.10), after 50 it
    // does not (272.86) and gets a page with no rows. No rows at all still give one page, with the
    // summary.
    if (y + kSummary > kFooterTop) {
        pages.push_back(page);
        page = {page.Number + 1, rows, 0, false};
    }
    page.Summary = true;
    pages.push_back(page);
    return pages;
}

void PaintBarePage(QPainter& painter, double dotsPerMm, const BareStatement& statement,
                   const BarePage& page) {
    static const QLocale locale;
    BarePagePainter out(painter, dotsPerMm);
    double y = kMargin;
    if (page.Number == 1) {
        out.Text(kMargin + 50.80, y + 2.12, statement.Title);
        y += kTitle;
    }
    PaintHeader(out, y);
    y += kHeader;
    for (int i = 0; i < page.RowCount; ++i, y += kDetail) {
        const int row = page.FirstRow + i;
        PaintRow(out, y, row + 1, statement.Rows[std::size_t(row)], locale);
    }
    if (page.Summary) {
        out.Text(kMargin + 6.35, y + 2.12, QStringLiteral("合计收入:"));
        out.Text(kMargin + 21.43, y + 2.12, statement.IncomeTotal);
        out.Text(kMargin + 50.80, y + 2.12, QStringLiteral("合计支出:"));
        out.Text(kMargin + 66.15, y + 2.12, statement.ExpenseTotal);
    }
    out.Text(kMargin + 180.45, kFooterTop + 8.47, QString::number(page.Number));
}

// Zero page margins put the painter's origin at the paper's corner, as kMargin is already part of
// every position. The layout is set before the painter begins, since that opens the first page;
// newPage is therefore called only from page 2 on.
void WriteBarePdf(const QString& path, const BareStatement& statement,
                  const std::vector<BarePage>& pages) {
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    const double dotsPerMm = writer.resolution() / 25.4;
    for (const BarePage& page : pages) {
        if (page.Number > 1) writer.newPage();
        PaintBarePage(painter, dotsPerMm, statement, page);
    }
}
