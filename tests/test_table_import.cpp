// Tables of banks and cards ("通用表格") read by the mapping a person set once:
// both amount forms and how a negative amount counts, dates in the chosen
// format, the cells that do not read named with their line, the mapping
// remembered under its header and found again by itself, and re-imports of
// the same or an overlapping table that add nothing twice.
#include "app/connect.h"
#include "common/core/errors.h"
#include "exchange/bill_import.h"
#include "exchange/remembered_tables.h"
#include "exchange/table_reader.h"
#include "store/dm.h"
#include "store/table_layouts.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/table_files.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// A bank's savings account: GB18030, free lines above, dates as yyyyMMdd,
// times in a column of their own, income and expense in two columns, a
// totals row at the end.
const QStringList kBankHeader{QStringLiteral("交易日期"), QStringLiteral("交易时间"),
                              QStringLiteral("收入金额"), QStringLiteral("支出金额"),
                              QStringLiteral("余额"),     QStringLiteral("对方户名"),
                              QStringLiteral("交易摘要")};

QList<QStringList> BankLines(const QList<QStringList>& rows) {
    QList<QStringList> lines{{QStringLiteral("招商银行交易明细")},
                             {QStringLiteral("账号：6225********1234")},
                             {QStringLiteral("起止日期：20261101-20261130"), QString()},
                             kBankHeader};
    lines.append(rows);
    return lines;
}

// Cells follow the order of kBankHeader. The balance is fixed at 0.00 because no mapping here
// points at column 4, so its value must not show up in an entry.
QStringList BankRow(const char* day, const char* time, const char* income, const char* expense,
                    const char* party, const char* summary) {
    return {QString::fromUtf8(day),     QString::fromUtf8(time), QString::fromUtf8(income),
            QString::fromUtf8(expense), QStringLiteral("0.00"),  QString::fromUtf8(party),
            QString::fromUtf8(summary)};
}

// Each row stands for one case: a plain expense, an income with a thousands separator, two
// identical purchases down to the second, a row whose amount is zero, and a short totals row with
// a word where the date belongs. Four of the six become entries.
const QList<QStringList> kBankRows{
    BankRow("20261101", "081500", "", "35.00", "早餐店", "消费"),
    BankRow("20261102", "120000", "5,000.00", "", "某某公司", "工资"),
    BankRow("20261103", "093000", "", "35.00", "早餐店", "消费"),
    BankRow("20261103", "093000", "", "35.00", "早餐店", "消费"),
    BankRow("20261104", "100000", "0.00", "", "", "利息"),
    {QStringLiteral("合计"), QString(), QStringLiteral("5,000.00"), QStringLiteral("105.00")}};

// Column numbers count from 0 along kBankHeader, so the two must change together. Setting
// IncomeColumn and ExpenseColumn and leaving AmountColumn alone picks the two-column form of
// amounts.
TableMapping BankMapping() {
    TableMapping mapping;
    mapping.Name = QStringLiteral("招行储蓄卡");
    mapping.Encoding = BillEncoding::Gb18030;
    mapping.DateColumn = 0;
    mapping.DateFormat = QStringLiteral("yyyyMMdd");
    mapping.TimeColumn = 1;
    mapping.IncomeColumn = 2;
    mapping.ExpenseColumn = 3;
    mapping.CounterpartyColumn = 5;
    mapping.RemarkColumn = 6;
    return mapping;
}

// The signature is taken from the header given here, not from a file, so a test can remember a
// layout before any table has been read.
MappedTable Mapped(const QStringList& header, const TableMapping& mapping) {
    return {mapping, HeaderSignature(header)};
}

// The name stays table.csv whatever the bytes are; the card test passes a workbook through here as
// well. The error text checked in layoutIsFoundByItsHeader quotes this name.
Bill Read(const QByteArray& bytes, const MappedTable& table) {
    return ReadTableBill(bytes, QStringLiteral("table.csv"), table.Mapping, table.Signature);
}

