// The data page's "年度报表…" through the real window: the dialog on this
// year, a year typed in, the report previewed, printed where there is no
// printer, and exported as a PDF (from the dialog and from the preview) and
// as a workbook, each read back by a reader we did not write.
#include "platform/printing/quickrep.h"
#include "platform/printing/report_page_view.h"
#include "platform/printing/report_preview.h"
#include "store/ledger.h"
#include "tests/fixtures/export_driver.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"
#include "ui/year_report_dialog.h"

#include <QApplication>
#include <QDir>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

// exportsTheYearTypedIn compares the dialog's filter list with these strings, so they must match
// the product's filters character for character.
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");

// A user with a ledger of two entries in 2023 and a clock standing in 2024. The gap between the
// years shows which one a report used: only the typed 2023 can bring up 6400.5 and 88.8, while the
// dialog's starting value is 2024.
class YearReportUser : public WindowDriver {
public:
    YearReportUser() {
        SetClockForTesting([] { return QDateTime(QDate(2024, 6, 15), QTime(9, 30)); });
        const TDateTime day = Day(2023, 4, 30);
        SaveSZ(Entry(NewDH(QStringLiteral("SR"), day), day, kIncome, 6400.5));
        SaveSZ(
            Entry(NewDH(QStringLiteral("ZC"), day), day, kExpense, 88.8, QStringLiteral("餐饮")));
        // The clock and both entries are in place before the window opens, so it starts on the
        // finished ledger. The click that follows brings up the page holding YearReportButton.
        OpenWindow();
        Click(form->SpeedButton6);
    }
    // The clock setting outlives this object, so an empty function takes it back before the next
    // test builds its own user.
    ~YearReportUser() { SetClockForTesting({}); }

    // Clicks "年度报表…" and hands the dialog, once it shows, to answer; the
    // dialog is closed after, if the answer left it open.
    void WithDialog(const std::function<void(TYearReportDialog&)>& answer) {
        // A failed QVERIFY or QCOMPARE inside answer returns from that lambda only. The closing
        // step below still runs, so a failed check doesn't leave the dialog open.
        seen = Answer<TYearReportDialog>(form->YearReportButton, [&](TYearReportDialog& dialog) {
            answer(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
    }

    // Tells whether the dialog came up at all. Without this check, comparisons placed inside the
    // answer could be skipped unnoticed.
    bool seen = false;
};

// As a person does: the box's text selected and the year typed over it.
void TypeYear(QSpinBox& box, const QString& year) {
    box.setFocus();
    // Without the selection the digits would be added to the year already shown instead of
    // replacing it.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, year);
}

// Clicks and then runs the handlers the click queued, so a caller can look at the results as soon
// as this returns.
void Press(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    RunQueuedHandlers();
}

} // namespace

class TestYearReportWindow : public QObject {
    Q_OBJECT

private slots:
    void buttonOpensTheDialogOnThisYear();
    void exportsTheYearTypedIn_data();
    void exportsTheYearTypedIn();
    void previewShowsAndExportsTheReport();
    void printWithoutAPrinterSaysSo();

private:
    // One folder serves all the tests and is removed with the object, so each export uses a file
    // name of its own.
    QTemporaryDir dir_;
};

void TestYearReportWindow::buttonOpensTheDialogOnThisYear() {
    YearReportUser user;
    QVERIFY(user.form->YearReportButton->isVisible());
    QCOMPARE(user.form->YearReportButton->text(), QStringLiteral("年度报表…"));
    QCOMPARE(user.form->YearReportButton->parentWidget(), user.form->PlanGroupBox);
    // The checks need the live dialog, so they run inside the answer. Its last step closes the
    // dialog with its own button, which leaves WithDialog nothing to reject.
    user.WithDialog([](TYearReportDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("年度报表"));
        QCOMPARE(dialog.YearSpinBox->value(), 2024);
        QCOMPARE(dialog.YearSpinBox->accessibleName(), QStringLiteral("年份"));
        QStringList texts;
        for (QPushButton* button :
             {dialog.PreviewButton, dialog.PrintButton, dialog.ExportPdfButton,
              dialog.ExportXlsxButton, dialog.CloseButton})
            texts << button->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("预览"), QStringLiteral("打印"),
                                     QStringLiteral("导出 PDF"), QStringLiteral("导出 Excel"),
                                     QStringLiteral("关闭")}));
        QTest::mouseClick(dialog.CloseButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    });
    QVERIFY(user.seen);
    // Opening and closing the dialog must not raise a message box.
    QVERIFY(user.dialogs.shown.isEmpty());
}

