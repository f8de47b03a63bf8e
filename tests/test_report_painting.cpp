// The report engine's painting: the same page at any resolution and zoom.
#include "tests/fixtures/small_report.h"

#include <QPainter>
#include <QtTest>

// Paints laid-out pages into images and looks at the pixels, since positions in millimetres do not
// show how they round on a device. One test repeats the same page at three resolutions and looks
// for a vertical rule at the matching column; the other scales the painter as a zoomed view would
// and measures the thickness of the row rules.
class TestReportPainting : public QObject {
    Q_OBJECT

private slots:
    void paintingFollowsTheDeviceResolution();
    void zoomedRulesAreAllOneWidth_data();
    void zoomedRulesAreAllOneWidth();
};

void TestReportPainting::paintingFollowsTheDeviceResolution() {
    SmallReport report(numberedRows(2), 100, 10);
    report.detail->AddVertRule(40, 0, 10);
    const ReportPage page = report.rep.Layout().front();
    for (double dpi : {72.0, 150.0, 300.0}) {
        const QImage image = paintedPage(report.rep, page, dpi);
        // 50 mm is column 142 at 72 dpi and 591 at 300.
        const int x = qRound(50 / 25.4 * dpi); // 40 mm in the band, 10 mm margin
        const QImage row = image.copy(0, qRound(40 / 25.4 * dpi), image.width(), 1);
        QVERIFY2(darkPixelsInColumns(row, x - 1, x + 2) > 0, qPrintable(QString::number(dpi)));
        const int mm = qRound(dpi / 25.4);
        QCOMPARE(darkPixelsInColumns(row, x + 2, x + mm), 0); // white paper beside it
        QCOMPARE(qGray(row.pixel(x + mm, 0)), 255);
    }
}

void TestReportPainting::zoomedRulesAreAllOneWidth_data() {
    QTest::addColumn<double>("zoom");
    QTest::newRow("fit width on a wide window") << 1.09;
    QTest::newRow("zoomed in twice") << 1.5625;
    QTest::newRow("whole page") << 0.6;
}

void TestReportPainting::zoomedRulesAreAllOneWidth() {
    QFETCH(double, zoom);
    SmallReport report(numberedRows(8), 100, 7);
    // Runs from 10 to 90 mm on the paper, at the top of each row.
    report.detail->AddHorzRule(0, 80, 0);
    const ReportPage page = report.rep.Layout().front();
    const double dpi = 96;
    QImage image(qRound(100 / 25.4 * dpi * zoom), qRound(100 / 25.4 * dpi * zoom),
                 QImage::Format_RGB32);
    // The image has to report 96 dpi itself, so that the zoom comes from the painter's scale
    // alone.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    report.rep.Paint(painter, page);
    painter.end();
    const int x = qRound(85 / 25.4 * dpi * zoom); // right of every text, inside the rules
    QList<int> widths;
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = qGray(image.pixel(x, y)) < 128;
        if (!ink && run > 0) widths << run;
        // Counts dark pixels going down the column; the first light one ends a rule and stores its
        // thickness.
        run = ink ? run + 1 : 0;
    }
    // Also makes sure that front() below has an element.
    QVERIFY(widths.size() >= 5); // one rule atop each row on the page
    for (int width : widths)
        QCOMPARE(width, widths.front());
}

QTEST_MAIN(TestReportPainting)
#include "test_report_painting.moc"
