// "导出" on the query page and "导出PDF" in the preview, driven as a person
// would, and every file read back by a reader we did not write: openpyxl for
// the workbook, Python's csv module for both CSV encodings, pdftotext and
// pdffonts for the statement.
#include "common/core/numbers.h"
#include "exchange/xlsx_cell_text.h"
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

namespace {

// Takes the workbook's path and prints one JSON object whose "result" the tests index directly.
// Each cell of columns A to F becomes its value, a type word, its number format and whether it is
// bold. Dates are turned into ISO text, so the type word is what tells a date cell from a text.
// Python counts a bool as an int, hence the exclusion.
const QString kWorkbookReader = QStringLiteral(R"(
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
)");

// Streams a large workbook: its row count, the last entry and the totals.
const QString kLargeWorkbookReader = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = list(wb["收支明细"].iter_rows(values_only=True))
print(json.dumps({"result": {"count": len(rows), "last": [str(v) for v in rows[-5]],
                  "totals": [[str(v) for v in r[3:5]] for r in rows[-3:]]}}))
)");

// Takes the path and the encoding. newline="" leaves the line ends to the csv module, so a break
// inside a quoted field survives. The raw bytes are counted apart from that: "lf" includes the LF
// of each CR LF, so equal counts mean that no LF stands alone.
const QString kCsvReader = QStringLiteral(R"(
import csv, json, sys
raw = open(sys.argv[1], "rb").read()
with open(sys.argv[1], newline="", encoding=sys.argv[2]) as f:
    rows = list(csv.reader(f))
print(json.dumps({"result": {"start": raw[:3].hex(), "rows": rows,
                  "crlf": raw.count(b"\r\n"), "lf": raw.count(b"\n")}}))
)");

// Entries with the texts a spreadsheet or a CSV reader trips over.
const QList<StoredEntry> kAwkwardEntries{
    {QStringLiteral("SR080301001"), QStringLiteral("2008-03-01"), QStringLiteral("收入"),
     QStringLiteral("工资"), QStringLiteral("100"), QStringLiteral("三月工资")},
    {QStringLiteral("SR080302001"), QStringLiteral("2008-03-02"), QStringLiteral("收入"),
     QStringLiteral("=1+1"), QStringLiteral("50.5"), QStringLiteral("甲,乙 \"丙\"\r\n丁")},
    {QStringLiteral("ZC080303001"), QStringLiteral("2008-03-03"), QStringLiteral("支出"),
     QStringLiteral("+餐饮"), QStringLiteral("30"), QStringLiteral("-负")},
    {QStringLiteral("ZC080315001"), QStringLiteral("2008-03-15"), QStringLiteral("支出"),
     QStringLiteral("@购物"), QStringLiteral("0.125"), QStringLiteral("\t制表")},
};

// Cuts the blank and the currency sign, two characters, off a label: "150.5 元" gives 150.5.
double Total(const QLabel* label) {
    return StrToFloat(label->text().chopped(2)); // " 元"
}

// A JSON number comes out as an empty text here, because toString() does not convert. It suits
// rows whose fields the reader has already turned into strings.
QStringList Strings(const QJsonValue& row) {
    QStringList texts;
    for (const auto& field : row.toArray())
        texts << field.toString();
    return texts;
}

// Gives a text as the CSV is expected to hold it: one that starts with a character a spreadsheet
// may take for a formula gets an apostrophe in front, so "=1+1" becomes "'=1+1" and "工资" stays as
// it is. The test for empty comes first, because front() needs a character.
QString Guarded(const QString& text) {
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()) ? u'\'' + text
                                                                                : text;
}

} // namespace

