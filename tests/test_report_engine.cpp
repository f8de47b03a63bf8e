// The banded report engine: paging, placing, texts on one line, cutting at
// the border, painting at any resolution, print, preview and PDF.
#include "platform/printing/quickrep.h"
#include "platform/printing/report_dataset.h"
#include "platform/printing/report_layout.h"
#include "platform/printing/report_preview.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Rows of text, one column "name".
class TableDataSet : public ReportDataSet {
public:
    // Takes the list by value and moves it in, so a caller can hand over a temporary without a
    // second copy. Rows are numbered from 0 here, while the texts made by numberedRows count from
    // 1: row 5 reads "r6".
    explicit TableDataSet(QStringList rows) : rows_(std::move(rows)) {}
    void First() override { row_ = 0; }
    // True from one past the last row onwards, and at once for an empty list.
    bool Eof() const override { return row_ >= rows_.size(); }
    void Next() override { ++row_; }
    // Ignores the column name, since there is a single column. The current row must exist: at()
    // asserts on an index past the end, so check Eof() first.
    QString DisplayText(const QString&) const override { return rows_.at(row_); }
    int RecordCount() const override { return static_cast<int>(rows_.size()); }
    // Takes the row as given, with no range check, so a test can park the data set past its end.
    // Visited grows here and not in First() or Next(), so it records the rows that were fetched by
    // number.
    void SetRecNo(int row) override {
        row_ = row;
        Visited.insert(row);
    }
    // Every row the engine came back to.
    QSet<int> Visited;

private:
    QStringList rows_;
    qsizetype row_ = 0;
};

QStringList numberedRows(int count) {
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << u"r%1"_s.arg(i);
    return rows;
}

// Paper 100 mm wide, 10 mm margins; title, header, summary and footer 10 mm
// each, so that a page's body is simple to count in rows.
struct SmallReport {
    // With 10 mm margins and paper 100 mm high the footer starts at 100 - 10 - 10 = 80. Title and
    // header end at 30 on page 1, which leaves 50 mm of body; later pages have no title, start
    // their body at 20 and have 60 mm. The page counts in the tests below rest on these numbers.
    SmallReport(QStringList rows, double paperHeight, double detailHeight) : data(std::move(rows)) {
        // The report holds a pointer to a member of this same struct, so a copied or moved
        // SmallReport would still point at the old data.
        rep.DataSet = &data;
        rep.Page.PaperWidth = 100;
        rep.Page.PaperHeight = paperHeight;
        rep.Page.BandWidth = 80;
        rep.AddBand(TQRBandType::rbTitle, 10)->AddLabel(1, 1, 4, u"T"_s);
        rep.AddBand(TQRBandType::rbColumnHeader, 10)->AddLabel(1, 1, 4, u"H"_s);
        detail = rep.AddBand(TQRBandType::rbDetail, detailHeight);
        // Both detail elements sit at top 0, so they share one Y and textItems orders them by X:
        // the count first, then the name.
        detail->AddExpr(1, 0, 3, u"COUNT"_s);
        name = detail->AddDBText(10, 0, 3, u"name"_s);
        rep.AddBand(TQRBandType::rbSummary, 10)->AddLabel(1, 1, 4, u"S"_s);
        rep.AddBand(TQRBandType::rbPageFooter, 10)->AddExpr(70, 2, 4, u"PAGENUMBER"_s);
    }
    // Declared before the report, so it is destroyed after it and the report's pointer stays valid
    // for the report's whole life.
    TableDataSet data;
    TQuickRep rep;
    // Both pointers come from the report's own Add calls and are not deleted here; they let a test
    // change the detail band or recognise the items its name element produced.
    TQRBand* detail;
    TQRDBText* name;
};

// The pointers lead into page.Items, so the page must outlive the result and its items must not be
// changed meanwhile.
std::vector<const ReportItem*> textItems(const ReportPage& page) {
    std::vector<const ReportItem*> items;
    for (const ReportItem& item : page.Items)
        if (item.Kind == ReportItemKind::Text) items.push_back(&item);
    // Comparing Y exactly is enough, because elements with the same top in the same band get the
    // same sum. The stable sort leaves items at one and the same spot in layout order.
    std::stable_sort(items.begin(), items.end(), [](const ReportItem* a, const ReportItem* b) {
        return a->Y != b->Y ? a->Y < b->Y : a->X < b->X;
    });
    return items;
}

// A page's texts from top to bottom, left to right.
QString pageTexts(const TQuickRep& rep, const ReportPage& page) {
    QStringList texts;
    for (const ReportItem* item : textItems(page))
        texts << rep.ItemText(page, *item);
    return texts.join(u' ');
}

// One string per page, so that a failed comparison names the page that differs.
QStringList allPageTexts(const TQuickRep& rep, const std::vector<ReportPage>& pages) {
    QStringList texts;
    for (const ReportPage& page : pages)
        texts << pageTexts(rep, page);
    return texts;
}

// Gives what the detail rows from..to print, both ends included: rowsText(6, 7) is "6 r6 7 r7".
// The one arg() call fills both %1 markers. An empty range gives an empty string, and the blanks a
// caller puts around it would then double, which is why the case without rows spells out its text.
QString rowsText(int from, int to) {
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << u"%1 r%1"_s.arg(i);
    return texts.join(u' ');
}

