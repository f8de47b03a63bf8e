// The statement of a date range, laid out from a real ledger's query: title,
// ruled table, running numbers, totals and page numbers on A4 pages.
#include "common/core/dates.h"
#include "platform/printing/report_font.h"
#include "platform/printing/report_preview.h"
#include "platform/widgets/stringgrid.h"
#include "report/BB_CXSZ.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/small_report.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/wide_dates.h"

#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <numeric>

namespace {
// Where the bands stand on the paper, in millimetres.
constexpr float margin = 10.0f;
// The band tops add up from the top margin: the header begins at 21.11 mm on page 1, the first
// detail row at 28.25 mm. Later pages carry no title, so their rows begin at 17.14 mm.
constexpr float headerTopFirstPage = 10.0f + 11.11f;
constexpr float detailTopFirstPage = headerTopFirstPage + 7.14f;
constexpr float detailTopLaterPages = 10.0f + 7.14f;
constexpr float detailHeight = 4.76f;
// A4 is 297 mm high, so the footer begins at 272.18 mm and the rows must end above it.
constexpr float footerTop = 297.0f - 10.0f - 14.82f;
// Half of the last digit of the expected measures, which are written in hundredths of a
// millimetre.
constexpr float tolerance = 0.005f;
// From 28.25 to 272.18 mm there are 243.93 mm, which hold 51 rows of 4.76 mm. A later page has
// 255.04 mm and holds 53. Both counts must be worked out again when a band height changes.
constexpr int rowsOnFirstPage = 51;
constexpr int rowsOnLaterPages = 53;

const QString kTitle = QStringLiteral("2008-03-01至2008-03-15收支查询");
// The totals are fixed captions, not sums taken by the report. They agree with the entries of the
// three-row test only: 12.5 + 300 for income and 0.1 for expense.
const QString kIncomeTotal = QStringLiteral("312.5 元");
const QString kExpenseTotal = QStringLiteral("0.1 元");

bool near(float a, float b) {
    return qAbs(a - b) < tolerance;
}

// What PrintCX does before it prints or previews.
void fillLikePrintCX(TBB_CXSZForm& form) {
    // The end carries a time of day, 17:30, and the expected title shows the bare date, so the
    // title must drop the time.
    const TDateTime from = Day(2008, 3, 1), to = Day(2008, 3, 15, 17, 30);
    form.TitleQRLabel->Caption =
        FormatYMD(from) + QStringLiteral("至") + FormatYMD(to) + QStringLiteral("收支查询");
    form.SUMSRQRLabel->Caption = kIncomeTotal;
    form.SUMZCQRLabel->Caption = kExpenseTotal;
}

// Lists the range the way the query page does, leaving ADOQuery1 past its last row.
void listMarch2008() {
    // The grid is thrown away on return. What the tests need is the state QuerySZ leaves in the
    // shared query, from which a form made afterwards prints. The layout must therefore go back to
    // the first row by itself.
    TStringGrid grid;
    grid.SetColCount(7);
    QuerySZ(&grid, Day(2008, 3, 1), Day(2008, 3, 15));
}

// Adds income entries numbered from 1 to count, all dated on the last day of the listed range,
// with the number as the amount. The count must be at least 1, because the first SELECT yields its
// row in any case.
void insertEntries(LedgerFixture& ledger, int count, const QString& remark = QString()) {
    // QString reads %03 as a place marker with the number 3. The two arg calls fill the lowest
    // numbers, 1 and 2, so %03d reaches SQLite's printf untouched and turns 7 into SR080315007. A
    // third arg call would overwrite it.
    ledger.Exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO Base_SZ(DH, ZTName, InDate, SZType, SZItem, JE, Remark) "
                    "SELECT printf('SR080315%03d', i), 'A', '2008-03-15', '收入', '工资', i, '%2' "
                    "FROM n")
                    .arg(count)
                    .arg(remark));
}

// Item points into the Items of the page it was taken from, so that page must outlive it.
struct PlacedText {
    QString Text;
    const ReportItem* Item;
};