// Each slot builds its own ExportDriver, stores entries, opens the query page and exports to a
// file, then compares the notice shown with what an outside reader finds in that file. The drivers
// are separate, but the folder for the files is shared.
class TestExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    // csvReadsBack changes the program's default locale. Putting it back here keeps a decimal
    // comma out of the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void buttonSitsInTheToolRowAfterPreview();
    void saveDialogProposesTheRangeAndTheFourTypes();
    void workbookHoldsDatesNumbersAndTexts();
    void workbookTotalsMatchThePage_data();
    void workbookTotalsMatchThePage();
    void largeWorkbookOpens();
    void cellTextAsTheWorkbookTakesIt_data();
    void cellTextAsTheWorkbookTakesIt();
    void workbookTakesTextsNoCellHolds();
    void csvReadsBack_data();
    void csvReadsBack();
    void pdfIsThePreviewsStatement();
    void previewExportsItsPages();

private:
    // One folder serves the whole run and is not emptied between slots. Two tests list its
    // contents: one expects it empty, the next expects a single workbook. QtTest runs the slots in
    // the order of their declaration, so a slot that writes files must not be declared ahead of
    // those two.
    QTemporaryDir dir_;
};

void TestExport::init() {
    QVERIFY(dir_.isValid());
    // The skip stands in init(), so without this interpreter the whole set is skipped, including
    // the tests that run no script.
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) QSKIP("/usr/bin/python3 is missing");
}

void TestExport::buttonSitsInTheToolRowAfterPreview() {
    ExportDriver driver;
    driver.OpenQueryPage();
    QPushButton* button = driver.form->ExportButton;
    QCOMPARE(button->text(), QStringLiteral("导出"));
    QCOMPARE(button->parentWidget(), driver.form->Panel5);
    QCOMPARE(button->geometry(), QRect(552, 4, 45, 25));
    QCOMPARE(button->font(), driver.form->BrowseButton->font());
    QCOMPARE(button->height(), driver.form->BrowseButton->height());
    // PURSO_QUERY_PAGE_PNG keeps a picture of the window for a look at it.
    const QString png = qEnvironmentVariable("PURSO_QUERY_PAGE_PNG");
    if (!png.isEmpty()) driver.form->grab().save(png);
    // Keyboard focus moves only within an active window, so this has to hold before the Tab below
    // means anything.
    QVERIFY(driver.Active());
    // Starting from the preview button, one Tab must arrive at the export button. This checks the
    // tab order, which the geometry above says nothing about.
    driver.form->BrowseButton->setFocus();
    QTest::keyClick(driver.form.get(), Qt::Key_Tab);
    QCOMPARE(driver.FocusName(), QStringLiteral("ExportButton"));
}

void TestExport::saveDialogProposesTheRangeAndTheFourTypes() {
    ExportDriver driver;
    driver.Store(kAwkwardEntries);
    driver.OpenQueryPage();
    driver.Click(driver.form->ExportButton); // the dialog is cancelled
    QCOMPARE(driver.dialogs.saveRequests.size(), 1);
    const SaveFileRequest& request = driver.dialogs.saveRequests.front();
    QCOMPARE(request.Caption, QStringLiteral("导出"));
    // The name carries the range of the query page without punctuation, 1 to 15 March 2008, and
    // has no suffix; the suffixes travel in a list of their own.
    QCOMPARE(request.FileName, QStringLiteral("收支明细_20080301-20080315"));
    QCOMPARE(request.Filters, QStringList({ExportDriver::kXlsx, ExportDriver::kCsvUtf8,
                                           ExportDriver::kCsvGb18030, ExportDriver::kPdf}));
    // This list runs parallel to the filters, one suffix for each at the same index. "csv" stands
    // there twice because the two encodings are separate types with the same suffix.
    QCOMPARE(request.Suffixes, QStringList({QStringLiteral("xlsx"), QStringLiteral("csv"),
                                            QStringLiteral("csv"), QStringLiteral("pdf")}));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A machine may have no documents folder, as a bare account often does not. The home folder is
    // then the one to expect.
    QCOMPARE(request.Folder, QDir(documents).exists() ? documents : QDir::homePath());
    // Cancelling is not reported: neither a notice nor an error follows, and nothing is written.
    QVERIFY(driver.dialogs.shown.isEmpty());
    QVERIFY(FilesIn(dir_.path()).isEmpty());
}