// Counts over the full height in columns fromX up to but not including toX, clamped to the image,
// so a range reaching outside it is harmless. Dark means a grey value below 128; the grey that
// paintedPage fills with is about 160 and does not count.
int darkPixelsInColumns(const QImage& image, int fromX, int toX) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}

// A missing band takes no room, which spares the caller a null check for each optional band.
double heightOf(const TQRBand* band) {
    return band ? band->Height : 0.0;
}

// The breaking rule told band by band: every band in turn, a new page when
// the next one no longer fits above the footer (the first on a page always
// goes in).
std::vector<ReportPagePlan> walkBandByBand(const ReportBands& bands, const ReportPageSetup& setup,
                                           int rows) {
    // Serves as the slow but plain yardstick for ReportPagination: it keeps a running height and
    // opens pages as bands arrive. `placed` is the 0-based number of the next row, so it is also
    // the first row of whatever page is opened next.
    std::vector<ReportPagePlan> plans;
    const double footerTop = setup.PaperHeight - setup.BottomMargin - heightOf(bands.PageFooter);
    double y = 0;
    bool bodyOnPage = false;
    int placed = 0;
    const auto startPage = [&] {
        // plans.size() and plans.empty() are read before the new plan goes in, so the first page
        // gets number 1 and the title flag. The test two lines down runs after the push and
        // therefore compares the size with 1.
        plans.push_back({static_cast<int>(plans.size()) + 1, placed, 0, plans.empty(), false});
        y = setup.TopMargin;
        if (plans.size() == 1) y += heightOf(bands.Title);
        y += heightOf(bands.ColumnHeader);
        bodyOnPage = false;
    };
    const auto placeInFlow = [&](const TQRBand& band) {
        // Without the bodyOnPage test a band taller than the page would open new pages for ever;
        // with it, such a band goes in as the first one and the next band moves on. The 1e-6
        // absorbs rounding in the running sum: seven rows of 0.7 mm must still fit into 4.9 mm.
        if (bodyOnPage && y + band.Height > footerTop + 1e-6) startPage();
        y += band.Height;
        bodyOnPage = true;
    };
    startPage();
    // Without a detail band the loop does not run at all, so `placed` stays 0 and no row is
    // counted.
    for (; bands.Detail && placed < rows; ++placed) {
        placeInFlow(*bands.Detail);
        // Counted after placing, because placeInFlow may just have opened a page, and the row
        // belongs to that new one.
        ++plans.back().RowCount;
    }
    // The summary follows the same rule as a row, so it can end up alone on a last page with a row
    // count of 0.
    if (bands.Summary) {
        placeInFlow(*bands.Summary);
        plans.back().Summary = true;
    }
    return plans;
}

// Reads like "page 1: rows 0+5 title": the first row counted from 0, then how many rows. The blank
// belongs to the optional words, so a page with neither title nor summary ends right after the
// count.
QString planText(const ReportPagePlan& plan) {
    return u"page %1: rows %2+%3%4%5"_s.arg(plan.Number)
        .arg(plan.FirstRow)
        .arg(plan.RowCount)
        .arg(plan.Title ? u" title"_s : QString(), plan.Summary ? u" summary"_s : QString());
}

QStringList planTexts(const std::vector<ReportPagePlan>& plans) {
    QStringList texts;
    for (const ReportPagePlan& plan : plans)
        texts << planText(plan);
    return texts;
}

// Asks for each page by its index and turns it into the same text as the walked plans, so that
// both can be compared as string lists.
QStringList planTexts(const ReportPagination& pagination) {
    std::vector<ReportPagePlan> plans;
    plans.reserve(static_cast<std::size_t>(pagination.PageCount()));
    for (int i = 0; i < pagination.PageCount(); ++i)
        plans.push_back(pagination.Page(i));
    return planTexts(plans);
}

bool sameItems(const ReportPage& a, const ReportPage& b) {
    // Positions are compared exactly, with no tolerance: a page laid out alone must give the very
    // same numbers. Elements are compared by pointer, so both pages have to come from the same
    // report. The four-iterator std::equal also reports a difference when the item counts differ.
    return a.Number == b.Number &&
           std::equal(a.Items.begin(), a.Items.end(), b.Items.begin(), b.Items.end(),
                      [](const ReportItem& x, const ReportItem& y) {
                          return x.Element == y.Element && x.X == y.X && x.Y == y.Y &&
                                 x.Width == y.Width && x.Height == y.Height && x.Row == y.Row &&
                                 x.ClipRight == y.ClipRight && x.Kind == y.Kind;
                      });
}

// Opens the preview, runs `look` on it once it is shown, and closes it.
void withPreview(TQuickRep& rep, const std::function<void(TQRPreview&)>& look) {
    bool looked = false;
    // The hook is a static member shared by all reports. It captures locals by reference, so it
    // must be cleared once Preview() is back.
    TQuickRep::OnPreviewShown = [&](TQRPreview& dialog) {
        look(dialog);
        looked = true;
        // Ends the modal dialog so that Preview() can return. A failed QVERIFY inside `look`
        // returns from that lambda alone, so this line is reached even then.
        dialog.reject();
    };
    rep.Preview();
    TQuickRep::OnPreviewShown = nullptr;
    // Guards against a preview that returns without calling the hook; the checks inside `look`
    // would then be skipped and the test would pass having tested nothing.
    QVERIFY(looked);
}