// Resolves the text of each text item through the report, since an item is read together with its
// page. Rules and other kinds are left out, and the page's own order is kept.
std::vector<PlacedText> placedTexts(const TQuickRep& rep, const ReportPage& page) {
    std::vector<PlacedText> texts;
    for (const ReportItem& item : page.Items)
        if (item.Kind == ReportItemKind::Text) texts.push_back({rep.ItemText(page, item), &item});
    return texts;
}

// Gives the first exact match in page order, or null when the text is not on the page. Callers
// check for null before they use the position.
const ReportItem* findText(const std::vector<PlacedText>& texts, const QString& text) {
    const auto it = std::find_if(texts.begin(), texts.end(),
                                 [&](const PlacedText& placed) { return placed.Text == text; });
    return it == texts.end() ? nullptr : it->Item;
}

// Matches by the identity of the element, not by its text. An element of the detail band gives one
// item for each row on the page, an element of the title band one item or none.
std::vector<const ReportItem*> itemsOf(const ReportPage& page, const TQRPrintable* element) {
    std::vector<const ReportItem*> items;
    for (const ReportItem& item : page.Items)
        if (item.Element == element) items.push_back(&item);
    return items;
}

// The running numbers printed on a page, top to bottom.
QList<int> countsOn(const TBB_CXSZForm& form, const ReportPage& page) {
    // The running number has to stay the first element of the detail band. If another element took
    // its place, toInt would give 0 for text that is no number and the comparisons would fail.
    const TQRPrintable* count = form.QRBand3->Elements().front().get();
    QList<int> counts;
    for (const ReportItem* item : itemsOf(page, count))
        counts << form.QuickRep1->ItemText(page, *item).toInt();
    return counts;
}

QString pageNumberOn(const TBB_CXSZForm& form, const ReportPage& page) {
    // The page number has to stay the first element of the footer band. An empty string stands for
    // a number that is missing or printed more than once, so the caller's comparison fails in both
    // cases.
    const auto items = itemsOf(page, form.QRBand4->Elements().front().get());
    return items.size() == 1 ? form.QuickRep1->ItemText(page, *items.front()) : QString();
}

bool hasHeaderAt(const TQuickRep& rep, const ReportPage& page, float bandTop) {
    // The list of texts is a temporary, but the pointer found stays valid because it points into
    // the page.
    const ReportItem* caption = findText(placedTexts(rep, page), QStringLiteral("序号"));
    return caption && near(caption->Y, bandTop + 1.85f) && near(caption->X, margin + 7.67f);
}

QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A tool that does not start, takes longer than a minute or reports an error gives an empty
    // text. The caller then counts no pages and fails there.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

// The tests share no members: each one makes its own ledger, fills it, runs the query and only
// then creates the form and lays it out. That order matters, because the form prints what the
// query holds. The layout tests measure the items of the pages, while others look at painted
// pixels, at the text of a PDF or at the preview window.
class TestStatementReport : public QObject {
    Q_OBJECT
private slots:
    void threeEntriesPrintOnOnePage();
    void dataTextsAreTheQuerysDisplayTexts();
    void rulesFormOneUnbrokenTable();
    void longListingRepeatsTheHeaderAndContinuesTheNumbers();
    void pagesBreakWhereTheNextBandNoLongerFits_data();
    void pagesBreakWhereTheNextBandNoLongerFits();
    void remarkPrintsOnOneLineAndIsCutAtTheTableBorder();
    void textsStayInsideTheirCells_data();
    void textsStayInsideTheirCells();
    void pdfShowsTheTextsOnTheirPages();
    void previewOpensModallyOverTheOwnersWindow();
    void printWithoutAPrinterDoesNothing();
};