void TestExport::workbookHoldsDatesNumbersAndTexts() {
    ExportDriver driver;
    driver.Store(kAwkwardEntries);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(QStringLiteral("收支明细.xlsx"));
    driver.Export(path, ExportDriver::kXlsx);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{QStringLiteral("已导出 4 条记录到 ") + QDir::toNativeSeparators(path)});
    // The workbook must be the sole file in the folder, so nothing the export may have written
    // along the way is left beside it.
    QCOMPARE(FilesIn(dir_.path()), QStringList{QStringLiteral("收支明细.xlsx")});

    const QJsonObject book = RunPython(kWorkbookReader, {path}).toObject();
    // Stops here if the reader returned nothing; otherwise each comparison below would fail with
    // an empty value and hide the cause.
    QVERIFY(!book.isEmpty());
    QCOMPARE(Strings(book[QStringLiteral("sheets")]), QStringList{QStringLiteral("收支明细")});
    // Freezing at A2 keeps the row above it, the headers, in view while the entries scroll.
    QCOMPARE(book[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    QCOMPARE(book[QStringLiteral("title")].toString(), QStringLiteral("收支明细"));
    QCOMPARE(book[QStringLiteral("subject")].toString(), QStringLiteral("2008-03-01至2008-03-15"));
    for (const auto& width : book[QStringLiteral("widths")].toArray())
        QVERIFY(width.toDouble() >= 10);

    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // One header row, four entries, one empty row and three totals: nine rows. The indexes used
    // further down, 5 for the empty row and 6 to 8 for the totals, follow from this.
    QCOMPARE(rows.size(), 1 + 4 + 1 + 3);
    const QStringList headers{QStringLiteral("收支单号"), QStringLiteral("日期"),
                              QStringLiteral("收支类型"), QStringLiteral("收支项目"),
                              QStringLiteral("收支金额"), QStringLiteral("备注")};
    for (int col = 0; col < 6; ++col) {
        const QJsonObject cell = rows[0][col].toObject();
        QCOMPARE(cell[QStringLiteral("v")].toString(), headers[col]);
        QVERIFY(cell[QStringLiteral("b")].toBool());
    }
    for (int i = 0; i < kAwkwardEntries.size(); ++i) {
        const StoredEntry& entry = kAwkwardEntries[i];
        const QJsonArray row = rows[i + 1].toArray();
        // Compares type and value together. The value alone would not do: a date and a text both
        // reach the test as JSON strings, and a date stored as plain text would pass.
        const auto is = [&](int col, const QString& type, const QJsonValue& value) {
            const QJsonObject cell = row[col].toObject();
            return cell[QStringLiteral("t")].toString() == type &&
                   cell[QStringLiteral("v")] == value;
        };
        // Texts go in as they are: a string cell is never a formula.
        QVERIFY(is(0, QStringLiteral("text"), entry.DH));
        QVERIFY(is(1, QStringLiteral("date"), entry.Date));
        QCOMPARE(row[1][QStringLiteral("f")].toString(), QStringLiteral("yyyy-mm-dd"));
        QVERIFY(is(2, QStringLiteral("text"), entry.Type));
        QVERIFY(is(3, QStringLiteral("text"), entry.Item));
        QVERIFY(is(4, QStringLiteral("number"), entry.Amount.toDouble()));
        // The format limits what is displayed, not what is held: the last entry's cell keeps 0.125
        // although it shows two decimals.
        QCOMPARE(row[4][QStringLiteral("f")].toString(), QStringLiteral("0.00"));
        // A cell's line break is a LF.
        QVERIFY(is(5, QStringLiteral("text"),
                   QString(entry.Remark).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    }
    for (const auto& cell : rows[5].toArray())
        QCOMPARE(cell[QStringLiteral("t")].toString(), QStringLiteral("empty"));
    // Income is 100 + 50.5 = 150.5. Expense is 30 + 0.125 = 30.125, rounded to 30.13. The balance
    // is taken from the rounded totals, 150.5 - 30.13 = 120.37.
    const QList<QPair<QString, double>> totals{{QStringLiteral("合计收入"), 150.5},
                                               {QStringLiteral("合计支出"), 30.13},
                                               {QStringLiteral("结余"), 120.37}};
    for (int i = 0; i < 3; ++i) {
        const QJsonArray row = rows[6 + i].toArray();
        QCOMPARE(row[3][QStringLiteral("v")].toString(), totals[i].first);
        QCOMPARE(row[4][QStringLiteral("v")].toDouble(), totals[i].second);
        QCOMPARE(row[4][QStringLiteral("f")].toString(), QStringLiteral("0.00"));
    }
}

void TestExport::workbookTotalsMatchThePage_data() {
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<QStringList>("expenses");
    // Added up first, 0.333 twice makes 0.666, or 0.67 at the cent; rounded one by one it would be
    // 0.66. A sheet and a page that round at different moments would differ here.
    QTest::newRow("thirds round to the cent")
        << QStringList{QStringLiteral("0.333"), QStringLiteral("0.333")}
        << QStringList{QStringLiteral("0.005")};
    // Spending of 229.999 against 150.5 makes the balance negative, so its sign is checked too.
    QTest::newRow("more spent than earned")
        << QStringList{QStringLiteral("100"), QStringLiteral("50.5")}
        << QStringList{QStringLiteral("30"), QStringLiteral("199.999")};
    // The double nearest to 1.005 lies slightly below it, so the way of rounding decides between
    // 1.00 and 1.01, and the sheet has to decide as the page does. The expense list is empty, so
    // that total covers no entry at all.
    QTest::newRow("a stored 1.005 is just below")
        << QStringList{QStringLiteral("1.005")} << QStringList{};
}

// The sheet's totals are the page's, to the cent, and the balance is their difference.
void TestExport::workbookTotalsMatchThePage() {
    QFETCH(QStringList, incomes);
    QFETCH(QStringList, expenses);
    ExportDriver driver;
    int n = 0;
    // The counter runs on across both types, so the numbers stay distinct: two incomes and one
    // expense become SR080315001, SR080315002 and ZC080315003. Afterwards n is the number of
    // entries, which the row indexes below rely on.
    for (const auto& [amounts, type, prefix] :
         {std::tuple{incomes, QStringLiteral("收入"), QStringLiteral("SR")},
          std::tuple{expenses, QStringLiteral("支出"), QStringLiteral("ZC")}})
        for (const QString& amount : amounts)
            driver.Store({{prefix + QStringLiteral("080315%1").arg(++n, 3, 10, QLatin1Char('0')),
                           QStringLiteral("2008-03-15"),
                           type,
                           QStringLiteral("项目"),
                           amount,
                           {}}});
    driver.OpenQueryPage();
    const QString path = dir_.filePath(QStringLiteral("totals.xlsx"));
    driver.Export(path, ExportDriver::kXlsx);
    const QJsonArray rows = RunPython(kWorkbookReader, {path})[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 1 + n + 1 + 3);
    const double income = Total(driver.form->SRLabel), expense = Total(driver.form->ZCLabel);
    // Row 0 is the header, rows 1 to n are the entries and row n + 1 is empty, so the totals begin
    // at n + 2. With three entries the income total is in row 5.
    QCOMPARE(rows[n + 2][4][QStringLiteral("v")].toDouble(), income);
    QCOMPARE(rows[n + 3][4][QStringLiteral("v")].toDouble(), expense);
    // The difference of two doubles can be off in its last bits, so the balance is compared as
    // text with two decimals. The other two totals are compared directly with the page.
    QCOMPARE(QString::number(rows[n + 4][4][QStringLiteral("v")].toDouble(), 'f', 2),
             QString::number(income - expense, 'f', 2));
}

void TestExport::largeWorkbookOpens() {
    ExportDriver driver;
    driver.StoreMany(100'000);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(QStringLiteral("large.xlsx"));
    driver.Export(path, ExportDriver::kXlsx);
    QCOMPARE(driver.dialogs.Texts(), QStringList{QStringLiteral("已导出 100000 条记录到 ") +
                                                 QDir::toNativeSeparators(path)});
    const QJsonObject book = RunPython(kLargeWorkbookReader, {path}).toObject();
    // The header, the entries, the empty row and the three totals make 100005 rows, so none was
    // lost or written twice on the way.
    QCOMPARE(book[QStringLiteral("count")].toInt(), 1 + 100'000 + 1 + 3);
    // The script takes the fifth row from the end: after the last entry come just the empty row
    // and the three totals.
    const QStringList last = Strings(book[QStringLiteral("last")]);
    QCOMPARE(
        last.mid(0, 5),
        QStringList({QStringLiteral("SR0100000"), QStringLiteral("2008-03-15 00:00:00"),
                     QStringLiteral("收入"), QStringLiteral("工资"), QStringLiteral("100000.25")}));
    // 1.25 + 2.25 + ... + 100000.25
    const QJsonArray totals = book[QStringLiteral("totals")].toArray();
    // The whole parts add up to 100000 * 100001 / 2 = 5000050000 and the quarters to 25000,
    // together 5000075000. With no expenses the balance is the same number, and the expense total
    // is a written 0 and not an empty cell.
    QCOMPARE(Strings(totals[0]),
             QStringList({QStringLiteral("合计收入"), QStringLiteral("5000075000")}));
    QCOMPARE(Strings(totals[1]), QStringList({QStringLiteral("合计支出"), QStringLiteral("0")}));
    QCOMPARE(Strings(totals[2]),
             QStringList({QStringLiteral("结余"), QStringLiteral("5000075000")}));
}

void TestExport::cellTextAsTheWorkbookTakesIt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<int>("cut");
    // The UTF-8 bytes of U+FFFD, the replacement character that stands in the expected cells for
    // whatever could not be kept.
    const QByteArray fffd = "\xEF\xBF\xBD";
    QTest::newRow("plain, with a character past the BMP")
        << QByteArray("午饭 \xF0\x9F\x8D\x9C") << QByteArray("午饭 \xF0\x9F\x8D\x9C") << 0 << 0;
    // The literal is split before the "b" because a hex escape takes in each hex digit that
    // follows, and "b" is one. Joined, the last escape and the letter would be read as a single
    // number. The same holds for the split literals below.
    QTest::newRow("U+FFFE and U+FFFF") << QByteArray("a\xEF\xBF\xBE\xEF\xBF\xBF"
                                                     "b")
                                       << "a" + fffd + fffd + "b" << 2 << 0;
    // Three bytes that would decode to a surrogate are replaced as one character and counted once.
    QTest::newRow("a surrogate as UTF-8") << QByteArray("a\xED\xA0\x80"
                                                        "b")
                                          << "a" + fffd + "b" << 1 << 0;
    // Here each stray byte is replaced by itself: two for C0 80, one for FF and two for the
    // character broken off at the end, five in all.
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("a\xC0\x80"
                      "b\xFF"
                      "c\xE4\xB8")
        << "a" + fffd + fffd + "b" + fffd + "c" + fffd + fffd << 5 << 0;
    // CR LF and a lone CR both become LF. That is not a loss of text, so neither counter moves.
    QTest::newRow("line ends") << QByteArray("a\r\nb\rc\n") << QByteArray("a\nb\nc\n") << 0 << 0;
    // 32767 is the limit for a cell, and a text of exactly that length passes whole. With one
    // character more, 32766 are kept and the ellipsis takes the last place, so the result is again
    // 32767 long.
    QTest::newRow("the longest a cell holds")
        << QByteArray(32767, 'x') << QByteArray(32767, 'x') << 0 << 0;
    QTest::newRow("one more") << QByteArray(32768, 'x') << QByteArray(32766, 'x') + "…" << 0 << 1;
    // The pair of UTF-16 units would stand across the end: it goes whole.
    QTest::newRow("a character past the BMP at the end")
        << QByteArray(32766, 'x') + "\xF0\x9F\x8D\x9C" << QByteArray(32766, 'x') + "…" << 0 << 1;
    // Counted as given, this text is 32768 long and would be cut. Its line end shrinks to one LF
    // first, which brings it to exactly 32767, so the length has to be measured after that
    // conversion.
    QTest::newRow("a CR LF at the end counts once") << QByteArray(32766, 'x') + "\r\n"
                                                    << QByteArray(32766, 'x') + "\n"
                                                    << 0 << 0;
}

void TestExport::cellTextAsTheWorkbookTakesIt() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, cell);
    QFETCH(int, replaced);
    QFETCH(int, cut);
    // The string starts out filled to show that the function replaces what it finds instead of
    // adding to it.
    std::string written = "what was there before";
    XlsxTextChanges changes;
    // The length is passed along with the pointer, so the text is taken by its size and not up to
    // a terminating zero.
    AssignXlsxCellText(written, std::string_view(text.constData(), std::size_t(text.size())),
                       changes);
    QCOMPARE(QByteArray::fromStdString(written), cell);
    QCOMPARE(changes.Replaced, replaced);
    QCOMPARE(changes.Cut, cut);
}

// A remark with U+FFFF, an item with U+FFFE and a remark of 40,000
// characters: the workbook still opens, every row and the totals in it, and
// the notice says what had to change; the CSV keeps every text as it is.
void TestExport::workbookTakesTextsNoCellHolds() {
    // Each of these characters is one UTF-16 unit but three bytes in UTF-8. A limit counted in
    // bytes would cut the remark at about a third of the length expected below.
    const QString longRemark(40'000, u'长');
    const QList<StoredEntry> entries{
        {QStringLiteral("SR080301001"), QStringLiteral("2008-03-01"), QStringLiteral("收入"),
         QStringLiteral("工资"), QStringLiteral("100"), QStringLiteral("前\uFFFF后")},
        {QStringLiteral("SR080302001"), QStringLiteral("2008-03-02"), QStringLiteral("收入"),
         QStringLiteral("项\uFFFE目"), QStringLiteral("50"), longRemark},
        {QStringLiteral("ZC080303001"), QStringLiteral("2008-03-03"), QStringLiteral("支出"),
         QStringLiteral("餐饮"), QStringLiteral("30"), QStringLiteral("控\u0001制")}};
    ExportDriver driver;
    driver.Store(entries);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(QStringLiteral("收支明细.xlsx"));
    driver.Export(path, ExportDriver::kXlsx);
    // One text was cut and two characters were replaced, U+FFFF in a remark and U+FFFE in an item.
    // The control character in the third entry is in neither count, because it is written as an
    // escape and not lost.
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{QStringLiteral("已导出 3 条记录到 ") + QDir::toNativeSeparators(path) +
                         QStringLiteral("\n1 处文字超过 32767 个字符，在工作簿中截断，以“…”结尾。"
                                        "\n2 个工作簿不能容纳的字符已换成“\uFFFD”。")});
    const QJsonArray rows = RunPython(kWorkbookReader, {path})[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 1 + 3 + 1 + 3);
    const auto text = [&](int row, int col) {
        return rows[row][col][QStringLiteral("v")].toString();
    };
    QCOMPARE(text(1, 5), QStringLiteral("前\uFFFD后"));
    QCOMPARE(text(2, 3), QStringLiteral("项\uFFFD目"));
    // The first 32766 characters and the ellipsis fill the cell to its limit of 32767.
    QCOMPARE(text(2, 5), longRemark.left(32766) + u'…');
    // A control character is written as the sheet's own escape, which
    // spreadsheets turn back into it; openpyxl shows the escape.
    QCOMPARE(text(3, 5), QStringLiteral("控_x0001_制"));
    // Rows 1 to 3 are the entries, row 4 is empty and row 5 has the income, so the expense is in
    // row 6 and the balance in row 7: 150 - 30 = 120.
    QCOMPARE(text(6, 3), QStringLiteral("合计支出"));
    QCOMPARE(rows[7][4][QStringLiteral("v")].toDouble(), 120.0);

    const QString csvPath = dir_.filePath(QStringLiteral("收支明细.csv"));
    // Forgets the workbook's notice, so the list compared below holds the CSV's alone. That one
    // has no extra lines, since the CSV changes none of these texts.
    driver.dialogs.shown.clear();
    driver.Export(csvPath, ExportDriver::kCsvUtf8);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{QStringLiteral("已导出 3 条记录到 ") + QDir::toNativeSeparators(csvPath)});
    const QJsonArray csv =
        RunPython(kCsvReader, {csvPath, QStringLiteral("utf-8-sig")})[QStringLiteral("rows")]
            .toArray();
    // A header and the three entries: the CSV has neither the empty row nor the totals of the
    // workbook.
    QCOMPARE(csv.size(), 1 + 3);
    for (int i = 0; i < entries.size(); ++i) {
        // The texts are compared without Guarded(), since none of them begins with a character
        // that gets an apostrophe.
        QCOMPARE(csv[i + 1][3].toString(), entries[i].Item);
        QCOMPARE(csv[i + 1][5].toString(), entries[i].Remark);
    }
}

void TestExport::csvReadsBack_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("locale"); // amounts keep "." under a decimal comma
    // The file must begin with the UTF-8 byte order mark, the three bytes efbbbf. The utf-8-sig
    // decoder removes it, so it does not end up in the first header. GB18030 has no such mark, and
    // its file starts directly with the header's text.
    QTest::newRow("UTF-8") << ExportDriver::kCsvUtf8 << QStringLiteral("utf-8-sig")
                           << QStringLiteral("efbbbf") << QStringLiteral("de_DE");
    QTest::newRow("GB18030") << ExportDriver::kCsvGb18030 << QStringLiteral("gb18030")
                             << QStringLiteral("cad5d6") // "收支" begins the header
                             << QStringLiteral("zh_CN");
}

