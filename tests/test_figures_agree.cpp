// One figure for one set of rows, whoever shows or writes it: the query
// page's totals, the workbook's cells and totals (read by openpyxl, and the
// column added up again by LibreOffice), the chart window's titles and
// periods, and purso-cli's listing, for amounts with up to three decimals.
#include "common/core/numbers.h"
#include "common/roundfloat.h"
#include "store/chart_buckets.h"
#include "store/listing.h"
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/export_driver.h"
#include "ui/chart_window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

namespace {

// The workbook as openpyxl reads it (each number also as Python's shortest
// text, which shows any binary noise), then the amount column added up by
// type in LibreOffice: openpyxl writes two SUMIF cells into a copy, soffice
// recalculates it into a CSV, and the sums come back with fifteen decimals.
const QString kWorkbookSums = QStringLiteral(R"(
import csv, json, os, pathlib, subprocess, sys, openpyxl
path, work = sys.argv[1], sys.argv[2]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
last = 2
while ws.cell(last + 1, 1).value is not None: last += 1
def text(v): return repr(v)[:-2] if repr(v).endswith(".0") else repr(v)
amounts = [[text(ws.cell(r, 5).value), ws.cell(r, 5).number_format] for r in range(3, last + 1)]
totals = [[ws.cell(r, 4).value, text(ws.cell(r, 5).value), ws.cell(r, 5).number_format]
          for r in range(last + 2, last + 5)]
column = lambda c: "%s3:%s%d" % (c, c, last)
ws["H1"] = '=SUMIF(%s,"收入",%s)' % (column("C"), column("E"))
ws["H2"] = '=SUMIF(%s,"<>收入",%s)' % (column("C"), column("E"))
for cell in ("H1", "H2"): ws[cell].number_format = "0.00000000000000000000"
summed = os.path.join(work, "summed.xlsx")
wb.save(summed)
subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + pathlib.Path(work, "profile").as_uri(),
                "--convert-to", 'csv:Text - txt - csv (StarCalc):44,34,76,1', "--outdir", work,
                summed], check=True, capture_output=True, timeout=300)
with open(os.path.join(work, "summed.csv"), newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
print(json.dumps({"result": {"amounts": amounts, "totals": totals,
                             "sums": [rows[0][7], rows[1][7]]}}))
)");

QString Number(const QLabel* label) {
    return label->text().chopped(2); // " 元"
}

// A spreadsheet's figure rounded as the page rounds its totals.
QString PageRounded(const QString& spreadsheetFigure) {
    bool ok = false;
    const double value = spreadsheetFigure.toDouble(&ok);
    return ok ? FloatToStr(RoundFloat(2, value))
              : QStringLiteral("not a number: ") + spreadsheetFigure;
}

QStringList Texts(const QJsonValue& row) {
    QStringList texts;
    for (const auto& field : row.toArray())
        texts << field.toString();
    return texts;
}

} // namespace

class TestFiguresAgree : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyFigureIsThePages_data();
    void everyFigureIsThePages();
};

void TestFiguresAgree::initTestCase() {
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) QSKIP("/usr/bin/python3 is missing");
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice (soffice) is missing");
}

void TestFiguresAgree::everyFigureIsThePages_data() {
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<QStringList>("expenses");
    QTest::newRow("whole") << QStringList{QStringLiteral("100"), QStringLiteral("2000")}
                           << QStringList{QStringLiteral("50")};
    QTest::newRow("one decimal") << QStringList{QStringLiteral("0.1"), QStringLiteral("0.2")}
                                 << QStringList{QStringLiteral("0.3"), QStringLiteral("12.5")};
    // The balance of these two is 9342.940000000001 when taken as it comes.
    QTest::newRow("two decimals") << QStringList{QStringLiteral("9513.34")}
                                  << QStringList{QStringLiteral("170.4")};
    QTest::newRow("three decimals")
        << QStringList{QStringLiteral("0.333"), QStringLiteral("0.333"), QStringLiteral("12.345")}
        << QStringList{QStringLiteral("1.005"), QStringLiteral("0.005")};
    QTest::newRow("half cents") << QStringList{QStringLiteral("0.335"), QStringLiteral("0.01")}
                                << QStringList{QStringLiteral("2.675"), QStringLiteral("1.115"),
                                               QStringLiteral("0.5")};
    // Added up one after another, these land below the half cent: 130.70.
    QTest::newRow("a running sum misses the half cent")
        << QStringList{QStringLiteral("15.44"), QStringLiteral("74.831"), QStringLiteral("40.434")}
        << QStringList{QStringLiteral("40.434"), QStringLiteral("74.831"), QStringLiteral("15.44")};
}