// Needs an open ledger, so callers create a LedgerFixture first. The bill is taken by value and
// moved into the plan, which leaves the caller's copy usable afterwards. The result is the summary
// text of RunImport.
QString Import(Bill bill) {
    const ImportPlan plan = PlanImport(std::move(bill));
    return RunImport(plan, DefaultMapping(plan));
}

// "type amount category" of every row.
QStringList Entries(const Bill& bill) {
    // The amount is printed without trailing zeros, so 5,000.00 in the table is compared as 5000
    // and 59.50 would be 59.5.
    QStringList entries;
    for (const BillEntry& entry : bill.Entries)
        entries.append(
            QStringLiteral("%1 %2 %3").arg(entry.Type).arg(entry.Amount).arg(entry.Category));
    return entries;
}

// Counts the whole table, so the numbers expected by the tests are totals for the ledger, not what
// the last import added.
qlonglong Stored(LedgerFixture& ledger) {
    return ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong();
}

// The same statement planned again: nothing new.
void NothingNewIn(const ImportPlan& plan, qsizetype rows) {
    // A failing QVERIFY leaves just this helper: the test is marked failed, but the caller carries
    // on after the call. Keep the call last in a test, or nothing after it may rely on the check.
    QVERIFY(plan.Rows.isEmpty());
    QVERIFY(plan.Skipped.contains(std::pair(QStringLiteral("已导入过"), rows)));
}

// A card's statement in a workbook: a serial date among text dates, amounts
// as numbers with a sign, a refund among them.
const QStringList kCardHeader{QStringLiteral("记账日期"), QStringLiteral("交易说明"),
                              QStringLiteral("商户"), QStringLiteral("金额(元)")};

// The file lives in the caller's temporary directory and goes with it, so the directory has to
// outlive the reading.
QString CardWorkbook(const QTemporaryDir& dir) {
    QString path = dir.filePath(QStringLiteral("card.xlsx"));
    // The header becomes a list of variants because it shares a table with rows that mix text and
    // numbers.
    QVariantList header;
    for (const QString& name : kCardHeader)
        header.append(name);
    // The header is the third row, below a title and an empty row. The date is a serial number in
    // the first data row and text in the others, once with a one-digit day and once with a leading
    // zero; the last amount is text with a separator while the others are numbers.
    WriteTableXlsx(path, {{QStringLiteral("信用卡电子账单")},
                          {},
                          header,
                          {SerialOf(QDateTime(QDate(2026, 11, 5), QTime(0, 0))),
                           QStringLiteral("网购"), QStringLiteral("某商城"), 199.0},
                          {QStringLiteral("2026/11/6"), QStringLiteral("退货"),
                           QStringLiteral("某商城"), -59.5},
                          {QStringLiteral("2026/11/07"), QStringLiteral("机票"),
                           QStringLiteral("航空公司"), QStringLiteral("1,200.00")}});
    return path;
}

// A file that cannot be opened gives an empty array and no error here, so the caller's checks on
// the bill have to notice it.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. The tests share no members; those that store something
// open a LedgerFixture of their own, so none depends on what another left behind.
class TestTableImport : public QObject {
    Q_OBJECT

private slots:
    void bankCsvWithIncomeAndExpenseColumns();
    void cardWorkbookWithSignedAmounts_data();
    void cardWorkbookWithSignedAmounts();
    void overlappingTableAddsOnlyWhatIsNew();
    void layoutIsFoundByItsHeader();
    void cellsThatDoNotReadNameTheirLine_data();
    void cellsThatDoNotReadNameTheirLine();
    void thirdSchemaLedgerGetsTheLayouts();
};