void TestExport::csvReadsBack() {
    QFETCH(QString, filter);
    QFETCH(QString, encoding);
    QFETCH(QString, start);
    QFETCH(QString, locale);
    // Set before the driver is built, so the window, the page and the export all run under this
    // locale.
    QLocale::setDefault(QLocale(locale));
    ExportDriver driver;
    driver.Store(kAwkwardEntries);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(QStringLiteral("收支明细.csv"));
    driver.Export(path, filter);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{QStringLiteral("已导出 4 条记录到 ") + QDir::toNativeSeparators(path)});

    const QJsonObject csv = RunPython(kCsvReader, {path, encoding}).toObject();
    QVERIFY(!csv.isEmpty());
    QCOMPARE(csv[QStringLiteral("start")].toString(), start);
    const QJsonArray rows = csv[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 1 + kAwkwardEntries.size());
    QCOMPARE(Strings(rows[0]), QStringList({QStringLiteral("收支单号"), QStringLiteral("日期"),
                                            QStringLiteral("收支类型"), QStringLiteral("收支项目"),
                                            QStringLiteral("收支金额"), QStringLiteral("备注")}));
    for (int i = 0; i < kAwkwardEntries.size(); ++i) {
        const StoredEntry& e = kAwkwardEntries[i];
        // Amounts are compared as the texts that were stored, so 0.125 keeps its three decimals
        // here, unlike the rounded totals. Only the item and the remark go through Guarded(): "-负"
        // is expected as "'-负".
        QCOMPARE(Strings(rows[i + 1]),
                 QStringList({e.DH, e.Date, e.Type, Guarded(e.Item), e.Amount, Guarded(e.Remark)}));
    }
    // Every line ends in CR LF: the five records' and the one inside a remark.
    QCOMPARE(csv[QStringLiteral("crlf")].toInt(), 5 + 1);
    QCOMPARE(csv[QStringLiteral("lf")].toInt(), 5 + 1);
}