QToolButton* button(const TQRPreview& dialog, const QString& name) {
    auto* found = dialog.findChild<QToolButton*>(name);
    // Callers use the result at once without a null check, so a renamed button stops the run here
    // with its name instead of crashing at the click.
    if (!found) qFatal("no button %s", qPrintable(name));
    return found;
}

QImage paintedPage(const TQuickRep& rep, const ReportPage& page, double dpi) {
    // An inch is 0.0254 m or 25.4 mm. At 200 dpi, paper 100 mm wide becomes 787 pixels, and the
    // image reports that resolution to whatever paints on it.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    QImage image(qRound(rep.Page.PaperWidth / 25.4 * dpi),
                 qRound(rep.Page.PaperHeight / 25.4 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Grey and not white, so that white found later must have been painted by the report as its
    // paper.
    image.fill(Qt::gray);
    QPainter painter(&image);
    rep.Paint(painter, page);
    return image;
}
} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row of that table.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void pagesBreakWhereTheNextBandNoLongerFits_data();
    void pagesBreakWhereTheNextBandNoLongerFits();
    void paginationWithoutLayoutBreaksAsBandByBand_data();
    void paginationWithoutLayoutBreaksAsBandByBand();
    void onePageLaidOutAloneIsThatPageOfTheWhole();
    void bandsSitAtTheirPlacesOnEveryPage();
    void emptyDatasetGivesOnePageOnlyWhenAsked();
    void layoutStartsFromTheFirstRow();
    void centredLabelKeepsItsCentre();
    void lineBreaksPrintAsBlanks_data();
    void lineBreaksPrintAsBlanks();
    void textWiderThanItsSpaceIsCutAtTheBorder();
    void verticalRulesOfFollowingBandsJoin();
    void paintingFollowsTheDeviceResolution();
    void zoomedRulesAreAllOneWidth_data();
    void zoomedRulesAreAllOneWidth();
    void previewShowsEveryPageModally();
    void previewPagesThroughItsPages();
    void previewZoomsAndFits();
    void previewPaintsOnlyThePagesOnView();
    void previewPrintsWithoutAPrinterAndCloses();
    void printWithoutAPrinterDoesNothing();
    void printToAPrinterAndExportPdfWriteEveryPage();
    void exportOfManyPagesStreamsThemAll();
    void exportToAnUnwritablePathFails();
};

void TestReportEngine::pagesBreakWhereTheNextBandNoLongerFits_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("paperHeight");
    QTest::addColumn<double>("detailHeight");
    QTest::addColumn<QStringList>("pages");
    // Paper 100: the first page holds 5 rows of 10 mm, the others 6.
    QTest::newRow("no rows") << 0 << 100.0 << 10.0 << QStringList{u"T H S 1"_s};
    // Four rows end at 30 + 40 = 70 and the summary at 80, exactly where the footer begins:
    // touching still counts as fitting.
    QTest::newRow("summary just fits")
        << 4 << 100.0 << 10.0 << QStringList{u"T H "_s + rowsText(1, 4) + u" S 1"_s};
    // Five rows end at 80, so the summary has no room left and opens page 2 with just a header
    // above it.
    QTest::newRow("rows just fit, summary moves on")
        << 5 << 100.0 << 10.0 << QStringList{u"T H "_s + rowsText(1, 5) + u" 1"_s, u"H S 2"_s};
    QTest::newRow("next row opens page 2")
        << 6 << 100.0 << 10.0 << QStringList{u"T H "_s + rowsText(1, 5) + u" 1"_s, u"H 6 r6 S 2"_s};
    // Page 1 takes 5 rows and page 2 takes 6, from 20 to 80, so eleven rows fill both and the
    // totals stand alone on page 3.
    QTest::newRow("second page exactly full")
        << 11 << 100.0 << 10.0
        << QStringList{u"T H "_s + rowsText(1, 5) + u" 1"_s, u"H "_s + rowsText(6, 11) + u" 2"_s,
                       u"H S 3"_s};
    // 7 rows of 0.7 mm fill 4.9 mm only up to rounding.
    QTest::newRow("inexact heights that just fit")
        << 7 << 54.9 << 0.7 << QStringList{u"T H "_s + rowsText(1, 7) + u" 1"_s, u"H S 2"_s};
}

void TestReportEngine::pagesBreakWhereTheNextBandNoLongerFits() {
    QFETCH(int, rows);
    QFETCH(double, paperHeight);
    QFETCH(double, detailHeight);
    QFETCH(QStringList, pages);
    SmallReport report(numberedRows(rows), paperHeight, detailHeight);
    // Compares the texts of all pages in order, so a lost, doubled or misplaced row shows up just
    // as a wrong break does.
    QCOMPARE(allPageTexts(report.rep, report.rep.Layout()), pages);
}