void TestTableImport::bankCsvWithIncomeAndExpenseColumns() {
    LedgerFixture ledger;
    // The bytes are written in the encoding that BankMapping states; the two have to agree for the
    // Chinese header to be recognised.
    const QByteArray bytes = TableCsv(BankLines(kBankRows), "GB18030");
    const MappedTable table = Mapped(kBankHeader, BankMapping());
    const Bill bill = Read(bytes, table);
    QCOMPARE(bill.Source, BillSource::Table);
    // The category of each entry is the name of the mapping, since this table has no category
    // column.
    QCOMPARE(
        Entries(bill),
        (QStringList{QStringLiteral("支出 35 招行储蓄卡"), QStringLiteral("收入 5000 招行储蓄卡"),
                     QStringLiteral("支出 35 招行储蓄卡"), QStringLiteral("支出 35 招行储蓄卡")}));
    const BillEntry& pay = bill.Entries[1];
    QCOMPARE(pay.Day, QDate(2026, 11, 2));
    QCOMPARE(pay.Line, 6);
    // The remark joins the counterparty and the summary with a slash, while both are also kept
    // apart in Counterparty and Goods.
    QCOMPARE(pay.Remark, QStringLiteral("某某公司 / 工资"));
    QCOMPARE(pay.Counterparty, QStringLiteral("某某公司"));
    QCOMPARE(pay.Goods, QStringLiteral("工资"));
    // Two equal purchases on one day are two entries.
    QVERIFY(bill.Entries[2].Key != bill.Entries[3].Key);
    // The interest row has 0.00 as income and an empty expense, which counts as no amount: it is
    // skipped under that reason and not reported as unreadable.
    QCOMPARE(bill.Skipped, (QList<std::pair<QString, qsizetype>>{{QStringLiteral("没有金额"), 1}}));
    // The totals row fails on its date before its amounts matter, and the message quotes the
    // column's name, the cell and the expected format.
    QCOMPARE(bill.Unreadable,
             QStringList{QStringLiteral("第 10 行：交易日期“合计”不是“yyyyMMdd”格式的日期")});

    // Three expenses of 35 make 105. Just the start of the summary is compared, so whatever
    // follows it may change without breaking this test.
    QVERIFY(Import(bill).startsWith(
        QStringLiteral("已导入 4 条记录（收入 1 条 5000 元，支出 3 条 105 元）")));
    // Has to come before the lookup below, which is given nothing but the bytes and a file name
    // and so depends on the stored layout.
    RememberTable(table);
    QCOMPARE(Stored(ledger), 4);
    // The next file with this header is read by itself, and adds nothing.
    const std::optional<KnownBill> again = ReadKnownOrRemembered(bytes, QStringLiteral("b.csv"));
    // The optional is tested first, because the second half of the condition reads through it.
    QVERIFY(again && again->Table);
    QCOMPARE(again->Table->Mapping.Name, QStringLiteral("招行储蓄卡"));
    // The four entries were stored by the import above, so all four are now counted as already
    // imported, the two equal purchases included.
    NothingNewIn(PlanImport(again->Read), 4);
}

void TestTableImport::cardWorkbookWithSignedAmounts_data() {
    QTest::addColumn<NegativeAmount>("negative");
    QTest::addColumn<QStringList>("entries");
    // A positive amount is an expense here. The refund of -59.5 turns into an income of 59.5 under
    // the category for refunds, not under the mapping's name.
    QTest::newRow("refunds") << NegativeAmount::Refund
                             << QStringList{QStringLiteral("支出 199 信用卡"),
                                            QStringLiteral("收入 59.5 退款"),
                                            QStringLiteral("支出 1200 信用卡")};
    // Here the signs are read the other way round: 199 becomes an income and -59.5 an expense.
    QTest::newRow("negative is expense")
        << NegativeAmount::Expense
        << QStringList{QStringLiteral("收入 199 信用卡"), QStringLiteral("支出 59.5 信用卡"),
                       QStringLiteral("收入 1200 信用卡")};
    // Types and amounts match the refunds case; the difference is the category, which stays the
    // mapping's name for the negative row too.
    QTest::newRow("negative is income")
        << NegativeAmount::Income
        << QStringList{QStringLiteral("支出 199 信用卡"), QStringLiteral("收入 59.5 信用卡"),
                       QStringLiteral("支出 1200 信用卡")};
}