// Each row names the button by its object name, which findChild looks up, then the one filter the
// save dialog must offer and the file to write.
void TestYearReportWindow::exportsTheYearTypedIn_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::newRow("pdf") << QStringLiteral("ExportPdfButton") << kPdfFilter
                         << QStringLiteral("年度.pdf");
    QTest::newRow("workbook") << QStringLiteral("ExportXlsxButton") << kXlsxFilter
                              << QStringLiteral("年度.xlsx");
}

void TestYearReportWindow::exportsTheYearTypedIn() {
    QFETCH(QString, button);
    QFETCH(QString, filter);
    QFETCH(QString, file);
    YearReportUser user;
    const QString path = dir_.filePath(file);
    user.WithDialog([&](TYearReportDialog& dialog) {
        TypeYear(*dialog.YearSpinBox, QStringLiteral("2023"));
        QCOMPARE(dialog.YearSpinBox->value(), 2023);
        // The save dialog comes up during the click, so its answer has to be waiting beforehand.
        user.dialogs.AnswerNextSave(path, filter);
        Press(dialog.findChild<QPushButton*>(button));
        QVERIFY(dialog.isVisible()); // the dialog stays for the next output
    });
    QVERIFY(user.seen);
    QCOMPARE(user.dialogs.saveRequests.size(), 1);
    // The suggested name carries the typed 2023, not the clock's 2024.
    QCOMPARE(user.dialogs.saveRequests.front().FileName, QStringLiteral("年度收支报表_2023"));
    QCOMPARE(user.dialogs.saveRequests.front().Filters, QStringList{filter});
    QCOMPARE(user.dialogs.Texts(),
             QStringList{QStringLiteral("已导出年度报表到 ") + QDir::toNativeSeparators(path)});
    if (file.endsWith(QStringLiteral(".pdf"))) {
        // value(0) yields an empty string if the PDF has no pages, so the checks below fail
        // instead of reading out of range.
        const QString page = PdfPages(path).value(0);
        QVERIFY(page.contains(QStringLiteral("2023 年度收支报表")));
        QVERIFY(page.contains(QStringLiteral("6400.5")) && page.contains(QStringLiteral("88.8")));
    } else {
        // openpyxl reads the first sheet: A1 holds the title, A4 the income's item and E4 its
        // amount. With data_only=True a formula cell would give its stored result, not the
        // formula's text.
        const QJsonValue cells =
            RunPython(QStringLiteral(
                          "import json, sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]\n"
                          "print(json.dumps({'result': [ws['A1'].value, ws['A4'].value, "
                          "ws['E4'].value]}))"),
                      {path});
        QCOMPARE(cells.toArray().toVariantList(), (QVariantList{QStringLiteral("2023 年度收支报表"),
                                                                QStringLiteral("工资"), 6400.5}));
    }
}

void TestYearReportWindow::previewShowsAndExportsTheReport() {
    YearReportUser user;
    const QString path = dir_.filePath(QStringLiteral("预览.pdf"));
    // Starts at 0, so the later comparison with 1 also proves that the preview hook ran.
    int pages = 0;
    // The hook is static and must be set before the preview button is pressed. It exports from
    // within the preview, then closes it so that control can return to the dialog.
    TQuickRep::OnPreviewShown = [&](TQRPreview& preview) {
        pages = preview.PageView()->PageCount();
        user.dialogs.AnswerNextSave(path, kPdfFilter);
        QTest::mouseClick(preview.findChild<QToolButton*>(QStringLiteral("ExportPdfButton")),
                          Qt::LeftButton);
        preview.reject();
    };
    user.WithDialog([&](TYearReportDialog& dialog) {
        TypeYear(*dialog.YearSpinBox, QStringLiteral("2023"));
        Press(dialog.PreviewButton);
    });
    // The hook holds references to this function's locals. It is cleared before the first
    // QCOMPARE, because a failing one returns at once and would leave the hook pointing at dead
    // variables.
    TQuickRep::OnPreviewShown = nullptr;
    QCOMPARE(pages, 1);
    // The preview's export must report in the same words as the dialog's own.
    QCOMPARE(user.dialogs.Texts(),
             QStringList{QStringLiteral("已导出年度报表到 ") + QDir::toNativeSeparators(path)});
    QVERIFY(PdfPages(path).value(0).contains(QStringLiteral("2023 年度收支报表")));
}

void TestYearReportWindow::printWithoutAPrinterSaysSo() {
    // With a default printer present the click could put a real page on paper, and the expected
    // message would not appear.
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    YearReportUser user;
    user.WithDialog([](TYearReportDialog& dialog) { Press(dialog.PrintButton); });
    QCOMPARE(user.dialogs.Texts(),
             QStringList{QStringLiteral("没有找到打印机。可以用“导出 PDF”保存为 PDF 文件。")});
}

// QTEST_MAIN supplies the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestYearReportWindow)
#include "test_year_report_window.moc"