void TestReportEngine::paginationWithoutLayoutBreaksAsBandByBand_data() {
    QTest::addColumn<double>("paper");
    QTest::addColumn<double>("title");
    QTest::addColumn<double>("header");
    QTest::addColumn<double>("detail");
    QTest::addColumn<double>("summary"); // below 0: no summary band
    QTest::addColumn<double>("footer");
    QTest::addColumn<int>("maxRows");
    QTest::newRow("even heights") << 100.0 << 10.0 << 10.0 << 10.0 << 10.0 << 10.0 << 40;
    QTest::newRow("statement on A4") << 297.0 << 11.11 << 7.14 << 4.76 << 6.61 << 14.82 << 400;
    QTest::newRow("inexact heights") << 54.9 << 10.0 << 10.0 << 0.7 << 10.0 << 10.0 << 60;
    QTest::newRow("rows of a third") << 70.0 << 0.0 << 10.0 << 10.0 / 3 << 10.0 / 3 << 10.0 << 60;
    // 90 mm of summary plus header and footer exceed the 100 mm of paper, so it cannot fit on any
    // page. With rows before it, it must move on and go in as the first band of its page; with no
    // rows it goes straight onto page 1.
    QTest::newRow("summary taller than a page")
        << 100.0 << 10.0 << 10.0 << 10.0 << 90.0 << 10.0 << 20;
    QTest::newRow("row taller than a page") << 100.0 << 10.0 << 10.0 << 95.0 << 5.0 << 10.0 << 5;
    QTest::newRow("no summary band") << 100.0 << 10.0 << 10.0 << 10.0 << -1.0 << 10.0 << 30;
    QTest::newRow("no title, no footer") << 100.0 << 0.0 << 10.0 << 7.0 << 4.0 << 0.0 << 50;
    // Rows of height 0 use up no space, so any number of them fits; a row count found by dividing
    // the free space by the row height has to handle this case apart.
    QTest::newRow("rows of no height") << 100.0 << 10.0 << 10.0 << 0.0 << 10.0 << 10.0 << 5;
}

void TestReportEngine::paginationWithoutLayoutBreaksAsBandByBand() {
    QFETCH(double, paper);
    QFETCH(double, title);
    QFETCH(double, header);
    QFETCH(double, detail);
    QFETCH(double, summary);
    QFETCH(double, footer);
    QFETCH(int, maxRows);
    // ReportBands keeps pointers to these locals, so they must live as long as the paginations
    // built from it. A height of 0 still makes a band that exists, unlike the null summary below.
    const TQRBand titleBand(TQRBandType::rbTitle, title),
        headerBand(TQRBandType::rbColumnHeader, header), detailBand(TQRBandType::rbDetail, detail),
        summaryBand(TQRBandType::rbSummary, summary), footerBand(TQRBandType::rbPageFooter, footer);
    const ReportBands bands{&titleBand, &headerBand, &detailBand,
                            summary < 0 ? nullptr : &summaryBand, &footerBand};
    ReportPageSetup setup;
    setup.PaperHeight = paper;
    // Goes through every row count from 0 up, so each page boundary is met just below, at and just
    // above the point where a band stops fitting.
    for (int rows = 0; rows <= maxRows; ++rows) {
        const ReportPagination pagination(bands, setup, rows, true);
        QCOMPARE(planTexts(pagination), planTexts(walkBandByBand(bands, setup, rows)));
    }
    // Without a detail band the rows print nothing, and without rows nothing
    // prints unless asked to.
    const ReportBands noDetail{&titleBand, &headerBand, nullptr, &summaryBand, &footerBand};
    // Fifty rows are asked for and still the plan is one page of 0 rows, holding title and
    // summary.
    QCOMPARE(planTexts(ReportPagination(noDetail, setup, 50, true)),
             QStringList{u"page 1: rows 0+0 title summary"_s});
    QCOMPARE(ReportPagination(bands, setup, 0, false).PageCount(), 0);
}

void TestReportEngine::onePageLaidOutAloneIsThatPageOfTheWhole() {
    // Twenty rows take 5 + 6 + 6 + 3, so there are four pages, the last one with three rows and
    // the summary.
    SmallReport report(numberedRows(20), 100, 10);
    // The two rules meet across bands, so the comparison also covers rules that are joined while a
    // page is laid out.
    report.rep.Band(TQRBandType::rbColumnHeader)->AddVertRule(5, 2, 10);
    report.detail->AddVertRule(5, -1, 9);
    const std::vector<ReportPage> pages = report.rep.Layout();
    QCOMPARE(report.rep.PageCount(), 4);
    QCOMPARE(pages.size(), size_t(4));
    // Out of order, as a preview asks for them.
    for (int index : {3, 1, 0, 2}) {
        // Parks the data set on a row of the last page before each call, so LayoutPage has to find
        // its own first row and cannot lean on where the previous call stopped.
        report.data.SetRecNo(17);
        QVERIFY2(sameItems(report.rep.LayoutPage(index), pages[index]),
                 qPrintable(QString::number(index)));
    }
    // Index 2 is page 3, after 5 + 6 = 11 rows. COUNT must start at 12 there although the pages
    // before it are not laid out in this call.
    QCOMPARE(pageTexts(report.rep, report.rep.LayoutPage(2)), u"H "_s + rowsText(12, 17) + u" 3"_s);
}

