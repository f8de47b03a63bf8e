// The report engine's texts on a page: centred labels, line breaks, texts cut at
// the border and the rules that join across bands.
#include "tests/fixtures/small_report.h"

#include <QtTest>

// Places single texts and rules in a small report and checks the resulting page items, in
// millimetres from the paper's edge, which is the band's own measure plus the 10 mm margin. Where
// a text must stay inside a border or a cell, the page is painted as well and its pixels are
// searched on both sides of that edge, because correct item bounds alone do not prove where the
// ink ends.
class TestReportPlacement : public QObject {
    Q_OBJECT

private slots:
    void centredLabelKeepsItsCentre();
    void lineBreaksPrintAsBlanks_data();
    void lineBreaksPrintAsBlanks();
    void textWiderThanItsSpaceIsCutAtTheBorder();
    void textWiderThanItsCellIsDrawnNarrower();
    void verticalRulesOfFollowingBandsJoin();
};

void TestReportPlacement::centredLabelKeepsItsCentre() {
    // Without rows there is still one page, and its title band is all this test needs.
    SmallReport report({}, 100, 10);
    TQRLabel* label = report.rep.Band(TQRBandType::rbTitle)->AddLabel(20, 5, 4, QString());
    label->Width = 30; // centre at 35 from the band's left
    label->Alignment = TQRAlignment::taCenter;
    for (const QString& caption :
         {QStringLiteral("x"), QStringLiteral("2008-03-01至2008-03-15收支查询")}) {
        // The same label is laid out again with each caption, so its place has to be worked out
        // anew from the current text.
        label->Caption = caption;
        const ReportPage page = report.rep.Layout().front();
        const auto it = std::find_if(page.Items.begin(), page.Items.end(),
                                     [&](const ReportItem& item) { return item.Element == label; });
        QVERIFY(it != page.Items.end());
        QVERIFY(it->Width > 0);
        // 35 mm in the band plus the 10 mm margin. The coordinates are floats, hence the small
        // tolerance.
        QVERIFY(qAbs((it->X + it->Right()) / 2 - 45.0f) < 1e-3f);
    }
}

void TestReportPlacement::lineBreaksPrintAsBlanks_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
    QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
    QTest::newRow("empty line") << QStringLiteral("a\n\nb") << QStringLiteral("a  b");
    // Only CR followed by LF counts as one break; the other way round each character gives its own
    // blank.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a  b");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a b");
    // A break at the end is not trimmed but leaves a blank, which is why the expected page text
    // has two blanks before the summary.
    QTest::newRow("trailing") << QStringLiteral("备注\r\n") << QStringLiteral("备注 ");
}

void TestReportPlacement::lineBreaksPrintAsBlanks() {
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    SmallReport report({stored}, 100, 10);
    const ReportPage page = report.rep.Layout().front();
    QCOMPARE(pageTexts(report.rep, page),
             QStringLiteral("T H 1 ") + printed + QStringLiteral(" S 1"));
}

void TestReportPlacement::textWiderThanItsSpaceIsCutAtTheBorder() {
    SmallReport report({QStringLiteral("short"), QString(60, u'W')}, 100, 10);
    report.detail->ClipRight = 50; // 60 mm from the paper's edge
    const ReportPage page = report.rep.Layout().front();
    std::vector<const ReportItem*> names;
    // The name element yields one item per row, in row order: names[0] is the short text, names[1]
    // the long one.
    for (const ReportItem& item : page.Items)
        if (item.Element == report.name) names.push_back(&item);
    QCOMPARE(names.size(), size_t(2));
    QVERIFY(!names[0]->IsCut());
    QVERIFY(names[1]->IsCut());
    QCOMPARE(names[1]->ClipRight, 60.0f);

    const double dpi = 200;
    const QImage image = paintedPage(report.rep, page, dpi);
    const int border = qRound(60 / 25.4 * dpi);
    // Ink right up to the border shows that the long text is cut there and not left out.
    QVERIFY(darkPixelsInColumns(image, border - 20, border) > 0);
    QCOMPARE(darkPixelsInColumns(image, border + 1, qRound(75 / 25.4 * dpi)), 0);
}

// A text given a cell's width keeps its own width when it fits and is drawn
// narrower, from the same left edge, when it does not: no ink past the cell.
void TestReportPlacement::textWiderThanItsCellIsDrawnNarrower() {
    SmallReport report({QStringLiteral("12"), QString(20, u'W'), QStringLiteral("9999999")}, 100,
                       10);
    // The cell starts 10 mm into the band, so it spans 20 to 28 mm on the paper.
    report.name->FitWidth = 8; // from 20 to 28 mm from the paper's edge
    const ReportPage page = report.rep.Layout().front();
    std::vector<const ReportItem*> names;
    for (const ReportItem& item : page.Items)
        if (item.Element == report.name) names.push_back(&item);
    QCOMPARE(names.size(), size_t(3));
    // A factor of 1 means drawn at its natural width; a text that fits is not stretched to fill
    // the cell.
    QCOMPARE(names[0]->Squeeze, 1.0f);
    QVERIFY(names[0]->Width > 0 && names[0]->Width < 8);
    for (const ReportItem* wide : {names[1], names[2]}) {
        QCOMPARE(wide->X, 20.0f);
        QCOMPARE(wide->Width, 8.0f);
        QVERIFY(wide->Squeeze < 1);
        // Narrowing already brings the whole text into the cell, so nothing is left to clip.
        QVERIFY(!wide->IsCut());
    }

    const double dpi = 300;
    const QImage image = paintedPage(report.rep, page, dpi);
    const auto px = [dpi](double mm) { return qRound(mm / 25.4 * dpi); };
    for (const ReportItem* wide : {names[1], names[2]}) {
        // Takes only the strip of this item's height, so ink of the other rows cannot count for or
        // against it.
        const QImage row = image.copy(0, px(wide->Y), image.width(), px(wide->Height))
                               .convertToFormat(QImage::Format_RGB32);
        QVERIFY(darkPixelsInColumns(row, px(26), px(28)) > 0); // it reaches its cell's end
        QCOMPARE(darkPixelsInColumns(row, px(28) + 1, px(90)), 0);
    }
}

void TestReportPlacement::verticalRulesOfFollowingBandsJoin() {
    SmallReport report(numberedRows(3), 100, 10);
    report.rep.Band(TQRBandType::rbColumnHeader)->AddVertRule(5, 2, 10);
    // Starts 1 mm above its band: the first row's piece runs from 29 to 39 mm, while the header's
    // ends at 30.
    report.detail->AddVertRule(5, -1, 9); // overlaps the band above
    const ReportPage page = report.rep.Layout().front();
    std::vector<const ReportItem*> rules;
    for (const ReportItem& item : page.Items)
        if (item.Kind == ReportItemKind::Rule) rules.push_back(&item);
    // The pieces 22 to 30, 29 to 39, 39 to 49 and 49 to 59 overlap or touch at the same X, so they
    // become a single item.
    QCOMPARE(rules.size(), size_t(1));
    // From the header's top (20 + 2) to the end of the last row (30 + 20 + 9).
    QCOMPARE(rules[0]->X, 15.0f);
    QCOMPARE(rules[0]->Y, 22.0f);
    QCOMPARE(rules[0]->Bottom(), 59.0f);
}

QTEST_MAIN(TestReportPlacement)
#include "test_report_placement.moc"