void TestExport::pdfIsThePreviewsStatement() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler-utils missing");
    ExportDriver driver;
    driver.StoreMany(60);
    driver.OpenQueryPage();
    int previewPages = 0;
    // The hook is called with the preview once it is shown. It notes the number of pages and
    // closes the preview with reject(), so the click on the preview button can return without a
    // person.
    TQuickRep::OnPreviewShown = [&](TQRPreview& preview) {
        previewPages = preview.PageView()->PageCount();
        preview.reject();
    };
    driver.Click(driver.form->BrowseButton);
    // The hook is a static member and would outlive this test, while its lambda refers to a local
    // variable. It has to be cleared before the test ends.
    TQuickRep::OnPreviewShown = nullptr;
    // Sixty entries are enough to spill onto a second page, which the checks of the page break
    // below need.
    QCOMPARE(previewPages, 2);

    const QString path = dir_.filePath(QStringLiteral("对账单.pdf"));
    driver.Export(path, ExportDriver::kPdf);
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{QStringLiteral("已导出 60 条记录到 ") + QDir::toNativeSeparators(path)});
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), previewPages);
    QVERIFY(pages[0].contains(QStringLiteral("2008-03-01至2008-03-15收支查询")));
    // The first entry is on the first page and the last one on the second, so the list runs on
    // across the break.
    QVERIFY(pages[0].contains(QStringLiteral("SR0000001")) &&
            pages[1].contains(QStringLiteral("SR0000060")));
    QVERIFY(pages[1].contains(QStringLiteral("合计收入:")));
    QVERIFY(pages[1].contains(driver.form->SRLabel->text()));
    QVERIFY(pages[1].contains(driver.form->ZCLabel->text()));
    // pdffonts prints one row for each font in the file, and each of them is checked below.
    const QStringList fonts = PdfFontRows(path);
    QVERIFY(!fonts.isEmpty());
    for (const QString& row : fonts) {
        // Counted from the end, because a font type such as "CID TrueType" contains a blank and
        // shifts the columns counted from the front. The last two fields are the object's number
        // and generation, before them come uni, sub and emb, so the fifth from the end says
        // whether the font is embedded.
        const QStringList columns = row.simplified().split(u' ');
        QVERIFY2(columns.size() >= 6 && columns[columns.size() - 5] == QStringLiteral("yes"),
                 qPrintable(row));
    }
}