void TestStatementReport::threeEntriesPrintOnOnePage() {
    LedgerFixture ledger;
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 12.5,
                 QStringLiteral("工资"), QStringLiteral("三月")));
    SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 300,
                 QStringLiteral("奖金")));
    SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 0.1,
                 QStringLiteral("餐饮")));
    listMarch2008();
    QWidget owner;
    TBB_CXSZForm form(&owner);
    fillLikePrintCX(form);

    const std::vector<ReportPage> pages = form.QuickRep1->Layout();
    QCOMPARE(pages.size(), size_t(1));
    const ReportPage& page = pages.front();
    const auto texts = placedTexts(*form.QuickRep1, page);

    const auto title = itemsOf(page, form.TitleQRLabel);
    QCOMPARE(title.size(), size_t(1));
    QCOMPARE(form.QuickRep1->ItemText(page, *title[0]), kTitle);
    // Only the middle of the title is fixed, so the check holds for whatever width the font gives
    // the text.
    QVERIFY(near((title[0]->X + title[0]->Right()) / 2, margin + 60.46f));
    QVERIFY(near(title[0]->Y, margin + 2.12f));

    const QList<std::pair<QString, float>> header{
        {QStringLiteral("序号"), 7.67f},      {QStringLiteral("单号"), 17.73f},
        {QStringLiteral("日期"), 41.01f},     {QStringLiteral("收支类型"), 60.06f},
        {QStringLiteral("收支项目"), 78.58f}, {QStringLiteral("收支金额"), 97.63f},
        {QStringLiteral("备注"), 118.27f}};
    for (const auto& [caption, left] : header) {
        const ReportItem* item = findText(texts, caption);
        QVERIFY2(item, qPrintable(caption));
        QVERIFY2(near(item->X, margin + left) && near(item->Y, headerTopFirstPage + 1.85f),
                 qPrintable(caption));
    }

    QCOMPARE(countsOn(form, page), (QList<int>{1, 2, 3}));
    const auto counts = itemsOf(page, form.QRBand3->Elements().front().get());
    for (int row = 0; row < 3; ++row) {
        QVERIFY(near(counts[row]->X, margin + 9.00f));
        // The third row, for example, must print its number at 28.25 + 2 * 4.76 + 0.53 = 38.30 mm.
        QVERIFY(near(counts[row]->Y, detailTopFirstPage + row * detailHeight + 0.53f));
    }

    // The totals band follows the last row directly. After three rows it begins at 42.53 mm and
    // its texts stand at 44.65 mm.
    const float summaryTop = detailTopFirstPage + 3 * detailHeight;
    const QList<std::tuple<QString, float>> totals{{QStringLiteral("合计收入:"), 6.35f},
                                                   {kIncomeTotal, 21.43f},
                                                   {QStringLiteral("合计支出:"), 50.80f},
                                                   {kExpenseTotal, 66.15f}};
    for (const auto& [text, left] : totals) {
        const ReportItem* item = findText(texts, text);
        QVERIFY2(item, qPrintable(text));
        QVERIFY2(near(item->X, margin + left) && near(item->Y, summaryTop + 2.12f),
                 qPrintable(text));
    }

    QCOMPARE(pageNumberOn(form, page), QStringLiteral("1"));
    const ReportItem* number = itemsOf(page, form.QRBand4->Elements().front().get()).front();
    QVERIFY(near(number->X, 190.45f));
    // The footer keeps its place at the foot of the paper, at 280.65 mm for the number, although
    // three rows leave most of the page empty.
    QVERIFY(near(number->Y, footerTop + 8.47f));
}