void TestReportEngine::bandsSitAtTheirPlacesOnEveryPage() {
    // Twelve rows give 5 + 6 + 1, so the loop sees a first page, a full middle page and a last
    // page with the summary.
    SmallReport report(numberedRows(12), 100, 10);
    const std::vector<ReportPage> pages = report.rep.Layout();
    QCOMPARE(pages.size(), size_t(3));
    for (const ReportPage& page : pages) {
        const auto texts = textItems(page);
        const bool first = page.Number == 1;
        // The title, or on later pages the header, starts at the top margin.
        QCOMPARE(texts.front()->Y, 11.0f);
        // On page 1 the title's text comes before the header's; on the others the header's is the
        // first.
        const ReportItem* header = texts[first ? 1 : 0];
        QCOMPARE(report.rep.ItemText(page, *header), u"H"_s);
        QCOMPARE(header->Y, first ? 21.0f : 11.0f);
        QCOMPARE(header->X, 11.0f);
        // Footer at the bottom: 100 - 10 margin - 10 footer, plus the element's top.
        QCOMPARE(texts.back()->Y, 82.0f);
        QCOMPARE(texts.back()->X, 80.0f);
    }
    // Detail rows follow each other without gaps.
    const auto texts = textItems(pages[1]);
    // Text 0 is the header, and each row adds two texts, so 1 and 3 are the counts of the first
    // two rows. The header ends at 20, and the second row follows 10 mm lower.
    QCOMPARE(texts[1]->Y, 20.0f);
    QCOMPARE(texts[3]->Y, 30.0f);
}

void TestReportEngine::emptyDatasetGivesOnePageOnlyWhenAsked() {
    SmallReport report({}, 100, 10);
    // Relies on PrintIfEmpty being on by default: an empty data set still prints title, header,
    // summary and footer.
    QCOMPARE(report.rep.Layout().size(), size_t(1));
    report.rep.PrintIfEmpty = false;
    QVERIFY(report.rep.Layout().empty());
}

void TestReportEngine::layoutStartsFromTheFirstRow() {
    SmallReport report(numberedRows(3), 100, 10);
    report.data.SetRecNo(3); // past the end, as a listing leaves it
    QCOMPARE(pageTexts(report.rep, report.rep.Layout().front()),
             u"T H "_s + rowsText(1, 3) + u" S 1"_s);
}

void TestReportEngine::centredLabelKeepsItsCentre() {
    SmallReport report({}, 100, 10);
    TQRLabel* label = report.rep.Band(TQRBandType::rbTitle)->AddLabel(20, 5, 4, QString());
    // The box runs from 20 to 50 in the band, so its centre is 35, or 45 on the paper once the 10
    // mm margin is added.
    label->Width = 30; // centre at 35 from the band's left
    label->Alignment = TQRAlignment::taCenter;
    for (const QString& caption : {u"x"_s, u"2008-03-01至2008-03-15收支查询"_s}) {
        label->Caption = caption;
        // Copies the page out of the temporary vector; a reference or iterator into Layout()'s
        // result would dangle after this statement.
        const ReportPage page = report.rep.Layout().front();
        // Found by element, because the title band also holds the label "T" and both are text
        // items.
        const auto it = std::find_if(page.Items.begin(), page.Items.end(),
                                     [&](const ReportItem& item) { return item.Element == label; });
        QVERIFY(it != page.Items.end());
        QVERIFY(it->Width > 0);
        // The centre is derived from float edges that depend on the measured text width, so a
        // thousandth of a millimetre is allowed.
        QVERIFY(qAbs((it->X + it->Right()) / 2 - 45.0f) < 1e-3f);
    }
}

void TestReportEngine::lineBreaksPrintAsBlanks_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a b"_s;
    QTest::newRow("CR") << u"a\rb"_s << u"a b"_s;
    QTest::newRow("LF") << u"a\nb"_s << u"a b"_s;
    QTest::newRow("empty line") << u"a\n\nb"_s << u"a  b"_s;
    // CR LF is one break and gives one blank; the reverse order is no pair, so it gives two.
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << u"a  b"_s;
    QTest::newRow("line separator") << u"a\u2028b"_s << u"a b"_s;
    QTest::newRow("trailing") << u"备注\r\n"_s << u"备注 "_s;
}

void TestReportEngine::lineBreaksPrintAsBlanks() {
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    SmallReport report({stored}, 100, 10);
    const ReportPage page = report.rep.Layout().front();
    // The printed text is joined to its neighbours with a blank, so a trailing break shows as two
    // blanks before the S.
    QCOMPARE(pageTexts(report.rep, page), u"T H 1 "_s + printed + u" S 1"_s);
}

