/*
 * Builds the printable year report on a column grid in millimetres, worked out from the width
 * constants. Header captions, detail texts and vertical rules take their positions from the same
 * cells, so a changed width moves them together. The constructor adds the bands and points the
 * report at the form's own data set, which supplies the detail rows, while the title and summary
 * are fixed texts made from the figures.
 */
#include "report/year_report_form.h"

#include "store/listing.h"

#include <array>

using namespace Qt::Literals::StringLiterals;
using purso::kMonthsInYear;

namespace {

// A4 landscape, 10 mm all round: 277 mm across.
constexpr double kPaperWidth = 297.0;
constexpr double kPaperHeight = 210.0;
constexpr double kMargin = 10.0;
constexpr double kBandWidth = kPaperWidth - 2 * kMargin;

constexpr double kCaptionWidth = 34.0;
constexpr double kMonthWidth = 17.0;
constexpr double kTotalWidth = 22.0;
constexpr double kShareWidth = 15.0;
constexpr double kTableLeft = 1.0;
// 1 + 34 + 12 * 17 + 22 + 15 = 276, which leaves 1 mm of the 277 mm band free on the right, as on
// the left. A wider column has to fit into that or take its width from another.
constexpr double kTableRight =
    kTableLeft + kCaptionWidth + kMonthsInYear * kMonthWidth + kTotalWidth + kShareWidth;
// A cell's text keeps this much clear of its borders.
constexpr double kPadding = 0.8;

// The table's fifteen cells, left to right: where each begins and ends.
struct Cell {
    double Left;
    double Right;
};
std::array<Cell, kMonthsInYear + 3> Cells() {
    std::array<Cell, kMonthsInYear + 3> cells{};
    double x = kTableLeft;
    // Each call takes the next stretch of x, so the calls must run from left to right: the caption
    // gets 1 to 35, the first month 35 to 52, the total 239 to 261, the share 261 to 276.
    const auto next = [&x](double width) {
        const Cell cell{x, x + width};
        x += width;
        return cell;
    };
    cells[0] = next(kCaptionWidth);
    for (int m = 1; m <= kMonthsInYear; ++m)
        cells[std::size_t(m)] = next(kMonthWidth);
    cells[kMonthsInYear + 1] = next(kTotalWidth);
    cells[kMonthsInYear + 2] = next(kShareWidth);
    return cells;
}

// The field each cell prints, and the header's caption over it.
QString FieldOf(std::size_t cell) {
    if (cell == 0) return u"Caption"_s;
    // The names must match those YearReportDataSet::DisplayText knows: it answers an unknown one
    // with empty text, and the column would stay blank.
    if (cell <= kMonthsInYear) return u"M%1"_s.arg(cell);
    return cell == kMonthsInYear + 1 ? u"Total"_s : u"Share"_s;
}
QString CaptionOf(std::size_t cell) {
    if (cell == 0) return u"项目"_s;
    if (cell <= kMonthsInYear) return u"%1月"_s.arg(cell);
    return cell == kMonthsInYear + 1 ? u"合计"_s : u"占比"_s;
}

// Neighbouring cells share a border, so the left edges give fifteen rules and the table's right
// edge the sixteenth.
void AddBorders(TQRBand& band, double fromY, double toY) {
    for (const Cell& cell : Cells())
        band.AddVertRule(cell.Left, fromY, toY);
    band.AddVertRule(kTableRight, fromY, toY);
}

// Right-justified in its cell, drawn narrower rather than across the border.
void FitRight(TQRCustomLabel& text, const Cell& cell) {
    text.Alignment = TQRAlignment::taRightJustify;
    // The text must already start kPadding inside the cell; taking the padding off twice keeps the
    // right side clear too. A month's 17 mm leaves 15.4.
    text.Width = cell.Right - cell.Left - 2 * kPadding;
    text.FitWidth = text.Width;
}

void BuildTitle(TQRBand& band, int year) {
    TQRLabel* title = band.AddLabel(0, 2.5, 5.0, YearReportTitle(year));
    title->Width = kBandWidth;
    title->Alignment = TQRAlignment::taCenter;
}

void BuildColumnHeader(TQRBand& band) {
    constexpr double top = 1.85, height = 4.23;
    const auto cells = Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TQRLabel* caption = band.AddLabel(cells[i].Left + kPadding, top, height, CaptionOf(i));
        if (i > 0) FitRight(*caption, cells[i]);
    }
    band.AddHorzRule(kTableLeft, kTableRight, 1.32);
    band.AddHorzRule(kTableLeft, kTableRight, 6.61);
    AddBorders(band, 1.32, 6.61);
}

void BuildDetail(TQRBand& band) {
    constexpr double top = 0.53, height = 3.44;
    const auto cells = Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TQRDBText* text = band.AddDBText(cells[i].Left + kPadding, top, height, FieldOf(i));
        // The caption column stays left-justified, but a long item name is still narrowed, to 32.4
        // mm.
        if (i == 0)
            text->FitWidth = kCaptionWidth - 2 * kPadding;
        else
            FitRight(*text, cells[i]);
    }
    band.AddHorzRule(kTableLeft, kTableRight, 4.37);
    // As the statement's: from above the band, over the rule of the row above.
    AddBorders(band, -0.79, 4.50);
    band.ClipRight = kTableRight;
}

// The closing balance is the last month's end balance, not a figure of its own.
void BuildSummary(TQRBand& band, const purso::YearFigures& figures) {
    constexpr double top = 2.12, height = 3.44;
    band.AddLabel(kTableLeft, top, height,
                  u"年初余额：%1 元　　年末余额：%2 元"_s.arg(CentText(figures.OpeningBalance),
                                                              CentText(figures.MonthEnd.back())));
}

void BuildPageFooter(TQRBand& band) {
    TQRExpr* number = band.AddExpr(0, 6.0, 4.23, u"PAGENUMBER"_s);
    number->Width = kBandWidth;
    number->Alignment = TQRAlignment::taCenter;
}

} // namespace

QString YearReportTitle(int year) {
    return u"%1 年度收支报表"_s.arg(year);
}

TYearReportForm::TYearReportForm(QObject* owner, const purso::YearFigures& figures)
    : QObject(owner), QuickRep1(new TQuickRep(this)), dataSet_(figures) {
    setObjectName(u"YearReportForm"_s);
    QuickRep1->setObjectName(u"QuickRep1"_s);
    // The report reads its rows through this pointer to a member, so it must not print once the
    // form is gone.
    QuickRep1->DataSet = &dataSet_;
    QuickRep1->Page.PaperWidth = kPaperWidth;
    QuickRep1->Page.PaperHeight = kPaperHeight;
    QuickRep1->Page.LeftMargin = QuickRep1->Page.RightMargin = kMargin;
    QuickRep1->Page.TopMargin = QuickRep1->Page.BottomMargin = kMargin;
    QuickRep1->Page.BandWidth = kBandWidth;
    BuildTitle(*QuickRep1->AddBand(TQRBandType::rbTitle, 11.11), figures.Year);
    BuildColumnHeader(*QuickRep1->AddBand(TQRBandType::rbColumnHeader, 7.14));
    BuildDetail(*QuickRep1->AddBand(TQRBandType::rbDetail, 4.76));
    BuildSummary(*QuickRep1->AddBand(TQRBandType::rbSummary, 6.61), figures);
    BuildPageFooter(*QuickRep1->AddBand(TQRBandType::rbPageFooter, 12.0));
}

TYearReportForm::~TYearReportForm() = default;