void TestStatementReport::dataTextsAreTheQuerysDisplayTexts() {
    LedgerFixture ledger;
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 12.5,
                 QStringLiteral("工资"), QStringLiteral("三月")));
    SaveSZ(Entry(QStringLiteral("ZC080314001"), Day(2008, 3, 14), kExpense, 1234567.891,
                 QStringLiteral("房租")));
    listMarch2008();
    TBB_CXSZForm form(nullptr, &DM->ADOQuery1);
    // The page is copied out of the temporary vector, so the item pointers taken from it below
    // stay valid.
    const ReportPage page = form.QuickRep1->Layout().front();

    // Each row's data texts, in the order of the columns; the rows as the database gives them.
    QStringList rows(2);
    // Only the elements bound to a field are collected, which leaves out the running number. Each
    // text is appended to the string of its own row, so the order of the elements in the band
    // becomes the order of the columns.
    for (const auto& element : form.QRBand3->Elements())
        if (dynamic_cast<const TQRDBText*>(element.get()))
            for (const ReportItem* item : itemsOf(page, element.get()))
                rows[item->Row] += form.QuickRep1->ItemText(page, *item) + u'|';
    // The order of the rows is not part of this test. Sorting puts the SR entry before the ZC
    // entry whatever order the query gave.
    rows.sort();
    // The dates come from ShortDateText, so the expectation follows its format. The amount keeps
    // all three decimals, and the empty remark still counts as a text, hence the two bars at the
    // end of the second row.
    const QStringList expected{QStringLiteral("SR080315001|") + ShortDateText(Day(2008, 3, 15)) +
                                   QStringLiteral("|收入|工资|12.5|三月|"),
                               QStringLiteral("ZC080314001|") + ShortDateText(Day(2008, 3, 14)) +
                                   QStringLiteral("|支出|房租|1234567.891||")};
    QCOMPARE(rows, expected);
}

void TestStatementReport::rulesFormOneUnbrokenTable() {
    LedgerFixture ledger;
    insertEntries(ledger, 3);
    listMarch2008();
    TBB_CXSZForm form(nullptr);
    const ReportPage page = form.QuickRep1->Layout().front();

    QList<float> borders, horizontalYs;
    for (const ReportItem& item : page.Items) {
        if (item.Kind != ReportItemKind::Rule) continue;
        // A rule without width is a vertical border. Each border is one item running through the
        // header and all the rows, from 22.43 to 42.27 mm here, so eight are expected and not
        // eight for each row.
        if (item.Width == 0) {
            borders << item.X - margin;
            // From the header row's top edge to the end of the last row's borders.
            QVERIFY(near(item.Y, headerTopFirstPage + 1.32f));
            QVERIFY(near(item.Bottom(), detailTopFirstPage + 2 * detailHeight + 4.50f));
        } else {
            horizontalYs << item.Y;
            // The two header rules lie at 22.43 and 27.72 mm, above the first row at 28.25 mm, and
            // start a little further right than the rules below the rows. Both kinds start left of
            // the first border at 7.28 mm, so no corner stays open.
            const bool headerRule = item.Y < detailTopFirstPage;
            QVERIFY(near(item.X - margin, headerRule ? 7.14f : 6.88f));
            QVERIFY(near(item.Right() - margin, 182.03f));
        }
    }
    const QList<float> expectedBorders{7.28f,  15.74f, 39.03f,  58.08f,
                                       77.13f, 96.18f, 116.02f, 182.17f};
    // The sizes are compared first, because a failed QCOMPARE leaves the test and so keeps the
    // loop within both lists. The comparison by index also expects the borders from left to right.
    QCOMPARE(borders.size(), expectedBorders.size());
    for (int i = 0; i < borders.size(); ++i)
        QVERIFY(near(borders[i], expectedBorders[i]));
    // Two rules enclose the header and one closes each of the three rows.
    const QList<float> expectedYs{
        headerTopFirstPage + 1.32f, headerTopFirstPage + 6.61f, detailTopFirstPage + 4.37f,
        detailTopFirstPage + detailHeight + 4.37f, detailTopFirstPage + 2 * detailHeight + 4.37f};
    QCOMPARE(horizontalYs.size(), expectedYs.size());
    for (int i = 0; i < horizontalYs.size(); ++i)
        QVERIFY(near(horizontalYs[i], expectedYs[i]));
}