void TestReportEngine::textWiderThanItsSpaceIsCutAtTheBorder() {
    SmallReport report({u"short"_s, QString(60, u'W')}, 100, 10);
    // Measured from the band's left edge; the 10 mm margin makes it 60 mm on the paper, the value
    // the item carries.
    report.detail->ClipRight = 50; // 60 mm from the paper's edge
    const ReportPage page = report.rep.Layout().front();
    std::vector<const ReportItem*> names;
    for (const ReportItem& item : page.Items)
        if (item.Element == report.name) names.push_back(&item);
    QCOMPARE(names.size(), size_t(2));
    QVERIFY(!names[0]->IsCut());
    QVERIFY(names[1]->IsCut());
    QCOMPARE(names[1]->ClipRight, 60.0f);

    const double dpi = 200;
    const QImage image = paintedPage(report.rep, page, dpi);
    const int border = qRound(60 / 25.4 * dpi);
    // Some ink in the last 20 pixels before the border shows that the text is cut there and not
    // dropped or shortened earlier.
    QVERIFY(darkPixelsInColumns(image, border - 20, border) > 0);
    // The border is at pixel 472; that column is left out, as rounding may put ink on it. The
    // search ends at 75 mm because the page number in the footer starts at 80 mm and would count
    // as ink.
    QCOMPARE(darkPixelsInColumns(image, border + 1, qRound(75 / 25.4 * dpi)), 0);
}

void TestReportEngine::verticalRulesOfFollowingBandsJoin() {
    SmallReport report(numberedRows(3), 100, 10);
    report.rep.Band(TQRBandType::rbColumnHeader)->AddVertRule(5, 2, 10);
    // The last argument is the lower end, not a length. Rows start at 30, 40 and 50, so the pieces
    // run 29 to 39, 39 to 49 and 49 to 59; the first overlaps the header's rule, which ends at 30.
    report.detail->AddVertRule(5, -1, 9); // overlaps the band above
    const ReportPage page = report.rep.Layout().front();
    std::vector<const ReportItem*> rules;
    for (const ReportItem& item : page.Items)
        if (item.Kind == ReportItemKind::Rule) rules.push_back(&item);
    // All four pieces must have become one item; separate items would be rounded to pixels
    // separately when painted.
    QCOMPARE(rules.size(), size_t(1));
    // From the header's top (20 + 2) to the end of the last row (30 + 20 + 9).
    QCOMPARE(rules[0]->X, 15.0f);
    QCOMPARE(rules[0]->Y, 22.0f);
    QCOMPARE(rules[0]->Bottom(), 59.0f);
}

void TestReportEngine::paintingFollowsTheDeviceResolution() {
    SmallReport report(numberedRows(2), 100, 10);
    report.detail->AddVertRule(40, 0, 10);
    const ReportPage page = report.rep.Layout().front();
    for (double dpi : {72.0, 150.0, 300.0}) {
        const QImage image = paintedPage(report.rep, page, dpi);
        const int x = qRound(50 / 25.4 * dpi); // 40 mm in the band, 10 mm margin
        // One line of pixels at 40 mm, where the first row (30 to 40) ends and the second begins,
        // so a gap between the rule's two parts would show.
        const QImage row = image.copy(0, qRound(40 / 25.4 * dpi), image.width(), 1);
        QVERIFY2(darkPixelsInColumns(row, x - 1, x + 2) > 0, qPrintable(QString::number(dpi)));
        // At 72 dpi a millimetre is 3 pixels and at 300 dpi 12, so the white stretch checked
        // beside the rule grows with the resolution.
        const int mm = qRound(dpi / 25.4);
        QCOMPARE(darkPixelsInColumns(row, x + 2, x + mm), 0); // white paper beside it
        // The image was filled with grey, so pure white proves that Paint laid down the paper
        // itself.
        QCOMPARE(qGray(row.pixel(x + mm, 0)), 255);
    }
}

void TestReportEngine::zoomedRulesAreAllOneWidth_data() {
    QTest::addColumn<double>("zoom");
    // Factors that are not whole numbers put the rules at changing fractions of a pixel: rows 7 mm
    // apart are about 28.8 pixels apart at 96 dpi and zoom 1.09.
    QTest::newRow("fit width on a wide window") << 1.09;
    QTest::newRow("zoomed in twice") << 1.5625;
    QTest::newRow("whole page") << 0.6;
}

// The preview paints the page at the screen's resolution under a zoom; a rule
// is as wide as every other rule whatever pixel it falls on.
void TestReportEngine::zoomedRulesAreAllOneWidth() {
    QFETCH(double, zoom);
    SmallReport report(numberedRows(8), 100, 7);
    report.detail->AddHorzRule(0, 80, 0);
    const ReportPage page = report.rep.Layout().front();
    const double dpi = 96;
    QImage image(qRound(100 / 25.4 * dpi * zoom), qRound(100 / 25.4 * dpi * zoom),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    // The zoom goes in as a painter transform while the image keeps reporting 96 dpi, so Paint has
    // to take both into account to get even widths.
    painter.scale(zoom, zoom);
    report.rep.Paint(painter, page);
    painter.end();
    const int x = qRound(85 / 25.4 * dpi * zoom); // right of every text, inside the rules
    QList<int> widths;
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = qGray(image.pixel(x, y)) < 128;
        // A run of dark pixels is recorded at the first light pixel after it, giving the thickness
        // of each rule the column crosses.
        if (!ink && run > 0) widths << run;
        run = ink ? run + 1 : 0;
    }
    QVERIFY(widths.size() >= 5); // one rule atop each row on the page
    for (int width : widths)
        QCOMPARE(width, widths.front());
}

void TestReportEngine::previewShowsEveryPageModally() {
    SmallReport report(numberedRows(12), 100, 10);
    // Start values that fail the checks below, so the test cannot pass if the hook does not set
    // them.
    int shownPages = -1;
    bool modal = false;
    withPreview(report.rep, [&](TQRPreview& dialog) {
        modal = dialog.isModal() && QApplication::activeModalWidget() == &dialog;
        shownPages = dialog.PageView()->PageCount();
    });
    QCOMPARE(shownPages, 3);
    QVERIFY(modal);
}