void TestTableImport::cardWorkbookWithSignedAmounts() {
    QFETCH(NegativeAmount, negative);
    QFETCH(QStringList, entries);
    LedgerFixture ledger;
    QTemporaryDir dir;
    const QByteArray bytes = FileBytes(CardWorkbook(dir));
    TableMapping mapping;
    mapping.Name = QStringLiteral("信用卡");
    mapping.DateColumn = 0;
    // Single M and d accept one digit or two, so both 2026/11/6 and 2026/11/07 fit this format.
    mapping.DateFormat = QStringLiteral("yyyy/M/d");
    // One signed column is mapped and the income and expense columns are left unset; Negative then
    // decides what the sign means.
    mapping.AmountColumn = 3;
    mapping.Negative = negative;
    mapping.CounterpartyColumn = 2;
    mapping.RemarkColumn = 1;
    const MappedTable table = Mapped(kCardHeader, mapping);
    const Bill bill = Read(bytes, table);
    QCOMPARE(Entries(bill), entries);
    QVERIFY(bill.Unreadable.isEmpty());
    // This day comes from the serial number in the first data row, the next one from text.
    QCOMPARE(bill.Entries[0].Day, QDate(2026, 11, 5));
    QCOMPARE(bill.Entries[1].Day, QDate(2026, 11, 6));
    // The counterparty comes first in the remark although its column stands to the right of the
    // summary's: the order follows the mapping's roles, not the sheet.
    QCOMPARE(bill.Entries[2].Remark, QStringLiteral("航空公司 / 机票"));
    Import(bill);
    RememberTable(table);
    QCOMPARE(Stored(ledger), 3);
    const std::optional<KnownBill> again = ReadKnownOrRemembered(bytes, QStringLiteral("c.xlsx"));
    QVERIFY(again && again->Table);
    // Equal entries show that the chosen meaning of a negative amount was remembered with the
    // columns; with another meaning the types or categories would differ.
    QCOMPARE(Entries(again->Read), entries);
    NothingNewIn(PlanImport(again->Read), 3);
}

// The second statement repeats the end of the first: only its new rows come
// in, and the two equal rows of one day that both statements hold stay two.
void TestTableImport::overlappingTableAddsOnlyWhatIsNew() {
    LedgerFixture ledger;
    const QStringList header{QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("对方"),
                             QStringLiteral("备注")};
    // DateFormat is left at its default, which has to read both a plain day and a day with a time
    // in the same cell, as in the coffee rows.
    TableMapping mapping;
    mapping.Name = QStringLiteral("钱包");
    mapping.DateColumn = 0;
    mapping.AmountColumn = 1;
    mapping.CounterpartyColumn = 2;
    mapping.RemarkColumn = 3;
    const MappedTable table = Mapped(header, mapping);
    // This row is put into each statement twice. Both copies must be stored the first time and
    // both recognised the second time, so a row's content alone cannot decide what is a duplicate.
    const QStringList coffee{QStringLiteral("2026-11-01 08:30"), QStringLiteral("-15"),
                             QStringLiteral("咖啡店"), QStringLiteral("拿铁")};
    const QStringList bus{QStringLiteral("2026-11-02"), QStringLiteral("-2"),
                          QStringLiteral("公交"), QString()};
    const QStringList lunch{QStringLiteral("2026-11-03"), QStringLiteral("-20"),
                            QStringLiteral("面馆"), QString()};
    Import(Read(TableCsv({header, coffee, coffee, bus}, "UTF-8", true), table));
    QCOMPARE(Stored(ledger), 3);
    // Of the four rows, two coffees and the bus ride are known from the first file, which leaves
    // lunch.
    const ImportPlan plan = PlanImport(Read(TableCsv({header, coffee, coffee, bus, lunch}), table));
    QCOMPARE(plan.Rows.size(), 1);
    // The remark cell is empty, so the counterparty stands alone without the slash.
    QCOMPARE(plan.Rows[0].Remark, QStringLiteral("面馆"));
    // The count is spelled as qsizetype so that the deduced pair has the element type of Skipped;
    // a plain 3 would make it a pair with an int.
    QVERIFY(plan.Skipped.contains(std::pair(QStringLiteral("已导入过"), qsizetype(3))));
    RunImport(plan, DefaultMapping(plan));
    QCOMPARE(Stored(ledger), 4);
}