void TestStatementReport::longListingRepeatsTheHeaderAndContinuesTheNumbers() {
    LedgerFixture ledger;
    insertEntries(ledger, 120);
    listMarch2008();
    TBB_CXSZForm form(nullptr);
    fillLikePrintCX(form);
    const std::vector<ReportPage> pages = form.QuickRep1->Layout();
    QCOMPARE(pages.size(), size_t(3));

    QList<int> allCounts;
    for (const ReportPage& page : pages) {
        // The 120 rows are spread as 51, 53 and 16. Only the first page has the title and only the
        // last one the totals.
        const bool first = page.Number == 1, last = page.Number == 3;
        QCOMPARE(itemsOf(page, form.TitleQRLabel).size(), size_t(first ? 1 : 0));
        QVERIFY(hasHeaderAt(*form.QuickRep1, page, first ? headerTopFirstPage : margin));
        QCOMPARE(pageNumberOn(form, page), QString::number(page.Number));
        const QList<int> counts = countsOn(form, page);
        QCOMPARE(counts.size(), first ? rowsOnFirstPage : last ? 120 - 51 - 53 : rowsOnLaterPages);
        allCounts << counts;
        QCOMPARE(itemsOf(page, form.SUMSRQRLabel).size(), size_t(last ? 1 : 0));
    }
    QList<int> expected(120);
    std::iota(expected.begin(), expected.end(), 1);
    // Joined over the pages, the numbers must run from 1 to 120 without a gap, a repeat or a new
    // start on a page.
    QCOMPARE(allCounts, expected);

    // The totals follow the last row.
    const ReportPage& last = pages.back();
    const ReportItem* total = itemsOf(last, form.SUMSRQRLabel).front();
    // With 16 rows on the last page the totals stand at 17.14 + 16 * 4.76 + 2.12 = 95.42 mm.
    QVERIFY(near(total->Y, detailTopLaterPages + 16 * detailHeight + 2.12f));
    QCOMPARE(form.QuickRep1->ItemText(last, *total), kIncomeTotal);
}

void TestStatementReport::pagesBreakWhereTheNextBandNoLongerFits_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("totalsPage");
    // The first page has room for 51 rows, but the totals need 6.61 mm more
    // than 50 rows leave.
    QTest::newRow("49 rows and totals") << 49 << QList<int>{49} << 1;
    // 49 rows leave 10.69 mm above the footer and the totals fit. 50 rows leave only 5.93 mm, so
    // the totals go to a page of their own, which counts 0 rows.
    QTest::newRow("50 rows, totals move on") << 50 << QList<int>{50, 0} << 2;
    QTest::newRow("first page full") << 51 << QList<int>{51, 0} << 2;
    QTest::newRow("row 52 opens page 2") << 52 << QList<int>{51, 1} << 2;
    // 51 and 53 rows fill two pages and leave 2.76 mm, too little for the totals, which open a
    // third page.
    QTest::newRow("second page full") << 104 << QList<int>{51, 53, 0} << 3;
}

void TestStatementReport::pagesBreakWhereTheNextBandNoLongerFits() {
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, totalsPage);
    LedgerFixture ledger;
    insertEntries(ledger, rows);
    listMarch2008();
    TBB_CXSZForm form(nullptr);
    const std::vector<ReportPage> pages = form.QuickRep1->Layout();
    QList<int> counted;
    for (const ReportPage& page : pages) {
        counted << static_cast<int>(countsOn(form, page).size());
        // The comparison becomes 1 on the expected page and 0 elsewhere, so totals that are
        // printed twice or on the wrong page both fail.
        QCOMPARE(itemsOf(page, form.SUMSRQRLabel).size(), size_t(page.Number == totalsPage));
        QCOMPARE(pageNumberOn(form, page), QString::number(page.Number));
        // A page that holds nothing but the totals must still carry the header and its number.
        QVERIFY(hasHeaderAt(*form.QuickRep1, page, page.Number == 1 ? headerTopFirstPage : margin));
    }
    QCOMPARE(counted, rowsPerPage);
}

