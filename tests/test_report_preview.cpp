// The report preview: modal, paging, zoom, painting only the pages on view, and
// its print button.
#include "platform/printing/report_preview.h"
#include "tests/fixtures/small_report.h"

#include <QApplication>
#include <QLabel>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Opens the preview, runs `look` on it once it is shown, and closes it.
void withPreview(TQuickRep& rep, const std::function<void(TQRPreview&)>& look) {
    // The checks sit in a callback, so a preview that did not call it would pass unnoticed without
    // this flag.
    bool looked = false;
    // The hook is static and captures locals by reference, so it must be cleared before this
    // function returns. A QVERIFY that fails inside `look` only leaves `look`; the dialog is still
    // closed afterwards.
    TQuickRep::OnPreviewShown = [&](TQRPreview& dialog) {
        look(dialog);
        looked = true;
        // Ends the modal dialog, so that Preview() can return to the test.
        dialog.reject();
    };
    rep.Preview();
    TQuickRep::OnPreviewShown = nullptr;
    QVERIFY(looked);
}

// Finds a button by its object name. qFatal ends the program on a wrong name, so callers may use
// the result without a null check.
QToolButton* button(const TQRPreview& dialog, const QString& name) {
    auto* found = dialog.findChild<QToolButton*>(name);
    if (!found) qFatal("no button %s", qPrintable(name));
    return found;
}

} // namespace

// Drives the real dialog through its buttons and keys while it is open. As the preview is modal,
// the checks run inside the OnPreviewShown hook; values judged after closing are carried out in
// locals of the test.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void previewShowsEveryPageModally();
    void previewPagesThroughItsPages();
    void previewZoomsAndFits();
    void previewPaintsOnlyThePagesOnView();
    void previewPrintsWithoutAPrinterAndCloses();
};

void TestReportPreview::previewShowsEveryPageModally() {
    SmallReport report(numberedRows(12), 100, 10);
    // No valid page count, so the check below cannot pass on a value left from the start.
    int shownPages = -1;
    bool modal = false;
    withPreview(report.rep, [&](TQRPreview& dialog) {
        modal = dialog.isModal() && QApplication::activeModalWidget() == &dialog;
        shownPages = dialog.PageView()->PageCount();
    });
    QCOMPARE(shownPages, 3);
    QVERIFY(modal);
}

void TestReportPreview::previewPagesThroughItsPages() {
    SmallReport report(numberedRows(12), 100, 10);
    QStringList seen;
    withPreview(report.rep, [&](TQRPreview& dialog) {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("PageLabel"));
        QVERIFY(label);
        // Clicks a button and notes the page label after it; the list built this way is compared
        // in one go at the end.
        const auto step = [&](const QString& name) {
            QTest::mouseClick(button(dialog, name), Qt::LeftButton);
            seen << label->text();
        };
        seen << label->text();
        QVERIFY(!button(dialog, QStringLiteral("PriorPageButton"))->isEnabled());
        step(QStringLiteral("NextPageButton"));
        step(QStringLiteral("NextPageButton"));
        QVERIFY(!button(dialog, QStringLiteral("NextPageButton"))->isEnabled());
        step(QStringLiteral("PriorPageButton"));
        step(QStringLiteral("FirstPageButton"));
        step(QStringLiteral("LastPageButton"));
        ReportPageView* view = dialog.PageView();
        QTest::keyClick(view, Qt::Key_Home);
        seen << label->text();
        // A whole page on view: PageDown and PageUp step a page.
        view->WholePage();
        QTest::keyClick(view, Qt::Key_PageDown);
        seen << label->text();
        // Page 2 was not merely scrolled into sight: its top lies one gap below the top of the
        // viewport.
        QCOMPARE(view->PageRect(1).top(), ReportPageView::Gap);
        QTest::keyClick(view, Qt::Key_PageUp);
        seen << label->text();
        QTest::keyClick(view, Qt::Key_End);
        seen << label->text();
    });
    // In order: opening, next twice, prior, first, last, then the keys Home, PageDown, PageUp and
    // End.
    QCOMPARE(seen,
             (QStringList{QStringLiteral("1 / 3"), QStringLiteral("2 / 3"), QStringLiteral("3 / 3"),
                          QStringLiteral("2 / 3"), QStringLiteral("1 / 3"), QStringLiteral("3 / 3"),
                          QStringLiteral("1 / 3"), QStringLiteral("2 / 3"), QStringLiteral("1 / 3"),
                          QStringLiteral("3 / 3")}));
}

