// The year report as it leaves the program, read back by readers we did not
// write: the PDF by pdftotext and pdfinfo (A4 turned sideways, the title, the
// header on every page, the figures), the workbook by openpyxl (numbers, SUM
// formulas with their results) and recalculated by LibreOffice into the
// ledger's own sums; and purso-cli report writing both.
#include "common/roundfloat.h"
#include "exchange/year_report_export.h"
#include "report/year_report_form.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "store/year_report.h"
#include "tests/fixtures/cli_process.h"
#include "tests/fixtures/export_driver.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The expected captions and command-line arguments spell out 2024, so changing this value alone
// breaks them.
constexpr int kYear = 2024;

// The sheet three ways: as written (the formulas), the results stored with
// them, and the results LibreOffice works out from a copy that holds none.
const QString kWorkbookThreeWays = QStringLiteral(R"(
import json, os, pathlib, subprocess, sys, openpyxl
path, work = sys.argv[1], sys.argv[2]
def grid(ws): return [[c.value for c in row] for row in ws.iter_rows()]
written = openpyxl.load_workbook(path)
stored = openpyxl.load_workbook(path, data_only=True)
bare = os.path.join(work, "bare.xlsx")
written.save(bare)
out = os.path.join(work, "out")
subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + pathlib.Path(work, "profile").as_uri(),
                "--convert-to", "xlsx", "--outdir", out, bare], check=True, capture_output=True, timeout=300)
recalculated = openpyxl.load_workbook(os.path.join(out, "bare.xlsx"), data_only=True)
ws = written.worksheets[0]
print(json.dumps({"result": {"sheet": ws.title, "formulas": grid(ws), "stored": grid(stored.worksheets[0]),
                             "types": [[type(c.value).__name__ for c in row] for row in stored.worksheets[0].iter_rows()],
                             "recalculated": grid(recalculated.worksheets[0])}}))
)");

// Needs an open ledger. The prefix of the entry number follows the type, SR for income and ZC for
// anything else, and the number is drawn for the entry's own day.
void Store(const QDate& day, const QString& type, double amount, const QString& item) {
    const TDateTime date = DateToDateTime(day);
    SaveSZ(Entry(NewDH(type == kIncome ? QStringLiteral("SR") : QStringLiteral("ZC"), date), date,
                 type, amount, item));
}

// A year of a few items, three decimals now and then, and entries on either side.
void StoreYear() {
    SetYE(5000);
    // The last day before the year and, at the end, the first day after it: neither may enter the
    // year's sums, though both count towards balances.
    Store(QDate(kYear - 1, 12, 31), kIncome, 70, QStringLiteral("工资"));
    for (int month = 1; month <= 12; ++month) {
        // The quarter steps give every month its own wage, 8000.25 to 8003, so a shifted column
        // would show. The year adds up to 96000 + 0.25 × 78 = 96019.5.
        Store(QDate(kYear, month, 1), kIncome, 8000 + month * 0.25, QStringLiteral("工资"));
        Store(QDate(kYear, month, 3), kExpense, 1200.5, QStringLiteral("房租"));
        // The bonus falls in March, June, September and December, which leaves eight months of
        // that row without a figure. Four times 333.333 is 1333.332, shown as 1333.33.
        if (month % 3 == 0)
            Store(QDate(kYear, month, 28), kIncome, 333.333, QStringLiteral("奖金"));
        // Two meals on one day must be added before rounding: January has 16.44 + 74.831 = 91.271.
        Store(QDate(kYear, month, 28), kExpense, 15.44 + month, QStringLiteral("餐饮"));
        Store(QDate(kYear, month, 28), kExpense, 74.831, QStringLiteral("餐饮"));
    }
    Store(QDate(kYear + 1, 1, 1), kExpense, 99.99, QStringLiteral("餐饮"));
}

// Returns standard output alone, after at most two minutes. A program that does not start gives an
// empty string, so callers have to check the text they get.
QString Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A month without entries may be an empty cell in the workbook, while the ledger's sum for it is
// 0; this lets the two be compared.
double Number(const QJsonValue& cell) {
    return cell.isNull() ? 0 : cell.toDouble();
}

} // namespace

