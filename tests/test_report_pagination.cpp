// The report engine's pages: where they break, what each holds, and a page laid
// out alone against the whole run.
#include "platform/printing/report_layout.h"
#include "tests/fixtures/small_report.h"

#include <QtTest>
#include <algorithm>

namespace {

// Gives one string per page, in page order, so a wrong break shows up as a readable difference
// between two lists.
QStringList allPageTexts(const TQuickRep& rep, const std::vector<ReportPage>& pages) {
    QStringList texts;
    for (const ReportPage& page : pages)
        texts << pageTexts(rep, page);
    return texts;
}

// Both ends count and rows are numbered from 1: rowsText(1, 2) gives "1 r1 2 r2". The single
// arg(i) fills both places of %1.
QString rowsText(int from, int to) {
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QStringLiteral("%1 r%1").arg(i);
    return texts.join(u' ');
}

// A missing band takes no room, so the sums below need no case of their own for it.
double heightOf(const TQRBand* band) {
    return band ? band->Height : 0.0;
}

// The breaking rule told band by band: every band in turn, a new page when
// the next one no longer fits above the footer (the first on a page always
// goes in).
std::vector<ReportPagePlan> walkBandByBand(const ReportBands& bands, const ReportPageSetup& setup,
                                           int rows) {
    std::vector<ReportPagePlan> plans;
    // With 10 mm margins and a 10 mm footer on paper of 100, the flow ends at 100 - 10 - 10 = 80.
    const double footerTop = setup.PaperHeight - setup.BottomMargin - heightOf(bands.PageFooter);
    double y = 0;
    // True once a row or the summary stands on the current page; the title and the header do not
    // count.
    bool bodyOnPage = false;
    int placed = 0;
    const auto startPage = [&] {
        // `placed` is still the index of the row that caused the break, so it becomes the new
        // page's first row. plans.empty() is read before the plan is added and so marks page 1
        // alone as having the title.
        plans.push_back({static_cast<int>(plans.size()) + 1, placed, 0, plans.empty(), false});
        y = setup.TopMargin;
        // The plan is already in the list here, so a size of 1 means the first page.
        if (plans.size() == 1) y += heightOf(bands.Title);
        y += heightOf(bands.ColumnHeader);
        bodyOnPage = false;
    };
    const auto placeInFlow = [&](const TQRBand& band) {
        // Without the bodyOnPage test a row taller than the page would leave page 1 without rows.
        // The 1e-6 absorbs rounding: 30 + 7 * 0.7 may come out a hair above 34.9 and must still
        // fit.
        if (bodyOnPage && y + band.Height > footerTop + 1e-6) startPage();
        y += band.Height;
        bodyOnPage = true;
    };
    // Opened before any row is looked at, so a run of no rows still yields one page.
    startPage();
    for (; bands.Detail && placed < rows; ++placed) {
        placeInFlow(*bands.Detail);
        // Counted after placing, because placing may have opened a new page and the row belongs to
        // that one.
        ++plans.back().RowCount;
    }
    // The summary follows the same rule as a row. If it has to move on, its page has a row count
    // of 0 and a first row equal to the number of rows placed.
    if (bands.Summary) {
        placeInFlow(*bands.Summary);
        plans.back().Summary = true;
    }
    return plans;
}

// Rows are written as first index, from 0, plus count: a first page of five rows reads "page 1:
// rows 0+5 title".
QString planText(const ReportPagePlan& plan) {
    return QStringLiteral("page %1: rows %2+%3%4%5")
        .arg(plan.Number)
        .arg(plan.FirstRow)
        .arg(plan.RowCount)
        .arg(plan.Title ? QStringLiteral(" title") : QString(),
             plan.Summary ? QStringLiteral(" summary") : QString());
}

QStringList planTexts(const std::vector<ReportPagePlan>& plans) {
    QStringList texts;
    for (const ReportPagePlan& plan : plans)
        texts << planText(plan);
    return texts;
}

// Asks for the pages one by one through Page(i), whose index starts at 0 while the plan's Number
// starts at 1, and brings them into the same form as the plans of the walk.
QStringList planTexts(const ReportPagination& pagination) {
    std::vector<ReportPagePlan> plans;
    plans.reserve(static_cast<std::size_t>(pagination.PageCount()));
    for (int i = 0; i < pagination.PageCount(); ++i)
        plans.push_back(pagination.Page(i));
    return planTexts(plans);
}

// Coordinates are compared exactly, with no tolerance: a page laid out alone must give the same
// numbers as in the whole run. Element is compared by address, and std::equal with both ends given
// also fails when the item counts differ.
bool sameItems(const ReportPage& a, const ReportPage& b) {
    return a.Number == b.Number &&
           std::equal(a.Items.begin(), a.Items.end(), b.Items.begin(), b.Items.end(),
                      [](const ReportItem& x, const ReportItem& y) {
                          return x.Element == y.Element && x.X == y.X && x.Y == y.Y &&
                                 x.Width == y.Width && x.Height == y.Height && x.Row == y.Row &&
                                 x.ClipRight == y.ClipRight && x.Kind == y.Kind;
                      });
}

} // namespace

