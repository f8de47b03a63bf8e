// The report engine's output: printing, with and without a printer, and PDF
// export, also of a long run.
#include "tests/fixtures/small_report.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Sends small reports through the engine's output calls and judges the result from outside. The
// PDF tests read the written file back as bytes and count its page objects, and the long run also
// compares the number of rows visited with the number given. The other two cover output that
// cannot take place: no printer, and a path that cannot be opened. Each test builds its own
// report, so their order is free.
class TestReportOutput : public QObject {
    Q_OBJECT

private slots:
    void printWithoutAPrinterDoesNothing();
    void printToAPrinterAndExportPdfWriteEveryPage();
    void exportOfManyPagesStreamsThemAll();
    void exportToAnUnwritablePathFails();
};

void TestReportOutput::printWithoutAPrinterDoesNothing() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this system has a printer");
    SmallReport report(numberedRows(3), 100, 10);
    report.rep.Print();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestReportOutput::printToAPrinterAndExportPdfWriteEveryPage() {
    QTemporaryDir dir;
    SmallReport report(numberedRows(12), 100, 10);
    QPrinter printer(QPrinter::HighResolution);
    // PDF output lets PrintTo run on a system that has no printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    report.rep.PrintTo(printer);
    report.rep.ExportPdf(dir.filePath(QStringLiteral("exported.pdf")));
    for (const QString& name : {QStringLiteral("printed.pdf"), QStringLiteral("exported.pdf")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // The word boundary keeps the page tree's /Pages node out of the count.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
        // Page 1 takes 5 rows, page 2 takes 6, and page 3 the last row with the summary.
        QCOMPARE(QString::fromLatin1(pdf).count(page), 3);
    }
}

void TestReportOutput::exportOfManyPagesStreamsThemAll() {
    QTemporaryDir dir;
    const int rows = 5 + 1499 * 6; // 1,500 pages
    SmallReport report(numberedRows(rows), 100, 10);
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    report.rep.ExportPdf(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
    // The rows fill 1,500 pages down to the footer, so the summary opens one more.
    QCOMPARE(pdf.count(page), 1501);
    // Every row was visited, the last one included.
    QCOMPARE(report.data.Visited.size(), rows);
}

void TestReportOutput::exportToAnUnwritablePathFails() {
    SmallReport report(numberedRows(1), 100, 10);
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             report.rep.ExportPdf(QStringLiteral("/nonexistent-dir/x.pdf")));
}

QTEST_MAIN(TestReportOutput)
#include "test_report_output.moc"