// A header is known again however a spreadsheet pads it and wherever it
// stands; another header is not; a changed mapping replaces the old one.
void TestTableImport::layoutIsFoundByItsHeader() {
    LedgerFixture ledger;
    // With nothing remembered yet, the same table is not found; this shows that the later hits
    // come from the stored layout.
    QVERIFY(!FindRememberedTable(TableCsv(BankLines(kBankRows), "GB18030")));
    RememberTable(Mapped(kBankHeader, BankMapping()));
    // Each name gets two spaces before and one after, and an empty cell is added at the end. The
    // signature must come out the same as for the bare header.
    QStringList padded;
    for (const QString& name : kBankHeader)
        padded.append(QStringLiteral("  %1 ").arg(name));
    padded.append(QString());
    const QByteArray moved =
        TableCsv(QList<QStringList>{{QStringLiteral("另一段说明")}, padded} + kBankRows, "GB18030");
    std::optional<MappedTable> found = FindRememberedTable(moved);
    QVERIFY(found);
    QCOMPARE(found->Signature, HeaderSignature(kBankHeader));
    // Comparing the text form of both mappings covers the fields it contains in one go, instead of
    // one check per column.
    QCOMPARE(MappingText(found->Mapping), MappingText(BankMapping()));
    QCOMPARE(Read(moved, *found).Entries.size(), 4);
    // The same table saved as UTF-8 is found too.
    QVERIFY(FindRememberedTable(TableCsv(BankLines(kBankRows), "UTF-8")));
    QVERIFY(!FindRememberedTable(TableCsv({{QStringLiteral("日期"), QStringLiteral("金额")}})));

    TableMapping changed = BankMapping();
    changed.Name = QStringLiteral("工资卡");
    changed.RemarkColumn = -1;
    RememberTable(Mapped(kBankHeader, changed));
    // One record after two calls with the same header: the signature identifies a layout, and the
    // mapping's new name does not create a second one.
    QCOMPARE(TableLayoutRecords().size(), 1);
    found = FindRememberedTable(moved);
    QVERIFY(found);
    QCOMPARE(found->Mapping.Name, QStringLiteral("工资卡"));
    QCOMPARE(found->Mapping.RemarkColumn, -1);

    // This macro checks the exception's type alone, so the table is read a second time below to
    // look at the message. Keep both: if nothing were thrown, the try block by itself would pass
    // in silence.
    QVERIFY_THROWS_EXCEPTION(EConvertError, Read(TableCsv({{QStringLiteral("a")}}), *found));
    try {
        Read(TableCsv({{QStringLiteral("a")}}), *found);
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(),
                 QStringLiteral("无法读取账单文件：table.csv（前 200 行中没有所设置的表头）"));
    }
}