void TestReportPreview::previewZoomsAndFits() {
    SmallReport report(numberedRows(12), 100, 10);
    withPreview(report.rep, [&](TQRPreview& dialog) {
        ReportPageView* view = dialog.PageView();
        const QSize viewport = view->viewport()->size();
        QTest::mouseClick(button(dialog, QStringLiteral("FitWidthButton")), Qt::LeftButton);
        // One gap stays free on each side; the pixel of tolerance is for rounding.
        QVERIFY(qAbs(view->PageRect(0).width() - (viewport.width() - 2 * ReportPageView::Gap)) <=
                1);
        // Moves off page 1, so that the later checks can tell a kept page from a jump back to the
        // start.
        QTest::mouseClick(button(dialog, QStringLiteral("NextPageButton")), Qt::LeftButton);

        const int fitted = view->PageRect(1).width();
        QTest::mouseClick(button(dialog, QStringLiteral("ZoomInButton")), Qt::LeftButton);
        QCOMPARE(view->Mode(), ReportPageView::ZoomMode::Fixed);
        QVERIFY(view->PageRect(1).width() > fitted);
        // The first click takes back the zoom in, the second goes below the fitted width.
        QTest::mouseClick(button(dialog, QStringLiteral("ZoomOutButton")), Qt::LeftButton);
        QTest::mouseClick(button(dialog, QStringLiteral("ZoomOutButton")), Qt::LeftButton);
        QVERIFY(view->PageRect(1).width() < fitted);
        // Zooming keeps the page the user is on.
        QCOMPARE(dialog.PageText(), QStringLiteral("2 / 3"));
        // The label alone could still say page 2 while the view had scrolled elsewhere.
        QVERIFY(view->PageRect(1).intersects(view->viewport()->rect()));

        QTest::mouseClick(button(dialog, QStringLiteral("WholePageButton")), Qt::LeftButton);
        const QRect whole = view->PageRect(1);
        QVERIFY(view->viewport()->rect().contains(whole));
        // The page must also be as large as possible: one direction fills the viewport but for its
        // gaps, whichever runs out first.
        QVERIFY(whole.height() >= viewport.height() - 2 * ReportPageView::Gap - 1 ||
                whole.width() >= viewport.width() - 2 * ReportPageView::Gap - 1);
        QCOMPARE(dialog.PageText(), QStringLiteral("2 / 3"));

        // Far more steps than the range needs, so the zoom has to stop exactly at its limit.
        for (int i = 0; i < 40; ++i)
            view->ZoomIn();
        QCOMPARE(view->Zoom(), ReportPageView::MaxZoom);
        for (int i = 0; i < 40; ++i)
            view->ZoomOut();
        QCOMPARE(view->Zoom(), ReportPageView::MinZoom);
    });
}

void TestReportPreview::previewPaintsOnlyThePagesOnView() {
    // 100 pages of 6 rows; page 1 holds 5.
    SmallReport report(numberedRows(5 + 99 * 6), 100, 10);
    withPreview(report.rep, [&](TQRPreview& dialog) {
        ReportPageView* view = dialog.PageView();
        // 599 rows fill 100 pages exactly, and the summary takes page 101.
        QCOMPARE(view->PageCount(), 101);
        view->FitWidth();
        // Laying out and showing the dialog has read rows already; from here on only the repaint
        // counts. repaint() paints at once, where update() would wait for the event loop.
        report.data.Visited.clear();
        view->viewport()->repaint();
        QCOMPARE(view->PaintedPages().first, 0);
        QVERIFY(view->PaintedPages().second <= 1);
        // At most pages 1 and 2 are on view, which hold rows 0 to 10 counted from 0.
        for (int row : std::as_const(report.data.Visited))
            QVERIFY2(row < 5 + 6, qPrintable(QString::number(row)));

        QTest::mouseClick(button(dialog, QStringLiteral("LastPageButton")), Qt::LeftButton);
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

void TestReportPreview::previewPrintsWithoutAPrinterAndCloses() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    SmallReport report(numberedRows(3), 100, 10);
    bool stillOpen = false;
    bool closed = false;
    // Sets the hook itself instead of using withPreview, because here the dialog's own button has
    // to close it.
    TQuickRep::OnPreviewShown = [&](TQRPreview& dialog) {
        QTest::mouseClick(button(dialog, QStringLiteral("PrintButton")), Qt::LeftButton);
        const auto windows = QApplication::topLevelWidgets();
        // The preview must be the one window still visible, so printing without a printer neither
        // closes it nor leaves a message open.
        stillOpen = dialog.isVisible() &&
                    std::count_if(windows.begin(), windows.end(),
                                  [](const QWidget* window) { return window->isVisible(); }) == 1;
        QTest::mouseClick(button(dialog, QStringLiteral("CloseButton")), Qt::LeftButton);
        // Read here, while the reference to the dialog is still valid.
        closed = !dialog.isVisible();
    };
    report.rep.Preview();
    TQuickRep::OnPreviewShown = nullptr;
    QVERIFY(stillOpen);
    QVERIFY(closed);
}

QTEST_MAIN(TestReportPreview)
#include "test_report_preview.moc"