void TestFiguresAgree::everyFigureIsThePages() {
    QFETCH(QStringList, incomes);
    QFETCH(QStringList, expenses);
    ExportDriver driver;
    int n = 0;
    QStringList amounts; // in the listing's order: by date, then number
    for (const auto& [list, type, prefix] :
         {std::tuple{incomes, QStringLiteral("收入"), QStringLiteral("SR")},
          std::tuple{expenses, QStringLiteral("支出"), QStringLiteral("ZC")}})
        for (const QString& amount : list) {
            ++n;
            driver.Store({{prefix + QStringLiteral("0803%1001").arg(n, 2, 10, QLatin1Char('0')),
                           QStringLiteral("2008-03-%1").arg(n, 2, 10, QLatin1Char('0')),
                           type,
                           QStringLiteral("项目%1").arg(n % 2),
                           amount,
                           {}}});
            amounts << amount;
        }
    driver.OpenQueryPage();
    const QString income = Number(driver.form->SRLabel);
    const QString expense = Number(driver.form->ZCLabel);
    const QString balance = FloatToStr(RoundFloat(2, income.toDouble() - expense.toDouble()));

    // The workbook: every amount as listed, the totals the page's, and the
    // column added up by a spreadsheet, rounded as the page rounds, the same.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收支明细.xlsx"));
    driver.Export(path, ExportDriver::kXlsx);
    const QJsonObject book = RunPython(kWorkbookSums, {path, dir.path()}).toObject();
    QVERIFY(!book.isEmpty());
    const QJsonArray cells = book[QStringLiteral("amounts")].toArray();
    QCOMPARE(cells.size(), amounts.size());
    for (qsizetype i = 0; i < amounts.size(); ++i)
        QCOMPARE(Texts(cells[i]), (QStringList{amounts[i], QStringLiteral("0.00#")}));
    const QJsonArray totals = book[QStringLiteral("totals")].toArray();
    QCOMPARE(Texts(totals[0]),
             (QStringList{QStringLiteral("合计收入"), income, QStringLiteral("0.00#")}));
    QCOMPARE(Texts(totals[1]),
             (QStringList{QStringLiteral("合计支出"), expense, QStringLiteral("0.00#")}));
    QCOMPARE(Texts(totals[2]),
             (QStringList{QStringLiteral("结余"), balance, QStringLiteral("0.00#")}));
    const QStringList sums = Texts(book[QStringLiteral("sums")]);
    QCOMPARE(PageRounded(sums[0]), income);
    QCOMPARE(PageRounded(sums[1]), expense);

    // The chart window: the titles carry the page's totals, the month's bars
    // and its balance the same figures.
    driver.Click(driver.form->ChartButton);
    auto* charts = driver.form->findChild<TChartForm*>();
    QVERIFY(charts);
    const QString title = charts->PeriodChartView->chart()->title();
    QVERIFY2(title.contains(QStringLiteral("合计收入：") + income + QStringLiteral(" 元")) &&
                 title.contains(QStringLiteral("合计支出：") + expense + QStringLiteral(" 元")),
             qPrintable(title));
    const std::optional<ChartFigures> figures = ReadChartFigures(*driver.form->CXListing());
    QVERIFY(figures);
    const std::vector<PeriodTotals> months = TotalsByPeriod(*figures, ChartGrain::Month);
    QCOMPARE(months.size(), std::size_t(1));
    QCOMPARE(FloatToStr(months[0].Income), income);
    QCOMPARE(FloatToStr(months[0].Expense), expense);
    QCOMPARE(FloatToStr(months[0].Net()), balance);

    // purso-cli on the same ledger, for people and for programs.
    const QStringList range{QStringLiteral("--dir"),      driver.ledger.ProgramDir(),
                            QStringLiteral("list"),       QStringLiteral("--from"),
                            QStringLiteral("2008-03-01"), QStringLiteral("--to"),
                            QStringLiteral("2008-03-15")};
    const CliRun table = RunCli(range);
    QCOMPARE(table.ExitCode, 0);
    QVERIFY2(table.Out.endsWith(
                 QStringLiteral("合计收入：%1 元\n合计支出：%2 元\n").arg(income, expense)),
             qPrintable(table.Out));
    const CliRun json =
        RunCli(range + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(json.ExitCode, 0);
    const QJsonObject listed = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    QCOMPARE(FloatToStr(listed[QStringLiteral("income")].toDouble()), income);
    QCOMPARE(FloatToStr(listed[QStringLiteral("expense")].toDouble()), expense);
    QVERIFY2(!json.Out.contains(QStringLiteral("0000000")), qPrintable(json.Out));
}

QTEST_MAIN(TestFiguresAgree)
#include "test_figures_agree.moc"