// The ledger's own sums, taken by SQL in Sum and Net, are the yardstick for the files. The tests
// share nothing but the output directory, where each writes under names of its own.
class TestYearReportOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pdfShowsTheYearOnA4Landscape();
    void manyItemsRunOnWithTheHeaderOnEveryPage();
    void yearWithoutEntriesShowsItsBalance();
    void workbookRecalculatesToTheLedgersSums();
    void commandLineWritesBoth_data();
    void commandLineWritesBoth();

private:
    // Adds the unrounded amounts and rounds once at the end. A sum over no rows is null in SQL and
    // becomes 0. The condition is pasted after "where", so it must not be empty.
    double Sum(LedgerFixture& ledger, const QString& condition) {
        return RoundFloat(
            2, ledger.Scalar(QStringLiteral("select sum(JE) from Base_SZ where ") + condition)
                   .toDouble());
    }
    // Income less expense, unrounded.
    double Net(LedgerFixture& ledger, const QString& condition) {
        // Left unrounded so that callers can subtract it from the balance and round once; with
        // three-decimal amounts, rounding twice could shift a cent.
        return ledger
            .Scalar(QStringLiteral("select sum(case when SZType='收入' then JE else -JE end) "
                                   "from Base_SZ where ") +
                    condition)
            .toDouble();
    }
    QTemporaryDir dir_;
};

void TestYearReportOutput::initTestCase() {
    // A skip in initTestCase skips the whole suite, the workbook tests included.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils missing");
}

void TestYearReportOutput::pdfShowsTheYearOnA4Landscape() {
    LedgerFixture ledger;
    StoreYear();
    const purso::YearFigures figures = purso::ReadYearFigures(kYear);
    TYearReportForm form(nullptr, figures);
    const QString path = dir_.filePath(QStringLiteral("年度.pdf"));
    ExportYearReportPdf(*form.QuickRep1, path);

    const QString info = Run(QStringLiteral("pdfinfo"), {path});
    const auto size =
        QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")).match(info);
    // On failure this prints what pdfinfo said; an empty text means that it gave no output.
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // A4 on its side is 297 × 210 mm, or 841.89 × 595.28 points; a difference below one point is
    // allowed for rounding.
    QVERIFY(qAbs(size.captured(1).toDouble() - 841.89) < 1 &&
            qAbs(size.captured(2).toDouble() - 595.28) < 1);
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 1);
    const QString& page = pages[0];
    QVERIFY(page.contains(QStringLiteral("2024 年度收支报表")));
    const QStringList lines = page.split(u'\n');
    // Runs of spaces from the page layout are reduced to one, so a row can be compared as plain
    // text. The space after the caption keeps 收入 from matching 收入合计. A missing row gives an empty
    // string, which the comparison then shows.
    const auto line = [&](const QString& caption) {
        for (const QString& text : lines)
            if (text.simplified().startsWith(caption + u' ')) return text.simplified();
        return QString();
    };
    QCOMPARE(line(QStringLiteral("项目")),
             QStringLiteral("项目 1月 2月 3月 4月 5月 6月 7月 8月 9月 10月 11月 12月 合计 占比"));
    QCOMPARE(line(QStringLiteral("工资")),
             QStringLiteral("工资 8000.25 8000.5 8000.75 8001 8001.25 8001.5 8001.75 8002 8002.25 "
                            "8002.5 8002.75 8003 96019.5 98.6%"));
    // Empty months leave nothing in the extracted text, so the four quarterly figures stand next
    // to each other, followed by the year and its share: 1333.33 of 97352.83 is 1.4%.
    QCOMPARE(line(QStringLiteral("奖金")),
             QStringLiteral("奖金 333.33 333.33 333.33 333.33 1333.33 1.4%"));
    // Split at spaces, field 0 is the caption, 1 to 12 are the months, 13 is the year and 14 the
    // share.
    QCOMPARE(line(QStringLiteral("收入合计")).section(u' ', 13), QStringLiteral("97352.83 100.0%"));
    QCOMPARE(line(QStringLiteral("收支结余")).section(u' ', 13), CentText(figures.YearNet));
    // Field 12 is December. The present balance already reflects the expense of 99.99 on the next
    // 1 January, so adding it back gives the balance at the end of the year.
    QCOMPARE(line(QStringLiteral("月末余额")).section(u' ', 12, 12), CentText(GetYE() + 99.99));
    QVERIFY(page.contains(QStringLiteral("年初余额：%1 元").arg(CentText(figures.OpeningBalance))));
    QVERIFY(page.contains(QStringLiteral("年末余额：%1 元").arg(CentText(GetYE() + 99.99))));
    // The largest item first.
    QVERIFY(page.indexOf(QStringLiteral("房租")) < page.indexOf(QStringLiteral("餐饮")));
}