void TestReportEngine::previewPagesThroughItsPages() {
    SmallReport report(numberedRows(12), 100, 10);
    QStringList seen;
    withPreview(report.rep, [&](TQRPreview& dialog) {
        auto* label = dialog.findChild<QLabel*>(u"PageLabel"_s);
        QVERIFY(label);
        // Clicks the named button and notes the page label, so that `seen` becomes the route taken
        // through the pages.
        const auto step = [&](const QString& name) {
            QTest::mouseClick(button(dialog, name), Qt::LeftButton);
            seen << label->text();
        };
        seen << label->text();
        // At either end the button that would leave the report must be disabled.
        QVERIFY(!button(dialog, u"PriorPageButton"_s)->isEnabled());
        step(u"NextPageButton"_s);
        step(u"NextPageButton"_s);
        QVERIFY(!button(dialog, u"NextPageButton"_s)->isEnabled());
        step(u"PriorPageButton"_s);
        step(u"FirstPageButton"_s);
        step(u"LastPageButton"_s);
        ReportPageView* view = dialog.PageView();
        QTest::keyClick(view, Qt::Key_Home);
        seen << label->text();
        // A whole page on view: PageDown and PageUp step a page.
        view->WholePage();
        QTest::keyClick(view, Qt::Key_PageDown);
        seen << label->text();
        // The rectangle is in viewport coordinates: page 2 now stands one gap below the upper
        // edge, so the view has moved by a whole page.
        QCOMPARE(view->PageRect(1).top(), ReportPageView::Gap);
        QTest::keyClick(view, Qt::Key_PageUp);
        seen << label->text();
        QTest::keyClick(view, Qt::Key_End);
        seen << label->text();
    });
    // In order: the start, next, next, prior, first, last, then the keys Home, PageDown, PageUp
    // and End.
    QCOMPARE(seen, (QStringList{u"1 / 3"_s, u"2 / 3"_s, u"3 / 3"_s, u"2 / 3"_s, u"1 / 3"_s,
                                u"3 / 3"_s, u"1 / 3"_s, u"2 / 3"_s, u"1 / 3"_s, u"3 / 3"_s}));
}

void TestReportEngine::previewZoomsAndFits() {
    SmallReport report(numberedRows(12), 100, 10);
    withPreview(report.rep, [&](TQRPreview& dialog) {
        ReportPageView* view = dialog.PageView();
        const QSize viewport = view->viewport()->size();
        QTest::mouseClick(button(dialog, u"FitWidthButton"_s), Qt::LeftButton);
        // A gap stays free on both sides of the page; one pixel is allowed for rounding.
        QVERIFY(qAbs(view->PageRect(0).width() - (viewport.width() - 2 * ReportPageView::Gap)) <=
                1);
        QTest::mouseClick(button(dialog, u"NextPageButton"_s), Qt::LeftButton);

        // Measured on page 2, the current page from here on, as the yardstick for the zoom steps:
        // one step in must be wider, and two steps out from there narrower.
        const int fitted = view->PageRect(1).width();
        QTest::mouseClick(button(dialog, u"ZoomInButton"_s), Qt::LeftButton);
        QCOMPARE(view->Mode(), ReportPageView::ZoomMode::Fixed);
        QVERIFY(view->PageRect(1).width() > fitted);
        QTest::mouseClick(button(dialog, u"ZoomOutButton"_s), Qt::LeftButton);
        QTest::mouseClick(button(dialog, u"ZoomOutButton"_s), Qt::LeftButton);
        QVERIFY(view->PageRect(1).width() < fitted);
        // Zooming keeps the page the user is on.
        QCOMPARE(dialog.PageText(), u"2 / 3"_s);
        QVERIFY(view->PageRect(1).intersects(view->viewport()->rect()));

        QTest::mouseClick(button(dialog, u"WholePageButton"_s), Qt::LeftButton);
        const QRect whole = view->PageRect(1);
        QVERIFY(view->viewport()->rect().contains(whole));
        // Fitting inside the view is not enough, a tiny page would do that too; in at least one
        // direction the page must fill the view up to its gaps.
        QVERIFY(whole.height() >= viewport.height() - 2 * ReportPageView::Gap - 1 ||
                whole.width() >= viewport.width() - 2 * ReportPageView::Gap - 1);
        QCOMPARE(dialog.PageText(), u"2 / 3"_s);

        // More steps than the range needs, so the zoom must stop exactly at its limit and not
        // overshoot it.
        for (int i = 0; i < 40; ++i)
            view->ZoomIn();
        QCOMPARE(view->Zoom(), ReportPageView::MaxZoom);
        for (int i = 0; i < 40; ++i)
            view->ZoomOut();
        QCOMPARE(view->Zoom(), ReportPageView::MinZoom);
    });
}