// Checks the breaks from two sides: against page texts written out by hand, and against
// walkBandByBand, which places the bands one after the other. Qt Test runs each slot as a test of
// its own; one ending in _data fills the table for the slot of the same name, whose QFETCH names
// and types must match the columns.
class TestReportPagination : public QObject {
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
};

void TestReportPagination::pagesBreakWhereTheNextBandNoLongerFits_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("paperHeight");
    QTest::addColumn<double>("detailHeight");
    QTest::addColumn<QStringList>("pages");
    // Paper 100: the first page holds 5 rows of 10 mm, the others 6.
    QTest::newRow("no rows") << 0 << 100.0 << 10.0 << QStringList{QStringLiteral("T H S 1")};
    // Title and header end at 30 mm, four rows at 70, the summary at 80: exactly where the footer
    // starts.
    QTest::newRow("summary just fits")
        << 4 << 100.0 << 10.0
        << QStringList{QStringLiteral("T H ") + rowsText(1, 4) + QStringLiteral(" S 1")};
    // Five rows already reach 80 mm, so the summary goes to page 2, under a repeated header but no
    // title.
    QTest::newRow("rows just fit, summary moves on")
        << 5 << 100.0 << 10.0
        << QStringList{QStringLiteral("T H ") + rowsText(1, 5) + QStringLiteral(" 1"),
                       QStringLiteral("H S 2")};
    QTest::newRow("next row opens page 2")
        << 6 << 100.0 << 10.0
        << QStringList{QStringLiteral("T H ") + rowsText(1, 5) + QStringLiteral(" 1"),
                       QStringLiteral("H 6 r6 S 2")};
    // Page 2 starts its rows at 20 mm, so six of them end at 80 and the summary needs page 3.
    QTest::newRow("second page exactly full")
        << 11 << 100.0 << 10.0
        << QStringList{QStringLiteral("T H ") + rowsText(1, 5) + QStringLiteral(" 1"),
                       QStringLiteral("H ") + rowsText(6, 11) + QStringLiteral(" 2"),
                       QStringLiteral("H S 3")};
    // 7 rows of 0.7 mm fill 4.9 mm only up to rounding.
    QTest::newRow("inexact heights that just fit")
        << 7 << 54.9 << 0.7
        << QStringList{QStringLiteral("T H ") + rowsText(1, 7) + QStringLiteral(" 1"),
                       QStringLiteral("H S 2")};
}

void TestReportPagination::pagesBreakWhereTheNextBandNoLongerFits() {
    QFETCH(int, rows);
    QFETCH(double, paperHeight);
    QFETCH(double, detailHeight);
    QFETCH(QStringList, pages);
    SmallReport report(numberedRows(rows), paperHeight, detailHeight);
    QCOMPARE(allPageTexts(report.rep, report.rep.Layout()), pages);
}

void TestReportPagination::paginationWithoutLayoutBreaksAsBandByBand_data() {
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
    // 10.0 / 3 has no exact double, so adding it row by row and multiplying it may differ in the
    // last digits.
    QTest::newRow("rows of a third") << 70.0 << 0.0 << 10.0 << 10.0 / 3 << 10.0 / 3 << 10.0 << 60;
    // Once a row is on the page the summary has to move on, and then goes in as the first band
    // there although it does not fit.
    QTest::newRow("summary taller than a page")
        << 100.0 << 10.0 << 10.0 << 10.0 << 90.0 << 10.0 << 20;
    // Each row takes a page of its own, and so does the summary after them.
    QTest::newRow("row taller than a page") << 100.0 << 10.0 << 10.0 << 95.0 << 5.0 << 10.0 << 5;
    QTest::newRow("no summary band") << 100.0 << 10.0 << 10.0 << 10.0 << -1.0 << 10.0 << 30;
    QTest::newRow("no title, no footer") << 100.0 << 0.0 << 10.0 << 7.0 << 4.0 << 0.0 << 50;
    // Any number of rows fits on a page here, and space divided by row height gives no usable
    // count.
    QTest::newRow("rows of no height") << 100.0 << 10.0 << 10.0 << 0.0 << 10.0 << 10.0 << 5;
}

