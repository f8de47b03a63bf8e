#include "report/BB_CXSZ.h"

#include "report/logging.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {
// Column borders of the table, shared by the header row and every entry row.
constexpr std::array<double, 8> columnBorders{7.28,  15.74, 39.03,  58.08,
                                              77.13, 96.18, 116.02, 182.17};
constexpr double tableRight = columnBorders.back();

struct Column {
    const char16_t* Caption;
    double CaptionLeft;
    const char16_t* Field;
    double FieldLeft;
};

// A cell's text keeps this much clear of the border to its right.
constexpr double cellPadding = 0.6;

// The widest a text from left may print in the cell that ends at border.
double cellWidth(double left, double border) {
    return border - left - cellPadding;
}

// The running number takes the first column; the six fields of an entry follow.
constexpr std::array<Column, 6> fieldColumns{{
    {u"单号", 17.73, u"dh", 17.73},
    {u"日期", 41.01, u"InDate", 41.01},
    {u"收支类型", 60.06, u"SZType", 60.06},
    {u"收支项目", 78.58, u"SZItem", 78.58},
    {u"收支金额", 97.63, u"JE", 97.63},
    {u"备注", 118.27, u"remark", 118.00},
}};

void addColumnBorders(TQRBand& band, double fromY, double toY) {
    for (double x : columnBorders)
        band.AddVertRule(x, fromY, toY);
}

// The title's centre on the page, which the filter line under it shares.
constexpr double titleLeft = 50.80, titleWidth = 70.11 - 50.80;
constexpr double titleCentre = titleLeft + titleWidth / 2;

void buildTitle(TQRBand& band, TQRLabel*& title) {
    title = band.AddLabel(titleLeft, 2.12, 4.50, QString());
    title->Width = titleWidth;
    title->Alignment = TQRAlignment::taCenter;
}

void buildColumnHeader(TQRBand& band) {
    constexpr double top = 1.85, height = 4.23;
    band.AddLabel(7.67, top, height, u"序号"_s);
    for (const Column& column : fieldColumns)
        band.AddLabel(column.CaptionLeft, top, height, QString::fromUtf16(column.Caption));
    band.AddHorzRule(7.14, 182.03, 1.32);
    band.AddHorzRule(7.14, 182.03, 6.61);
    addColumnBorders(band, 1.32, 6.61);
}

// A number, a date or an item longer than its column was drawn for (a
// listing of ten thousand rows, a date in words) prints narrower, inside the
// cell; the remark runs on to the table's border, where it is cut.
void buildDetail(TQRBand& band) {
    constexpr double top = 0.53, height = 3.44;
    band.AddExpr(9.00, top, height, u"COUNT"_s)->FitWidth = cellWidth(9.00, columnBorders[1]);
    for (std::size_t i = 0; i < fieldColumns.size(); ++i) {
        const Column& column = fieldColumns[i];
        TQRDBText* text =
            band.AddDBText(column.FieldLeft, top, height, QString::fromUtf16(column.Field));
        if (i + 1 < fieldColumns.size())
            text->FitWidth = cellWidth(column.FieldLeft, columnBorders[i + 2]);
    }
    band.AddHorzRule(6.88, 182.03, 4.37);
    // Starting above the band, the borders overlap the rule of the row above
    // and run unbroken down the table.
    addColumnBorders(band, -0.79, 4.50);
    // The band never grows: a text too wide is cut at the table's right border.
    band.ClipRight = tableRight;
}

void buildSummary(TQRBand& band, TQRLabel*& income, TQRLabel*& expense) {
    constexpr double top = 2.12, height = 3.44;
    band.AddLabel(6.35, top, height, u"合计收入:"_s);
    income = band.AddLabel(21.43, top, height, QString());
    band.AddLabel(50.80, top, height, u"合计支出:"_s);
    expense = band.AddLabel(66.15, top, height, QString());
    // The income total ends before the expense caption, however large.
    income->FitWidth = cellWidth(21.43, 50.80);
    expense->FitWidth = cellWidth(66.15, tableRight);
}

void buildPageFooter(TQRBand& band) {
    band.AddExpr(180.45, 8.47, 4.23, u"PAGENUMBER"_s);
}
} // namespace

TBB_CXSZForm::TBB_CXSZForm(QObject* owner, std::shared_ptr<const Listing> listing)
    : QObject(owner), QuickRep1(new TQuickRep(this)), dataSet_(std::move(listing)) {
    setObjectName(u"BB_CXSZForm"_s);
    QuickRep1->setObjectName(u"QuickRep1"_s);
    QuickRep1->DataSet = &dataSet_;
    QuickRep1->Page.BandWidth = 189.97;
    QuickRep1->PrintIfEmpty = true;

    QRBand1 = QuickRep1->AddBand(TQRBandType::rbTitle, 11.11);
    QRBand2 = QuickRep1->AddBand(TQRBandType::rbColumnHeader, 7.14);
    QRBand3 = QuickRep1->AddBand(TQRBandType::rbDetail, 4.76);
    SummaryBand1 = QuickRep1->AddBand(TQRBandType::rbSummary, 6.61);
    QRBand4 = QuickRep1->AddBand(TQRBandType::rbPageFooter, 14.82);
    buildTitle(*QRBand1, TitleQRLabel);
    buildColumnHeader(*QRBand2);
    buildDetail(*QRBand3);
    buildSummary(*SummaryBand1, SUMSRQRLabel, SUMZCQRLabel);
    buildPageFooter(*QRBand4);
    qCDebug(purso::lcReport) << "the statement lists" << dataSet_.RecordCount() << "rows";
}

TBB_CXSZForm::~TBB_CXSZForm() = default;

// Under the title, within the band; a long line prints narrower, between the
// table's left border and as far right of the centre.
void TBB_CXSZForm::AddFilterLine(const QString& text) {
    constexpr double left = columnBorders.front();
    TQRLabel* line = QRBand1->AddLabel(left, 6.88, 3.44, text);
    line->Width = 2 * (titleCentre - left);
    line->Alignment = TQRAlignment::taCenter;
    line->FitWidth = line->Width;
}

QString StatementTitle(TDateTime from, TDateTime to) {
    return FormatYMD(from) + QStringLiteral("至") + FormatYMD(to) + QStringLiteral("收支查询");
}