void TestReportEngine::previewPaintsOnlyThePagesOnView() {
    // 100 pages of 6 rows; page 1 holds 5.
    SmallReport report(numberedRows(5 + 99 * 6), 100, 10);
    withPreview(report.rep, [&](TQRPreview& dialog) {
        ReportPageView* view = dialog.PageView();
        // 599 rows fill 100 pages exactly, and the summary needs page 101.
        QCOMPARE(view->PageCount(), 101);
        view->FitWidth();
        // Opening the preview and changing the zoom may already have fetched rows; clearing leaves
        // those of the next repaint alone.
        report.data.Visited.clear();
        // repaint() paints before it returns, whereas update() would merely queue it and the
        // checks below would read the old state.
        view->viewport()->repaint();
        QCOMPARE(view->PaintedPages().first, 0);
        QVERIFY(view->PaintedPages().second <= 1);
        // At most pages 0 and 1 are on view, which hold rows 0 to 10, so any higher row was
        // fetched for a page nobody sees.
        for (int row : std::as_const(report.data.Visited))
            QVERIFY2(row < 5 + 6, qPrintable(QString::number(row)));

        QTest::mouseClick(button(dialog, u"LastPageButton"_s), Qt::LeftButton);
        report.data.Visited.clear();
        view->viewport()->repaint();
        QCOMPARE(view->PaintedPages().second, 100);
        QVERIFY(view->PaintedPages().first >= 99);
        // The last page holds the totals alone; the one above it rows 594 to 599.
        for (int row : std::as_const(report.data.Visited))
            QVERIFY2(row >= 5 + 98 * 6, qPrintable(QString::number(row)));

        // What the view shows of a page is that page as printed.
        view->WholePage();
        view->GoToPage(0);
        view->viewport()->repaint();
        const QImage shown = view->viewport()->grab(view->PageRect(0)).toImage();
        QVERIFY(darkPixelsInColumns(shown, 0, shown.width()) > 0);
    });
}

void TestReportEngine::previewPrintsWithoutAPrinterAndCloses() {
    // The behaviour checked needs a system with no default printer, so the test is skipped
    // elsewhere.
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    SmallReport report(numberedRows(3), 100, 10);
    bool stillOpen = false;
    bool closed = false;
    // Sets the hook itself and does not go through withPreview, because here the dialog must be
    // closed by its own button and not by reject().
    TQuickRep::OnPreviewShown = [&](TQRPreview& dialog) {
        QTest::mouseClick(button(dialog, u"PrintButton"_s), Qt::LeftButton);
        const auto windows = QApplication::topLevelWidgets();
        // One visible window, the preview itself: the click opened no message box and did not
        // close the preview either.
        stillOpen = dialog.isVisible() &&
                    std::count_if(windows.begin(), windows.end(),
                                  [](const QWidget* window) { return window->isVisible(); }) == 1;
        QTest::mouseClick(button(dialog, u"CloseButton"_s), Qt::LeftButton);
        closed = !dialog.isVisible();
    };
    report.rep.Preview();
    TQuickRep::OnPreviewShown = nullptr;
    QVERIFY(stillOpen);
    QVERIFY(closed);
}

void TestReportEngine::printWithoutAPrinterDoesNothing() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    SmallReport report(numberedRows(3), 100, 10);
    report.rep.Print();
    // The list includes hidden windows too, so nothing may be left over, neither from this call
    // nor from previews opened earlier.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestReportEngine::printToAPrinterAndExportPdfWriteEveryPage() {
    QTemporaryDir dir;
    SmallReport report(numberedRows(12), 100, 10);
    // A printer set to write PDF needs no real device, so this path can be tested on any system.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
    report.rep.PrintTo(printer);
    report.rep.ExportPdf(dir.filePath(u"exported.pdf"_s));
    for (const QString& name : {u"printed.pdf"_s, u"exported.pdf"_s}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // Counts page objects in the raw file. The word boundary keeps out "/Type /Pages", the
        // node that groups the pages and would make the count too high.
        static const QRegularExpression page(u"/Type\\s*/Page\\b(?!s)"_s);
        QCOMPARE(QString::fromLatin1(pdf).count(page), 3);
    }
}

void TestReportEngine::exportOfManyPagesStreamsThemAll() {
    QTemporaryDir dir;
    // 5 + 1499 * 6 = 8999 rows fill 1500 pages to the last line, so the summary moves to one more
    // page and 1501 are expected.
    const int rows = 5 + 1499 * 6; // 1,500 pages
    SmallReport report(numberedRows(rows), 100, 10);
    const QString path = dir.filePath(u"long.pdf"_s);
    report.rep.ExportPdf(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(u"/Type\\s*/Page\\b(?!s)"_s);
    QCOMPARE(pdf.count(page), 1501);
    // Every row was visited, the last one included.
    QCOMPARE(report.data.Visited.size(), rows);
}

void TestReportEngine::exportToAnUnwritablePathFails() {
    SmallReport report(numberedRows(1), 100, 10);
    // The folder does not exist, so the file cannot be opened, and ExportPdf must report that by
    // throwing std::exception or a type derived from it.
    QVERIFY_THROWS_EXCEPTION(std::exception, report.rep.ExportPdf(u"/nonexistent-dir/x.pdf"_s));
}

// Supplies main() with the application object that the widgets here need. The moc output is
// included after it because a Q_OBJECT class declared in a .cpp file has its generated code
// compiled in that same file.
QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
