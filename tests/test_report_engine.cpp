// The banded report engine: paging, placing, texts on one line, cutting at
// the border, painting at any resolution, print, preview and PDF.
#include "platform/printing/quickrep.h"
#include "platform/printing/report_dataset.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Rows of text, one column "name".
class TableDataSet : public ReportDataSet {
public:
    explicit TableDataSet(QStringList rows) : rows_(std::move(rows)) {}
    void First() override { row_ = 0; }
    bool Eof() const override { return row_ >= rows_.size(); }
    void Next() override { ++row_; }
    QString DisplayText(const QString&) const override { return rows_.at(row_); }
    int RecordCount() const override { return static_cast<int>(rows_.size()); }
    void SetRecNo(int row) override { row_ = row; }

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
    SmallReport(QStringList rows, double paperHeight, double detailHeight) : data(std::move(rows)) {
        rep.DataSet = &data;
        rep.Page.PaperWidth = 100;
        rep.Page.PaperHeight = paperHeight;
        rep.Page.BandWidth = 80;
        rep.AddBand(TQRBandType::rbTitle, 10)->AddLabel(1, 1, 4, u"T"_s);
        rep.AddBand(TQRBandType::rbColumnHeader, 10)->AddLabel(1, 1, 4, u"H"_s);
        detail = rep.AddBand(TQRBandType::rbDetail, detailHeight);
        detail->AddExpr(1, 0, 3, u"COUNT"_s);
        name = detail->AddDBText(10, 0, 3, u"name"_s);
        rep.AddBand(TQRBandType::rbSummary, 10)->AddLabel(1, 1, 4, u"S"_s);
        rep.AddBand(TQRBandType::rbPageFooter, 10)->AddExpr(70, 2, 4, u"PAGENUMBER"_s);
    }
    TableDataSet data;
    TQuickRep rep;
    TQRBand* detail;
    TQRDBText* name;
};

std::vector<const ReportItem*> textItems(const ReportPage& page) {
    std::vector<const ReportItem*> items;
    for (const ReportItem& item : page.Items)
        if (item.Kind == ReportItemKind::Text) items.push_back(&item);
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

QStringList allPageTexts(const TQuickRep& rep, const std::vector<ReportPage>& pages) {
    QStringList texts;
    for (const ReportPage& page : pages)
        texts << pageTexts(rep, page);
    return texts;
}

QString rowsText(int from, int to) {
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << u"%1 r%1"_s.arg(i);
    return texts.join(u' ');
}

int darkPixelsInColumns(const QImage& image, int fromX, int toX) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}

QImage paintedPage(const TQuickRep& rep, const ReportPage& page, double dpi) {
    const int dotsPerMeter = qRound(dpi / 0.0254);
    QImage image(qRound(rep.Page.PaperWidth / 25.4 * dpi),
                 qRound(rep.Page.PaperHeight / 25.4 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::gray);
    QPainter painter(&image);
    rep.Paint(painter, page);
    return image;
}
} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void pagesBreakWhereTheNextBandNoLongerFits_data();
    void pagesBreakWhereTheNextBandNoLongerFits();
    void bandsSitAtTheirPlacesOnEveryPage();
    void emptyDatasetGivesOnePageOnlyWhenAsked();
    void layoutStartsFromTheFirstRow();
    void centredLabelKeepsItsCentre();
    void lineBreaksPrintAsBlanks_data();
    void lineBreaksPrintAsBlanks();
    void textWiderThanItsSpaceIsCutAtTheBorder();
    void verticalRulesOfFollowingBandsJoin();
    void paintingFollowsTheDeviceResolution();
    void previewShowsEveryPageModally();
    void printWithoutAPrinterDoesNothing();
    void printToAPrinterAndExportPdfWriteEveryPage();
    void exportToAnUnwritablePathFails();
};

void TestReportEngine::pagesBreakWhereTheNextBandNoLongerFits_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("paperHeight");
    QTest::addColumn<double>("detailHeight");
    QTest::addColumn<QStringList>("pages");
    // Paper 100: the first page holds 5 rows of 10 mm, the others 6.
    QTest::newRow("no rows") << 0 << 100.0 << 10.0 << QStringList{u"T H S 1"_s};
    QTest::newRow("summary just fits")
        << 4 << 100.0 << 10.0 << QStringList{u"T H "_s + rowsText(1, 4) + u" S 1"_s};
    QTest::newRow("rows just fit, summary moves on")
        << 5 << 100.0 << 10.0 << QStringList{u"T H "_s + rowsText(1, 5) + u" 1"_s, u"H S 2"_s};
    QTest::newRow("next row opens page 2")
        << 6 << 100.0 << 10.0 << QStringList{u"T H "_s + rowsText(1, 5) + u" 1"_s, u"H 6 r6 S 2"_s};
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
    QCOMPARE(allPageTexts(report.rep, report.rep.Layout()), pages);
}