void TestYearReportOutput::manyItemsRunOnWithTheHeaderOnEveryPage() {
    LedgerFixture ledger;
    // The remainders keep the month within 1 to 12 and the day within 1 to 28, which exists in
    // every month. Two-digit names stop a search for item 5 from being satisfied by item 50.
    for (int i = 1; i <= 60; ++i)
        Store(QDate(kYear, 1 + i % 12, 1 + i % 28), kExpense, 100 + i,
              QStringLiteral("项目%1").arg(i, 2, 10, QLatin1Char('0')));
    TYearReportForm form(nullptr, purso::ReadYearFigures(kYear));
    const QString path = dir_.filePath(QStringLiteral("六十.pdf"));
    ExportYearReportPdf(*form.QuickRep1, path);
    const QStringList pages = PdfPages(path);
    // The form's own page count and the pages in the finished PDF must agree.
    QCOMPARE(pages.size(), form.QuickRep1->PageCount());
    // Without a second page, the check for repeated headers would prove nothing.
    QVERIFY(pages.size() >= 2);
    for (const QString& page : pages)
        QVERIFY(page.contains(QStringLiteral("12月")) && page.contains(QStringLiteral("占比")));
    for (int i = 1; i <= 60; ++i)
        QVERIFY(
            pages.join(u'\n').contains(QStringLiteral("项目%1").arg(i, 2, 10, QLatin1Char('0'))));
    QVERIFY(pages.back().contains(QStringLiteral("月末余额")));
    // Item 60 has the largest amount, 160, so sorting by size puts it on the first page although
    // it was stored last.
    QVERIFY(pages.front().contains(QStringLiteral("项目60 ")));
}

// No item of either type: the totals are 0, no share is printed, and every
// month ends at the balance less the later entries; the workbook's SUM over
// no items is 0 too.
void TestYearReportOutput::yearWithoutEntriesShowsItsBalance() {
    LedgerFixture ledger;
    StoreYear();
    // Everything StoreYear writes lies after 2019, so this year has balances but no items.
    const purso::YearFigures figures = purso::ReadYearFigures(2019);
    TYearReportForm form(nullptr, figures);
    const QString pdf = dir_.filePath(QStringLiteral("2019.pdf"));
    ExportYearReportPdf(*form.QuickRep1, pdf);
    const QString page = PdfPages(pdf).value(0).simplified();
    // Twelve months and the year's total. The text compared below goes straight on to the next
    // caption, so a share or a stray item in between would fail it.
    const QString zeros = QStringLiteral(" 0").repeated(13);
    QVERIFY2(page.contains(QStringLiteral("收入 收入合计") + zeros +
                           QStringLiteral(" 支出 支出合计") + zeros + QStringLiteral(" 收支结余") +
                           zeros),
             qPrintable(page));
    // All entries are later than 2019, so undoing every one of them gives the opening balance; 1=1
    // stands for no restriction.
    const QString opening = CentText(GetYE() - Net(ledger, QStringLiteral("1=1")));
    // Nothing happens during the year, so the same balance has to stand under each of the twelve
    // months.
    QVERIFY(page.contains(QStringLiteral("月末余额") + QString(u' ' + opening).repeated(12)));
    QVERIFY(page.contains(QStringLiteral("年初余额：%1 元").arg(opening)));
    QVERIFY(!page.contains(u'%'));

    const QString xlsx = dir_.filePath(QStringLiteral("2019.xlsx"));
    ExportYearReportXlsx(figures, xlsx);
    // Loaded without data_only, openpyxl returns formulas as text, so the check sees what is
    // written in the cell and not its result. Rows 3 to 6 are the two headings and the two totals,
    // the second column is January.
    const QJsonArray rows =
        RunPython(QStringLiteral("import json, sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print(json.dumps({'result': [[c.value for c in r] for r in "
                                 "ws.iter_rows(min_row=3, max_row=6, max_col=2)]}))"),
                  {xlsx})
            .toArray();
    // With no items there is no range to add up, so the total is the formula =0 and not a SUM.
    QCOMPARE(rows, (QJsonArray{QJsonArray{QStringLiteral("收入"), QJsonValue()},
                               QJsonArray{QStringLiteral("收入合计"), QStringLiteral("=0")},
                               QJsonArray{QStringLiteral("支出"), QJsonValue()},
                               QJsonArray{QStringLiteral("支出合计"), QStringLiteral("=0")}}));
}

