// "导出" on the query page and "导出PDF" in the preview, driven as a person
// would, and every file read back by a reader we did not write: openpyxl for
// the workbook, Python's csv module for both CSV encodings, pdftotext and
// pdffonts for the statement.
#include "common/core/numbers.h"
#include "platform/printing/quickrep.h"
#include "platform/printing/report_preview.h"
#include "platform/widgets/stringgrid.h"
#include "tests/fixtures/export_driver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kWorkbookReader = uR"(
import datetime, json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def cell(c):
    v = c.value
    if isinstance(v, datetime.datetime): t, v = "date", v.date().isoformat()
    elif isinstance(v, (int, float)) and not isinstance(v, bool): t = "number"
    elif isinstance(v, str): t = "text"
    else: t = "empty"
    return {"v": v, "t": t, "f": c.number_format, "b": bool(c.font.b)}
print(json.dumps({"result": {
    "sheets": wb.sheetnames, "freeze": ws.freeze_panes,
    "title": wb.properties.title, "subject": wb.properties.subject,
    "widths": [ws.column_dimensions[l].width for l in "ABCDEF"],
    "rows": [[cell(c) for c in row] for row in ws.iter_rows(min_col=1, max_col=6)]}}))
)"_s;

// Streams a large workbook: its row count, the last entry and the totals.
const QString kLargeWorkbookReader = uR"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = list(wb["收支明细"].iter_rows(values_only=True))
print(json.dumps({"result": {"count": len(rows), "last": [str(v) for v in rows[-5]],
                  "totals": [[str(v) for v in r[3:5]] for r in rows[-3:]]}}))
)"_s;

const QString kCsvReader = uR"(
import csv, json, sys
raw = open(sys.argv[1], "rb").read()
with open(sys.argv[1], newline="", encoding=sys.argv[2]) as f:
    rows = list(csv.reader(f))
print(json.dumps({"result": {"start": raw[:3].hex(), "rows": rows,
                  "crlf": raw.count(b"\r\n"), "lf": raw.count(b"\n")}}))
)"_s;

// Entries with the texts a spreadsheet or a CSV reader trips over.
const QList<StoredEntry> kAwkwardEntries{
    {u"SR080301001"_s, u"2008-03-01"_s, u"收入"_s, u"工资"_s, u"100"_s, u"三月工资"_s},
    {u"SR080302001"_s, u"2008-03-02"_s, u"收入"_s, u"=1+1"_s, u"50.5"_s, u"甲,乙 \"丙\"\r\n丁"_s},
    {u"ZC080303001"_s, u"2008-03-03"_s, u"支出"_s, u"+餐饮"_s, u"30"_s, u"-负"_s},
    {u"ZC080315001"_s, u"2008-03-15"_s, u"支出"_s, u"@购物"_s, u"0.125"_s, u"\t制表"_s},
};

double Total(const QLabel* label) {
    return StrToFloat(label->text().chopped(2)); // " 元"
}

QStringList Strings(const QJsonValue& row) {
    QStringList texts;
    for (const QJsonValue& field : row.toArray())
        texts << field.toString();
    return texts;
}

QString Guarded(const QString& text) {
    return !text.isEmpty() && u"=+-@\t\r"_s.contains(text.front()) ? u'\'' + text : text;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void buttonSitsInTheToolRowAfterPreview();
    void saveDialogProposesTheRangeAndTheFourTypes();
    void workbookHoldsDatesNumbersAndTexts();
    void workbookTotalsMatchThePage_data();
    void workbookTotalsMatchThePage();
    void largeWorkbookOpens();
    void csvReadsBack_data();
    void csvReadsBack();
    void pdfIsThePreviewsStatement();
    void previewExportsItsPages();

private:
    QTemporaryDir dir_;
};

void TestExport::init() {
    QVERIFY(dir_.isValid());
    if (!QFile::exists(u"/usr/bin/python3"_s)) QSKIP("/usr/bin/python3 is missing");
}

void TestExport::buttonSitsInTheToolRowAfterPreview() {
    ExportDriver driver;
    driver.OpenQueryPage();
    QPushButton* button = driver.form->ExportButton;
    QCOMPARE(button->text(), u"导出"_s);
    QCOMPARE(button->parentWidget(), driver.form->Panel5);
    QCOMPARE(button->geometry(), QRect(552, 4, 45, 25));
    QCOMPARE(button->font(), driver.form->BrowseButton->font());
    QCOMPARE(button->height(), driver.form->BrowseButton->height());
    // PURSO_QUERY_PAGE_PNG keeps a picture of the window for a look at it.
    const QString png = qEnvironmentVariable("PURSO_QUERY_PAGE_PNG");
    if (!png.isEmpty()) driver.form->grab().save(png);
    QVERIFY(driver.Active());
    driver.form->BrowseButton->setFocus();
    QTest::keyClick(driver.form.get(), Qt::Key_Tab);
    QCOMPARE(driver.FocusName(), u"ExportButton"_s);
}