void TestStatementReport::remarkPrintsOnOneLineAndIsCutAtTheTableBorder() {
    LedgerFixture ledger;
    // The remark mixes both kinds of line end. A carriage return with its line feed must become
    // one space, not two.
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 1,
                 QStringLiteral("工资"), QStringLiteral("第一行\r\n第二行\n第三行")));
    SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 2,
                 QStringLiteral("工资"), QString(80, u'备')));
    listMarch2008();
    TBB_CXSZForm form(nullptr);
    const ReportPage page = form.QuickRep1->Layout().front();
    // Finds the remark by its field name and not by its place in the band. Without such an element
    // the list is empty, and the size check stops the test before anything is indexed.
    const auto remarks = [&] {
        for (const auto& element : form.QRBand3->Elements())
            if (auto* text = dynamic_cast<const TQRDBText*>(element.get());
                text && text->DataField == QStringLiteral("remark"))
                return itemsOf(page, text);
        return std::vector<const ReportItem*>{};
    }();
    QCOMPARE(remarks.size(), size_t(2));
    QCOMPARE(form.QuickRep1->ItemText(page, *remarks[0]), QStringLiteral("第一行 第二行 第三行"));
    QVERIFY(!remarks[0]->IsCut());
    QVERIFY(remarks[1]->IsCut());
    // The band stays as high as ever: the totals follow two rows.
    const ReportItem* total =
        findText(placedTexts(*form.QuickRep1, page), QStringLiteral("合计收入:"));
    // Two rows put the totals at 28.25 + 9.52 + 2.12 = 39.89 mm. A remark that wrapped or kept its
    // line breaks would push them down.
    QVERIFY(total && near(total->Y, detailTopFirstPage + 2 * detailHeight + 2.12f));
    // Every text of a row is cut at the table's right border.
    for (const ReportItem& item : page.Items)
        if (item.Row >= 0 && item.Kind == ReportItemKind::Text)
            QVERIFY(near(item.ClipRight, margin + 182.17f));
}

namespace {

// The table's columns as the statement draws them: where each detail text
// starts and the border on its right.
struct Cell {
    float Left;
    float Border;
};
// All values are measured from the margin. The remark column is left out because its text may
// reach the table's border and is cut there. The borders repeat those expected of the vertical
// rules, so both lists have to change together.
const QList<Cell> kCells{{9.00f, 15.74f},  {17.73f, 39.03f}, {41.01f, 58.08f},
                         {60.06f, 77.13f}, {78.58f, 96.18f}, {97.63f, 116.02f}};

// Ink of the painted page in the strip between a row's border and the next
// column's text, over the height of the row's texts; the strips of all the
// rows of the page and of the totals line.
int InkBesideBorders(const TQuickRep& rep, const ReportPage& page) {
    // The check works on pixels, so that glyphs drawn wider than the layout measured them are
    // noticed too. The resolution must be fine enough for strips of little more than a millimetre.
    const double dpi = 200;
    const auto px = [dpi](float mm) { return qRound(mm / 25.4 * dpi); };
    const QImage image = paintedPage(rep, page, dpi);
    int ink = 0;
    for (const ReportItem& item : page.Items) {
        if (item.Kind != ReportItemKind::Text || item.Row < 0) continue;
        const QImage row = image.copy(0, px(item.Y), image.width(), px(item.Height));
        // A strip starts 0.35 mm after the border, clear of the line itself, and ends 0.1 mm
        // before the next text. The first one spans 16.09 to 17.63 mm from the margin, about 13
        // pixels. The last cell only ends a strip, so five are looked at. Each text of a row scans
        // them again, so the sum tells ink from no ink and is no exact count.
        for (qsizetype i = 0; i + 1 < kCells.size(); ++i)
            ink += darkPixelsInColumns(row, px(margin + kCells[i].Border + 0.35f),
                                       px(margin + kCells[i + 1].Left - 0.1f));
    }
    return ink;
}

} // namespace

void TestStatementReport::textsStayInsideTheirCells_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China);
    // The widest locale is searched for with the report's font, so this row can differ between
    // systems. Its name is put into the row's title to show which one was used.
    const QLocale widest = WidestShortDateLocale(DefaultReportFont());
    QTest::newRow(qPrintable(QStringLiteral("widest short date: ") + widest.name())) << widest;
}