void TestReportEngine::bandsSitAtTheirPlacesOnEveryPage() {
    SmallReport report(numberedRows(12), 100, 10);
    const std::vector<ReportPage> pages = report.rep.Layout();
    QCOMPARE(pages.size(), size_t(3));
    for (const ReportPage& page : pages) {
        const auto texts = textItems(page);
        const bool first = page.Number == 1;
        // The title, or on later pages the header, starts at the top margin.
        QCOMPARE(texts.front()->Y, 11.0f);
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
    QCOMPARE(texts[1]->Y, 20.0f);
    QCOMPARE(texts[3]->Y, 30.0f);
}

void TestReportEngine::emptyDatasetGivesOnePageOnlyWhenAsked() {
    SmallReport report({}, 100, 10);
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
    label->Width = 30; // centre at 35 from the band's left
    label->Alignment = TQRAlignment::taCenter;
    for (const QString& caption : {u"x"_s, u"2008-03-01至2008-03-15收支查询"_s}) {
        label->Caption = caption;
        const ReportPage page = report.rep.Layout().front();
        const auto it = std::find_if(page.Items.begin(), page.Items.end(),
                                     [&](const ReportItem& item) { return item.Element == label; });
        QVERIFY(it != page.Items.end());
        QVERIFY(it->Width > 0);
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
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << u"a  b"_s;
    QTest::newRow("line separator") << u"a\u2028b"_s << u"a b"_s;
    QTest::newRow("trailing") << u"备注\r\n"_s << u"备注 "_s;
}

void TestReportEngine::lineBreaksPrintAsBlanks() {
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    SmallReport report({stored}, 100, 10);
    const ReportPage page = report.rep.Layout().front();
    QCOMPARE(pageTexts(report.rep, page), u"T H 1 "_s + printed + u" S 1"_s);
}

void TestReportEngine::textWiderThanItsSpaceIsCutAtTheBorder() {
    SmallReport report({u"short"_s, QString(60, u'W')}, 100, 10);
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
    QVERIFY(darkPixelsInColumns(image, border - 20, border) > 0);
    QCOMPARE(darkPixelsInColumns(image, border + 1, qRound(75 / 25.4 * dpi)), 0);
}

void TestReportEngine::verticalRulesOfFollowingBandsJoin() {
    SmallReport report(numberedRows(3), 100, 10);
    report.rep.Band(TQRBandType::rbColumnHeader)->AddVertRule(5, 2, 10);
    report.detail->AddVertRule(5, -1, 9); // overlaps the band above
    const ReportPage page = report.rep.Layout().front();
    std::vector<const ReportItem*> rules;
    for (const ReportItem& item : page.Items)
        if (item.Kind == ReportItemKind::Rule) rules.push_back(&item);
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
        const QImage row = image.copy(0, qRound(40 / 25.4 * dpi), image.width(), 1);
        QVERIFY2(darkPixelsInColumns(row, x - 1, x + 2) > 0, qPrintable(QString::number(dpi)));
        const int mm = qRound(dpi / 25.4);
        QCOMPARE(darkPixelsInColumns(row, x + 2, x + mm), 0); // white paper beside it
        QCOMPARE(qGray(row.pixel(x + mm, 0)), 255);
    }
}

void TestReportEngine::previewShowsEveryPageModally() {
    SmallReport report(numberedRows(12), 100, 10);
    int shownPages = -1;
    bool modal = false;
    TQuickRep::OnPreviewShown = [&](QPrintPreviewDialog& dialog) {
        modal = dialog.isModal() && QApplication::activeModalWidget() == &dialog;
        auto* widget = dialog.findChild<QPrintPreviewWidget*>();
        shownPages = widget ? widget->pageCount() : -1;
        dialog.reject();
    };
    report.rep.Preview();
    TQuickRep::OnPreviewShown = nullptr;
    QCOMPARE(shownPages, 3);
    QVERIFY(modal);
}

void TestReportEngine::printWithoutAPrinterDoesNothing() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    SmallReport report(numberedRows(3), 100, 10);
    report.rep.Print();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestReportEngine::printToAPrinterAndExportPdfWriteEveryPage() {
    QTemporaryDir dir;
    SmallReport report(numberedRows(12), 100, 10);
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
        static const QRegularExpression page(u"/Type\\s*/Page\\b(?!s)"_s);
        QCOMPARE(QString::fromLatin1(pdf).count(page), 3);
    }
}

void TestReportEngine::exportToAnUnwritablePathFails() {
    SmallReport report(numberedRows(1), 100, 10);
    QVERIFY_THROWS_EXCEPTION(std::exception, report.rep.ExportPdf(u"/nonexistent-dir/x.pdf"_s));
}

QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