void TestExport::saveDialogProposesTheRangeAndTheFourTypes() {
    ExportDriver driver;
    driver.Store(kAwkwardEntries);
    driver.OpenQueryPage();
    driver.Click(driver.form->ExportButton); // the dialog is cancelled
    QCOMPARE(driver.dialogs.saveRequests.size(), 1);
    const SaveFileRequest& request = driver.dialogs.saveRequests.front();
    QCOMPARE(request.Caption, u"导出"_s);
    QCOMPARE(request.FileName, u"收支明细_20080301-20080315"_s);
    QCOMPARE(request.Filters, QStringList({ExportDriver::kXlsx, ExportDriver::kCsvUtf8,
                                           ExportDriver::kCsvGb18030, ExportDriver::kPdf}));
    QCOMPARE(request.Suffixes, QStringList({u"xlsx"_s, u"csv"_s, u"csv"_s, u"pdf"_s}));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(request.Folder, QDir(documents).exists() ? documents : QDir::homePath());
    QVERIFY(driver.dialogs.shown.isEmpty());
    QVERIFY(FilesIn(dir_.path()).isEmpty());
}

void TestExport::workbookHoldsDatesNumbersAndTexts() {
    ExportDriver driver;
    driver.Store(kAwkwardEntries);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(u"收支明细.xlsx"_s);
    driver.Export(path, ExportDriver::kXlsx);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{u"已导出 4 条记录到 "_s + QDir::toNativeSeparators(path)});
    QCOMPARE(FilesIn(dir_.path()), QStringList{u"收支明细.xlsx"_s});

    const QJsonObject book = RunPython(kWorkbookReader, {path}).toObject();
    QVERIFY(!book.isEmpty());
    QCOMPARE(Strings(book[u"sheets"_s]), QStringList{u"收支明细"_s});
    QCOMPARE(book[u"freeze"_s].toString(), u"A2"_s);
    QCOMPARE(book[u"title"_s].toString(), u"收支明细"_s);
    QCOMPARE(book[u"subject"_s].toString(), u"2008-03-01至2008-03-15"_s);
    for (const QJsonValue& width : book[u"widths"_s].toArray())
        QVERIFY(width.toDouble() >= 10);

    const QJsonArray rows = book[u"rows"_s].toArray();
    QCOMPARE(rows.size(), 1 + 4 + 1 + 3);
    const QStringList headers{u"收支单号"_s, u"日期"_s,     u"收支类型"_s,
                              u"收支项目"_s, u"收支金额"_s, u"备注"_s};
    for (int col = 0; col < 6; ++col) {
        const QJsonObject cell = rows[0][col].toObject();
        QCOMPARE(cell[u"v"_s].toString(), headers[col]);
        QVERIFY(cell[u"b"_s].toBool());
    }
    for (int i = 0; i < kAwkwardEntries.size(); ++i) {
        const StoredEntry& entry = kAwkwardEntries[i];
        const QJsonArray row = rows[i + 1].toArray();
        const auto is = [&](int col, const QString& type, const QJsonValue& value) {
            const QJsonObject cell = row[col].toObject();
            return cell[u"t"_s].toString() == type && cell[u"v"_s] == value;
        };
        // Texts go in as they are: a string cell is never a formula.
        QVERIFY(is(0, u"text"_s, entry.DH));
        QVERIFY(is(1, u"date"_s, entry.Date));
        QCOMPARE(row[1][u"f"_s].toString(), u"yyyy-mm-dd"_s);
        QVERIFY(is(2, u"text"_s, entry.Type));
        QVERIFY(is(3, u"text"_s, entry.Item));
        QVERIFY(is(4, u"number"_s, entry.Amount.toDouble()));
        QCOMPARE(row[4][u"f"_s].toString(), u"0.00"_s);
        // A cell's line break is a LF.
        QVERIFY(is(5, u"text"_s, QString(entry.Remark).replace(u"\r\n"_s, u"\n"_s)));
    }
    for (const QJsonValue& cell : rows[5].toArray())
        QCOMPARE(cell[u"t"_s].toString(), u"empty"_s);
    const QList<QPair<QString, double>> totals{
        {u"合计收入"_s, 150.5}, {u"合计支出"_s, 30.13}, {u"结余"_s, 120.37}};
    for (int i = 0; i < 3; ++i) {
        const QJsonArray row = rows[6 + i].toArray();
        QCOMPARE(row[3][u"v"_s].toString(), totals[i].first);
        QCOMPARE(row[4][u"v"_s].toDouble(), totals[i].second);
        QCOMPARE(row[4][u"f"_s].toString(), u"0.00"_s);
    }
}