// Ten thousand rows on the day whose short date is widest, a long item and
// totals as long as the number format writes: every text ends before its
// cell's border, on the page as laid out and as painted. The first rows'
// numbers print as the table was drawn for them, at their own width.
void TestStatementReport::textsStayInsideTheirCells() {
    QFETCH(QLocale, locale);
    // The object lives to the end of the test, so the listing, the layout and the painting all run
    // while it exists.
    const DefaultLocale use(locale);
    const QDate day = WidestShortDay(locale, DefaultReportFont());
    LedgerFixture ledger;
    // The number takes only year and month from the date, which leaves room for five digits at the
    // usual length of eleven characters. The amounts run from -1234568.89 to -1244567.89. As
    // above, %05d is left for SQLite because only the markers 1 and 2 are filled.
    ledger.Exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "10000) INSERT INTO Base_SZ(DH, ZTName, InDate, SZType, SZItem, JE, Remark) "
                       "SELECT printf('ZC%1%05d', i), 'A', '%2', '支出', '水电燃气人情往来', "
                       "-1234567.89 - i, '' FROM n")
            .arg(day.toString(QStringLiteral("yyMM")))
            .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
    TStringGrid grid;
    grid.SetColCount(7);
    // Start and end are the same day, so the range covers just the day of the entries.
    QuerySZ(&grid, DateToDateTime(day), DateToDateTime(day));
    TBB_CXSZForm form(nullptr);
    form.SUMSRQRLabel->Caption = QStringLiteral("-123456789012.35 元");
    form.SUMZCQRLabel->Caption = QStringLiteral("-1.23456789012346E+20 元");
    const std::vector<ReportPage> pages = form.QuickRep1->Layout();
    // The last page holds 38 rows besides the totals, since 10000 = 51 + 187 * 53 + 38, so the
    // list of numbers is not empty when its last one is read.
    QCOMPARE(countsOn(form, pages.back()).back(), 10000);

    // The two pages cover both ends of the running numbers: 1 to 51 on the first, 9963 to 10000 on
    // the last.
    for (const ReportPage* page : {&pages.front(), &pages.back()}) {
        for (const ReportItem& item : page->Items) {
            if (item.Kind != ReportItemKind::Text || item.Row < 0) continue;
            const float left = item.X - margin;
            // The column is recognised by the left edge of the text, so the texts must start
            // exactly where the table of cells says.
            const auto cell = std::find_if(kCells.begin(), kCells.end(),
                                           [&](const Cell& c) { return near(c.Left, left); });
            if (cell == kCells.end()) continue; // the remark, cut at the table's border
            // At least half a millimetre must stay free before the border. The running number, for
            // example, starts at 9.00 mm and may reach 15.24 mm.
            QVERIFY2(item.Right() - margin <= cell->Border - 0.5f,
                     qPrintable(form.QuickRep1->ItemText(*page, item)));
        }
        QCOMPARE(InkBesideBorders(*form.QuickRep1, *page), 0);
    }
    const TQRPrintable* count = form.QRBand3->Elements().front().get();
    // A squeeze of 1 means the natural width. Numbers of one or two digits fit as they are and
    // must not be narrowed for the sake of the five-digit ones.
    for (const ReportItem* number : itemsOf(pages.front(), count))
        QCOMPARE(number->Squeeze, 1.0f);
    const ReportItem* income = itemsOf(pages.back(), form.SUMSRQRLabel).front();
    // The expense label starts at 50.80 mm on the same line, so the income total has to end half a
    // millimetre before it.
    QVERIFY(income->Right() - margin <= 50.80f - 0.5f);
}