// Every figure is a number, every total a formula; LibreOffice, working the
// formulas out from a copy that holds no results, comes to the ledger's sums.
void TestYearReportOutput::workbookRecalculatesToTheLedgersSums() {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice (soffice) is missing");
    LedgerFixture ledger;
    StoreYear();
    const QString path = dir_.filePath(QStringLiteral("年度.xlsx"));
    ExportYearReportXlsx(purso::ReadYearFigures(kYear), path);
    // Holds the copy without results, LibreOffice's output and a profile of its own, which keeps
    // the run apart from a LibreOffice already open on the desktop.
    QTemporaryDir work;
    // The script saves a copy through openpyxl, which writes formulas without results, so the
    // figures in "recalculated" have to come from LibreOffice.
    const QJsonObject book = RunPython(kWorkbookThreeWays, {path, work.path()}).toObject();
    QVERIFY(!book.isEmpty());
    QCOMPARE(book[QStringLiteral("sheet")].toString(), QStringLiteral("年度报表"));
    const QJsonArray formulas = book[QStringLiteral("formulas")].toArray();
    const QJsonArray stored = book[QStringLiteral("stored")].toArray();
    const QJsonArray types = book[QStringLiteral("types")].toArray();
    const QJsonArray recalculated = book[QStringLiteral("recalculated")].toArray();
    QCOMPARE(formulas[0].toArray()[0].toString(), QStringLiteral("2024 年度收支报表"));
    // The caption must match the first cell exactly. A missing row gives -1, typed as qsizetype
    // because both returns of the lambda need the same type.
    const auto rowOf = [&](const QString& caption) {
        for (qsizetype r = 0; r < formulas.size(); ++r)
            if (formulas[r].toArray()[0].toString() == caption) return r;
        return qsizetype(-1);
    };
    const QString inYear = QStringLiteral("InDate>='2024-01-01' and InDate<='2024-12-31'");
    // The last day is one month on and one day back, which gives 29 February for 2024. ISO dates
    // sort as text in the order of the calendar, so plain comparisons select the month.
    const auto month = [](int m) {
        const QDate first(kYear, m, 1);
        return QStringLiteral("InDate>='%1' and InDate<='%2'")
            .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate));
    };
    // The items' months are numbers, their totals SUM formulas; both, stored and recalculated, the
    // ledger's.
    struct Row {
        QString Caption, Condition;
    };
    const QList<Row> rows{
        {QStringLiteral("工资"), QStringLiteral("SZType='收入' and SZItem='工资'")},
        {QStringLiteral("奖金"), QStringLiteral("SZType='收入' and SZItem='奖金'")},
        {QStringLiteral("房租"), QStringLiteral("SZType='支出' and SZItem='房租'")},
        {QStringLiteral("餐饮"), QStringLiteral("SZType='支出' and SZItem='餐饮'")},
        {QStringLiteral("收入合计"), QStringLiteral("SZType='收入'")},
        {QStringLiteral("支出合计"), QStringLiteral("SZType='支出'")}};
    for (const Row& row : rows) {
        const qsizetype r = rowOf(row.Caption);
        // Row 0 is the title and -1 means not found, so both are refused before r is used as an
        // index.
        QVERIFY2(r > 0, qPrintable(row.Caption));
        const bool total = row.Caption.endsWith(QStringLiteral("合计"));
        for (int m = 1; m <= 12; ++m) {
            const double sum = Sum(ledger, month(m) + QStringLiteral(" and ") + row.Condition);
            QCOMPARE(RoundFloat(2, Number(recalculated[r].toArray()[m])), sum);
            QCOMPARE(RoundFloat(2, Number(stored[r].toArray()[m])), sum);
            const QString type = types[r].toArray()[m].toString();
            // A month that sums to 0 may be an empty cell with no number type, so the type is
            // checked for months with a sum.
            if (sum != 0)
                QVERIFY2(type == QStringLiteral("float") || type == QStringLiteral("int"),
                         qPrintable(type));
            if (total)
                QVERIFY(formulas[r].toArray()[m].toString().startsWith(QStringLiteral("=SUM(")));
        }
        const double year = Sum(ledger, inYear + QStringLiteral(" and ") + row.Condition);
        // Column 13 holds the year and is a SUM in item rows as well, whereas the months are SUM
        // formulas in the total rows.
        QVERIFY(formulas[r].toArray()[13].toString().startsWith(QStringLiteral("=SUM(")));
        QCOMPARE(RoundFloat(2, recalculated[r].toArray()[13].toDouble()), year);
        QCOMPARE(RoundFloat(2, stored[r].toArray()[13].toDouble()), year);
        // The rows down to the income total are income, those below it expense. The share is taken
        // of that type's sum: wages are 96019.5 / 97352.83 = 0.9863, and each total comes to 1.
        const double ofType =
            Sum(ledger, inYear + QStringLiteral(" and SZType='") +
                            (r <= rowOf(QStringLiteral("收入合计")) ? QStringLiteral("收入")
                                                                    : QStringLiteral("支出")) +
                            u'\'');
        QCOMPARE(RoundFloat(4, recalculated[r].toArray()[14].toDouble()),
                 RoundFloat(4, year / ofType));
    }
    // The net and the balance at each month's end: the balance less what came later.
    const qsizetype net = rowOf(QStringLiteral("收支结余"));
    const qsizetype ends = rowOf(QStringLiteral("月末余额"));
    // The balances stand two rows below the net, with one row in between; a change to the sheet's
    // layout has to be followed here.
    QVERIFY(net > 0 && ends == net + 2);
    for (int m = 1; m <= 12; ++m) {
        const QDate last = QDate(kYear, m, 1).addMonths(1).addDays(-1);
        const QString after = QStringLiteral("InDate>'%1'").arg(last.toString(Qt::ISODate));
        // For December this is the one expense of the next January, -99.99, so subtracting it
        // raises the balance by 99.99.
        const double later = Net(ledger, after);
        QCOMPARE(RoundFloat(2, recalculated[ends].toArray()[m].toDouble()),
                 RoundFloat(2, GetYE() - later));
        QCOMPARE(RoundFloat(2, stored[ends].toArray()[m].toDouble()),
                 RoundFloat(2, GetYE() - later));
        QCOMPARE(RoundFloat(2, recalculated[net].toArray()[m].toDouble()),
                 RoundFloat(2, Net(ledger, month(m))));
    }
}