void TestExport::workbookTotalsMatchThePage_data() {
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<QStringList>("expenses");
    QTest::newRow("thirds round to the cent")
        << QStringList{u"0.333"_s, u"0.333"_s} << QStringList{u"0.005"_s};
    QTest::newRow("more spent than earned")
        << QStringList{u"100"_s, u"50.5"_s} << QStringList{u"30"_s, u"199.999"_s};
    QTest::newRow("a stored 1.005 is just below") << QStringList{u"1.005"_s} << QStringList{};
}

// The sheet's totals are the page's, to the cent, and the balance is their difference.
void TestExport::workbookTotalsMatchThePage() {
    QFETCH(QStringList, incomes);
    QFETCH(QStringList, expenses);
    ExportDriver driver;
    int n = 0;
    for (const auto& [amounts, type, prefix] :
         {std::tuple{incomes, u"收入"_s, u"SR"_s}, std::tuple{expenses, u"支出"_s, u"ZC"_s}})
        for (const QString& amount : amounts)
            driver.Store({{prefix + u"080315%1"_s.arg(++n, 3, 10, QLatin1Char('0')),
                           u"2008-03-15"_s,
                           type,
                           u"项目"_s,
                           amount,
                           {}}});
    driver.OpenQueryPage();
    const QString path = dir_.filePath(u"totals.xlsx"_s);
    driver.Export(path, ExportDriver::kXlsx);
    const QJsonArray rows = RunPython(kWorkbookReader, {path})[u"rows"_s].toArray();
    QCOMPARE(rows.size(), 1 + n + 1 + 3);
    const double income = Total(driver.form->SRLabel), expense = Total(driver.form->ZCLabel);
    QCOMPARE(rows[n + 2][4][u"v"_s].toDouble(), income);
    QCOMPARE(rows[n + 3][4][u"v"_s].toDouble(), expense);
    QCOMPARE(QString::number(rows[n + 4][4][u"v"_s].toDouble(), 'f', 2),
             QString::number(income - expense, 'f', 2));
}

void TestExport::largeWorkbookOpens() {
    ExportDriver driver;
    driver.StoreMany(100'000);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(u"large.xlsx"_s);
    driver.Export(path, ExportDriver::kXlsx);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{u"已导出 100000 条记录到 "_s + QDir::toNativeSeparators(path)});
    const QJsonObject book = RunPython(kLargeWorkbookReader, {path}).toObject();
    QCOMPARE(book[u"count"_s].toInt(), 1 + 100'000 + 1 + 3);
    const QStringList last = Strings(book[u"last"_s]);
    QCOMPARE(last.mid(0, 5), QStringList({u"SR0100000"_s, u"2008-03-15 00:00:00"_s, u"收入"_s,
                                          u"工资"_s, u"100000.25"_s}));
    // 1.25 + 2.25 + ... + 100000.25
    const QJsonArray totals = book[u"totals"_s].toArray();
    QCOMPARE(Strings(totals[0]), QStringList({u"合计收入"_s, u"5000075000"_s}));
    QCOMPARE(Strings(totals[1]), QStringList({u"合计支出"_s, u"0"_s}));
    QCOMPARE(Strings(totals[2]), QStringList({u"结余"_s, u"5000075000"_s}));
}

void TestExport::csvReadsBack_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("locale"); // amounts keep "." under a decimal comma
    QTest::newRow("UTF-8") << ExportDriver::kCsvUtf8 << u"utf-8-sig"_s << u"efbbbf"_s << u"de_DE"_s;
    QTest::newRow("GB18030") << ExportDriver::kCsvGb18030 << u"gb18030"_s
                             << u"cad5d6"_s // "收支" begins the header
                             << u"zh_CN"_s;
}