void TestExport::previewExportsItsPages() {
    ExportDriver driver;
    driver.StoreMany(60);
    driver.OpenQueryPage();
    const QString path = dir_.filePath(QStringLiteral("预览.pdf"));
    int previewPages = 0;
    TQuickRep::OnPreviewShown = [&](TQRPreview& preview) {
        previewPages = preview.PageView()->PageCount();
        auto* button = preview.findChild<QToolButton*>(QStringLiteral("ExportPdfButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("导出PDF"));
        // PURSO_PREVIEW_PNG keeps a picture of the window for a look at it.
        const QString png = qEnvironmentVariable("PURSO_PREVIEW_PNG");
        if (!png.isEmpty()) preview.grab().save(png);
        // The answer has to be ready before the click, because the click itself opens the save
        // dialog and runs the export.
        driver.dialogs.AnswerNextSave(path, ExportDriver::kPdf);
        QTest::mouseClick(button, Qt::LeftButton);
        // The preview is closed only after the export has been started from it; until then its
        // button and pages are needed.
        preview.reject();
    };
    driver.Click(driver.form->BrowseButton);
    TQuickRep::OnPreviewShown = nullptr;
    QCOMPARE(driver.dialogs.saveRequests.size(), 1);
    // The preview offers PDF alone, while the query page's button offers four types.
    QCOMPARE(driver.dialogs.saveRequests.front().Filters, QStringList{ExportDriver::kPdf});
    QCOMPARE(driver.dialogs.Texts(),
             QStringList{QStringLiteral("已导出 60 条记录到 ") + QDir::toNativeSeparators(path)});
    // The exported file has as many pages as the preview showed, so the export took the statement
    // on screen page for page.
    QCOMPARE(PdfPages(path).size(), previewPages);
}

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestExport)
#include "test_export.moc"