void TestYearReportOutput::commandLineWritesBoth_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("pdf") << QStringLiteral("2024.pdf");
    QTest::newRow("workbook") << QStringLiteral("2024.xlsx");
}

void TestYearReportOutput::commandLineWritesBoth() {
    QFETCH(QString, file);
    LedgerFixture ledger;
    StoreYear();
    const QString path = dir_.filePath(file);
    // The command runs as a separate process and finds the ledger through --dir, so the entries
    // must be stored before it starts.
    const CliRun run =
        RunCli({QStringLiteral("--dir"), ledger.ProgramDir(), QStringLiteral("report"),
                QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("-o"), path});
    // Compared before the exit code, so a failing run shows its message first.
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("已导出年度报表到 %1\n").arg(path));
    // The ending of the file name picks the format, and each format is opened by its own reader to
    // see that the content fits the name.
    if (file.endsWith(QStringLiteral(".pdf"))) {
        QVERIFY(PdfPages(path).value(0).contains(QStringLiteral("2024 年度收支报表")));
    } else {
        const QJsonValue title =
            RunPython(QStringLiteral("import json, sys, openpyxl\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                     "print(json.dumps({'result': ws['A1'].value}))"),
                      {path});
        QCOMPARE(title.toString(), QStringLiteral("2024 年度收支报表"));
    }
    // An ending that is neither format, a year not written in digits, and a missing output path.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("-o"), dir_.filePath(QStringLiteral("x.csv"))},
          QStringList{QStringLiteral("--year"), QStringLiteral("二〇二四"), QStringLiteral("-o"),
                      path},
          QStringList{QStringLiteral("--year"), QStringLiteral("2024")}}) {
        const CliRun refused = RunCli(
            QStringList{QStringLiteral("--dir"), ledger.ProgramDir(), QStringLiteral("report")} +
            wrong);
        // A wrong command line ends with code 2 and a message that starts with the program's name.
        QCOMPARE(refused.ExitCode, 2);
        QVERIFY2(refused.Err.startsWith(QStringLiteral("purso-cli: ")), qPrintable(refused.Err));
    }
}

QTEST_MAIN(TestYearReportOutput)
#include "test_year_report_output.moc"