void TestTableImport::cellsThatDoNotReadNameTheirLine_data() {
    QTest::addColumn<QStringList>("row"); // 日期, 时间, 金额, 收入, 支出
    QTest::addColumn<bool>("twoColumns");
    QTest::addColumn<QString>("told");
    // Income and expense default to empty, so the cases with a single amount column give three
    // cells and the two-column cases all five.
    const auto row = [](const char* day, const char* time, const char* amount,
                        const char* income = "", const char* expense = "") {
        return QStringList{QString::fromUtf8(day), QString::fromUtf8(time),
                           QString::fromUtf8(amount), QString::fromUtf8(income),
                           QString::fromUtf8(expense)};
    };
    // The expected text leaves out the line number, which the test puts in front because the bad
    // row stands on the same line in each case.
    QTest::newRow("no such month") << row("2026-13-01", "", "5") << false
                                   << QStringLiteral("日期“2026-13-01”不是“yyyy-MM-dd”格式的日期");
    // A real day, refused because it is written with slashes: the format must match, not just the
    // date.
    QTest::newRow("another format") << row("2026/11/01", "", "5") << false
                                    << QStringLiteral("日期“2026/11/01”不是“yyyy-MM-dd”格式的日期");
    QTest::newRow("no time") << row("2026-11-01", "25:00", "5") << false
                             << QStringLiteral("时间“25:00”不是时间");
    QTest::newRow("no number") << row("2026-11-01", "", "abc") << false
                               << QStringLiteral("金额“abc”不是数字");
    // Three decimals are refused instead of being rounded to 1.00 or 1.01.
    QTest::newRow("part of a cent") << row("2026-11-01", "08:00", "-1.005") << false
                                    << QStringLiteral("金额“-1.005”超过两位小数");
    QTest::newRow("both columns") << row("2026-11-01", "", "", "5", "6") << true
                                  << QStringLiteral("收入“5”与支出列都有金额");
    QTest::newRow("expense no number")
        << row("2026-11-01", "", "", "", "1x") << true << QStringLiteral("支出“1x”不是数字");
}

void TestTableImport::cellsThatDoNotReadNameTheirLine() {
    QFETCH(QStringList, row);
    QFETCH(bool, twoColumns);
    QFETCH(QString, told);
    const QStringList header{QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("金额"),
                             QStringLiteral("收入"), QStringLiteral("支出")};
    TableMapping mapping;
    mapping.Name = QStringLiteral("表");
    mapping.DateColumn = 0;
    mapping.TimeColumn = 1;
    (twoColumns ? mapping.IncomeColumn : mapping.AmountColumn) = twoColumns ? 3 : 2;
    // Exactly one form is mapped per case: columns 3 and 4 for income and expense, or column 2 for
    // the single amount. Cells of the form not in use are ignored.
    if (twoColumns) mapping.ExpenseColumn = 4;
    // Carries 3 both as amount and as income with the expense empty, so it reads under either form
    // and gives the one entry expected below.
    const QStringList good{QStringLiteral("2026-11-02"), QString(), QStringLiteral("3"),
                           QStringLiteral("3"), QString()};
    const Bill bill = Read(TableCsv({header, good, row}), Mapped(header, mapping));
    QCOMPARE(bill.Unreadable, QStringList{QStringLiteral("第 3 行：") + told});
    QCOMPARE(bill.Entries.size(), 1);
    // The same failure is reported twice: as a line in Unreadable and as a skipped row that holds
    // the line number and the reason separately.
    QCOMPARE(bill.SkippedRows.size(), 1);
    QCOMPARE(bill.SkippedRows[0].Line, 3);
    QCOMPARE(bill.SkippedRows[0].Reason, QStringLiteral("无法读取：") + told);
}

// A ledger of the third schema gets the layouts' table and keeps what it had.
void TestTableImport::thirdSchemaLedgerGetsTheLayouts() {
    LedgerFixture ledger(false);
    // Builds the tables as version 3 had them and adds one entry, so that there is something the
    // upgrade could lose.
    ledger.Exec(SchemaAsOfSql(3) +
                QStringLiteral("INSERT INTO Base_SZ VALUES('SR261101001','A','2026-11-01','收入',"
                               "'工资',5000,'');"));
    // Opening is what upgrades the ledger: the version read right after it is 4, and no other step
    // is called in between.
    OpenConnection(ledger.ProgramDir());
    QCOMPARE(ledger.Scalar(QStringLiteral("PRAGMA user_version")).toLongLong(), 4);
    QCOMPARE(Stored(ledger), 1);
    // The new table must exist and be empty, then accept a layout like any other ledger.
    QVERIFY(TableLayoutRecords().isEmpty());
    RememberTable(Mapped(kBankHeader, BankMapping()));
    QCOMPARE(TableLayoutRecords().size(), 1);
}

// The test class is declared in this .cpp, so the moc output has to be included at the end for its
// slots to be found.
QTEST_MAIN(TestTableImport)
#include "test_table_import.moc"