void TestStatementReport::pdfShowsTheTextsOnTheirPages() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is missing");
    LedgerFixture ledger;
    insertEntries(ledger, 60, QStringLiteral("备注文字"));
    listMarch2008();
    TBB_CXSZForm form(nullptr);
    fillLikePrintCX(form);

    // PURSO_STATEMENT_PDF keeps the file for a look at it.
    QTemporaryDir dir;
    QString path = qEnvironmentVariable("PURSO_STATEMENT_PDF");
    // Without the variable the file goes into the temporary directory and disappears with it when
    // the test ends.
    if (path.isEmpty()) path = dir.filePath(QStringLiteral("statement.pdf"));
    form.QuickRep1->ExportPdf(path);

    // The tool ends every page with a form feed. Without SkipEmptyParts the empty rest after the
    // last one would count as a third page.
    const QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    const QString& first = pages[0];
    const QString& second = pages[1];
    QVERIFY(first.contains(kTitle));
    QVERIFY(!second.contains(kTitle));
    for (const QString& page : pages)
        for (const QString& caption :
             {QStringLiteral("序号"), QStringLiteral("单号"), QStringLiteral("日期"),
              QStringLiteral("收支类型"), QStringLiteral("收支项目"), QStringLiteral("收支金额"),
              QStringLiteral("备注"), QStringLiteral("工资"), QStringLiteral("备注文字")})
            QVERIFY2(page.contains(caption), qPrintable(caption));
    // Entry 51 is the last that fits on the first page, so 52 must not appear there. The remaining
    // nine rows and the totals are on the second.
    QVERIFY(first.contains(QStringLiteral("SR080315051")));
    QVERIFY(!first.contains(QStringLiteral("SR080315052")));
    QVERIFY(second.contains(QStringLiteral("SR080315060")));
    QVERIFY(!first.contains(QStringLiteral("合计收入:")));
    QVERIFY(second.contains(QStringLiteral("合计收入:")) &&
            second.contains(QStringLiteral("合计支出:")));
    QVERIFY(second.contains(kIncomeTotal) && second.contains(kExpenseTotal));
    // The page number is the last text of each page.
    QCOMPARE(first.trimmed().split(u'\n').last().trimmed(), QStringLiteral("1"));
    QCOMPARE(second.trimmed().split(u'\n').last().trimmed(), QStringLiteral("2"));
}

void TestStatementReport::previewOpensModallyOverTheOwnersWindow() {
    LedgerFixture ledger;
    insertEntries(ledger, 60);
    listMarch2008();
    QWidget owner;
    owner.show();
    TBB_CXSZForm form(&owner);
    fillLikePrintCX(form);
    int pages = 0;
    QWidget* parent = nullptr;
    QString pageText;
    // The hook runs while Preview is showing its modal window. It copies what is to be checked
    // into the locals, because the dialog is not available after Preview returns. Their starting
    // values would fail the comparisons below if the hook were never called.
    TQuickRep::OnPreviewShown = [&](TQRPreview& dialog) {
        parent = dialog.parentWidget();
        pages = dialog.PageView()->PageCount();
        pageText = dialog.PageText();
        QVERIFY(QApplication::activeModalWidget() == &dialog);
        // PURSO_PREVIEW_PNG keeps a picture of the window for a look at it.
        const QString png = qEnvironmentVariable("PURSO_PREVIEW_PNG");
        if (!png.isEmpty()) {
            // The view is switched to the whole page before the picture is taken, so that it shows
            // the complete sheet.
            dialog.PageView()->WholePage();
            dialog.grab().save(png);
        }
        // Closing the dialog lets the modal Preview call return. Without it the test would wait
        // for a user.
        dialog.reject();
    };
    form.QuickRep1->Preview();
    // The hook is static and holds references to locals of this test, so it is cleared before they
    // go out of scope.
    TQuickRep::OnPreviewShown = nullptr;
    QCOMPARE(pages, 2);
    QCOMPARE(pageText, QStringLiteral("1 / 2"));
    QCOMPARE(parent, &owner);
}

void TestStatementReport::printWithoutAPrinterDoesNothing() {
    // With a default printer the call below could send a real job, so the test runs only where
    // there is none.
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    LedgerFixture ledger;
    insertEntries(ledger, 3);
    listMarch2008();
    TBB_CXSZForm form(nullptr);
    form.QuickRep1->Print();
    // No message or dialog may be left open. The form is still alive at this point, so the empty
    // list also requires that it adds no top-level widget of its own.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestStatementReport)
#include "test_statement_report.moc"