void TestReportPagination::paginationWithoutLayoutBreaksAsBandByBand() {
    QFETCH(double, paper);
    QFETCH(double, title);
    QFETCH(double, header);
    QFETCH(double, detail);
    QFETCH(double, summary);
    QFETCH(double, footer);
    QFETCH(int, maxRows);
    const TQRBand titleBand(TQRBandType::rbTitle, title),
        headerBand(TQRBandType::rbColumnHeader, header), detailBand(TQRBandType::rbDetail, detail),
        summaryBand(TQRBandType::rbSummary, summary), footerBand(TQRBandType::rbPageFooter, footer);
    // ReportBands holds the addresses of the bands above, so they have to outlive it.
    const ReportBands bands{&titleBand, &headerBand, &detailBand,
                            summary < 0 ? nullptr : &summaryBand, &footerBand};
    ReportPageSetup setup;
    setup.PaperHeight = paper;
    // Going through all counts from 0 up meets the last page at every degree of filling, also
    // where only the summary moves on.
    for (int rows = 0; rows <= maxRows; ++rows) {
        const ReportPagination pagination(bands, setup, rows, true);
        QCOMPARE(planTexts(pagination), planTexts(walkBandByBand(bands, setup, rows)));
    }
    // Without a detail band the rows print nothing, and without rows nothing
    // prints unless asked to.
    const ReportBands noDetail{&titleBand, &headerBand, nullptr, &summaryBand, &footerBand};
    QCOMPARE(planTexts(ReportPagination(noDetail, setup, 50, true)),
             QStringList{QStringLiteral("page 1: rows 0+0 title summary")});
    QCOMPARE(ReportPagination(bands, setup, 0, false).PageCount(), 0);
}

void TestReportPagination::onePageLaidOutAloneIsThatPageOfTheWhole() {
    SmallReport report(numberedRows(20), 100, 10);
    report.rep.Band(TQRBandType::rbColumnHeader)->AddVertRule(5, 2, 10);
    report.detail->AddVertRule(5, -1, 9);
    const std::vector<ReportPage> pages = report.rep.Layout();
    QCOMPARE(report.rep.PageCount(), 4);
    QCOMPARE(pages.size(), size_t(4));
    // Out of order, as a preview asks for them.
    for (int index : {3, 1, 0, 2}) {
        // Leaves the dataset on a row that has nothing to do with the page asked for, so
        // LayoutPage has to find its own first row.
        report.data.SetRecNo(17);
        QVERIFY2(sameItems(report.rep.LayoutPage(index), pages[index]),
                 qPrintable(QString::number(index)));
    }
    // Index 2 is page 3: 5 + 6 rows come before it, so it starts with row 12.
    QCOMPARE(pageTexts(report.rep, report.rep.LayoutPage(2)),
             QStringLiteral("H ") + rowsText(12, 17) + QStringLiteral(" 3"));
}

void TestReportPagination::bandsSitAtTheirPlacesOnEveryPage() {
    SmallReport report(numberedRows(12), 100, 10);
    const std::vector<ReportPage> pages = report.rep.Layout();
    QCOMPARE(pages.size(), size_t(3));
    for (const ReportPage& page : pages) {
        const auto texts = textItems(page);
        const bool first = page.Number == 1;
        // The title, or on later pages the header, starts at the top margin.
        QCOMPARE(texts.front()->Y, 11.0f);
        const ReportItem* header = texts[first ? 1 : 0];
        QCOMPARE(report.rep.ItemText(page, *header), QStringLiteral("H"));
        // 10 mm margin plus 1 mm inside the band; on page 1 the title's 10 mm come on top.
        QCOMPARE(header->Y, first ? 21.0f : 11.0f);
        QCOMPARE(header->X, 11.0f);
        // Footer at the bottom: 100 - 10 margin - 10 footer, plus the element's top.
        QCOMPARE(texts.back()->Y, 82.0f);
        QCOMPARE(texts.back()->X, 80.0f);
    }
    // Detail rows follow each other without gaps.
    const auto texts = textItems(pages[1]);
    // Page 2 has its header from 10 to 20 mm. A row prints two texts, so index 1 starts the first
    // row and index 3 the next one.
    QCOMPARE(texts[1]->Y, 20.0f);
    QCOMPARE(texts[3]->Y, 30.0f);
}

void TestReportPagination::emptyDatasetGivesOnePageOnlyWhenAsked() {
    SmallReport report({}, 100, 10);
    QCOMPARE(report.rep.Layout().size(), size_t(1));
    report.rep.PrintIfEmpty = false;
    QVERIFY(report.rep.Layout().empty());
}

void TestReportPagination::layoutStartsFromTheFirstRow() {
    SmallReport report(numberedRows(3), 100, 10);
    report.data.SetRecNo(3); // past the end, as a listing leaves it
    QCOMPARE(pageTexts(report.rep, report.rep.Layout().front()),
             QStringLiteral("T H ") + rowsText(1, 3) + QStringLiteral(" S 1"));
}

QTEST_MAIN(TestReportPagination)
#include "test_report_pagination.moc"