void TestExport::csvReadsBack() {
    QFETCH(QString, filter);
    QFETCH(QString, encoding);
    QFETCH(QString, start);
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    ExportDriver driver;
    driver.Store(kAwkwardEntries);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(u"收支明细.csv"_s);
    driver.Export(path, filter);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{u"已导出 4 条记录到 "_s + QDir::toNativeSeparators(path)});

    const QJsonObject csv = RunPython(kCsvReader, {path, encoding}).toObject();
    QVERIFY(!csv.isEmpty());
    QCOMPARE(csv[u"start"_s].toString(), start);
    const QJsonArray rows = csv[u"rows"_s].toArray();
    QCOMPARE(rows.size(), 1 + kAwkwardEntries.size());
    QCOMPARE(Strings(rows[0]), QStringList({u"收支单号"_s, u"日期"_s, u"收支类型"_s, u"收支项目"_s,
                                            u"收支金额"_s, u"备注"_s}));
    for (int i = 0; i < kAwkwardEntries.size(); ++i) {
        const StoredEntry& e = kAwkwardEntries[i];
        QCOMPARE(Strings(rows[i + 1]),
                 QStringList({e.DH, e.Date, e.Type, Guarded(e.Item), e.Amount, Guarded(e.Remark)}));
    }
    // Every line ends in CR LF: the five records' and the one inside a remark.
    QCOMPARE(csv[u"crlf"_s].toInt(), 5 + 1);
    QCOMPARE(csv[u"lf"_s].toInt(), 5 + 1);
}

void TestExport::pdfIsThePreviewsStatement() {
    if (QStandardPaths::findExecutable(u"pdffonts"_s).isEmpty()) QSKIP("poppler-utils missing");
    ExportDriver driver;
    driver.StoreMany(60);
    driver.OpenQueryPage();
    int previewPages = 0;
    TQuickRep::OnPreviewShown = [&](TQRPreview& preview) {
        previewPages = preview.PageView()->PageCount();
        preview.reject();
    };
    driver.Click(driver.form->BrowseButton);
    TQuickRep::OnPreviewShown = nullptr;
    QCOMPARE(previewPages, 2);

    const QString path = dir_.filePath(u"对账单.pdf"_s);
    driver.Export(path, ExportDriver::kPdf);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{u"已导出 60 条记录到 "_s + QDir::toNativeSeparators(path)});
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), previewPages);
    QVERIFY(pages[0].contains(u"2008-03-01至2008-03-15收支查询"_s));
    QVERIFY(pages[0].contains(u"SR0000001"_s) && pages[1].contains(u"SR0000060"_s));
    QVERIFY(pages[1].contains(u"合计收入:"_s));
    QVERIFY(pages[1].contains(driver.form->SRLabel->text()));
    QVERIFY(pages[1].contains(driver.form->ZCLabel->text()));
    const QStringList fonts = PdfFontRows(path);
    QVERIFY(!fonts.isEmpty());
    for (const QString& row : fonts) {
        const QStringList columns = row.simplified().split(u' ');
        QVERIFY2(columns.size() >= 6 && columns[columns.size() - 5] == u"yes"_s, qPrintable(row));
    }
}

void TestExport::previewExportsItsPages() {
    ExportDriver driver;
    driver.StoreMany(60);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(u"预览.pdf"_s);
    int previewPages = 0;
    TQuickRep::OnPreviewShown = [&](TQRPreview& preview) {
        previewPages = preview.PageView()->PageCount();
        auto* button = preview.findChild<QToolButton*>(u"ExportPdfButton"_s);
        QVERIFY(button);
        QCOMPARE(button->text(), u"导出PDF"_s);
        // PURSO_PREVIEW_PNG keeps a picture of the window for a look at it.
        const QString png = qEnvironmentVariable("PURSO_PREVIEW_PNG");
        if (!png.isEmpty()) preview.grab().save(png);
        driver.dialogs.AnswerNextSave(path, ExportDriver::kPdf);
        QTest::mouseClick(button, Qt::LeftButton);
        preview.reject();
    };
    driver.Click(driver.form->BrowseButton);
    TQuickRep::OnPreviewShown = nullptr;
    QCOMPARE(driver.dialogs.saveRequests.size(), 1);
    QCOMPARE(driver.dialogs.saveRequests.front().Filters, QStringList{ExportDriver::kPdf});
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{u"已导出 60 条记录到 "_s + QDir::toNativeSeparators(path)});
    QCOMPARE(PdfPages(path).size(), previewPages);
}

QTEST_MAIN(TestExport)
#include "test_export.moc"
