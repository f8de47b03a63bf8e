// Bringing a statement into the ledger: the rows stored once, with the day's
// next voucher numbers and the balance moved; the mapping of categories to
// items; re-imports; failures that leave the ledger as it was; and ledgers of
// the first schema brought up to date.
#include "app/connect.h"
#include "common/core/decimal_sum.h"
#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "exchange/bill_import.h"
#include "exchange/bill_reader.h"
#include "exchange/listing_export.h"
#include "platform/db/file_identity.h"
#include "store/backup.h"
#include "store/classify_rules.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/entry_search.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "store/migration.h"
#include "store/schema.h"
#include "tests/fixtures/bill_files.h"
#include "tests/fixtures/faulty_vfs.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/store_entries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

BillFixtureRow Row(const QString& time, const QString& direction, const QString& amount,
                   const QString& category = QStringLiteral("商户消费"),
                   const QString& order = QStringLiteral("4200001"),
                   const QString& status = QStringLiteral("支付成功")) {
    return {time,   category, QStringLiteral("便利店"), QStringLiteral("矿泉水"), direction, amount,
            status, order};
}

const QList<BillFixtureRow> kNovember{
    Row(QStringLiteral("2026-11-15 08:10:00"), QStringLiteral("支出"), QStringLiteral("3.50")),
    Row(QStringLiteral("2026-11-15 12:00:00"), QStringLiteral("支出"), QStringLiteral("28.16"),
        QStringLiteral("扫二维码付款"), QStringLiteral("4200002")),
    Row(QStringLiteral("2026-11-16 09:00:00"), QStringLiteral("收入"), QStringLiteral("200.00"),
        QStringLiteral("二维码收款"), QStringLiteral("4200003")),
    Row(QStringLiteral("2026-11-16 10:00:00"), QStringLiteral("/"), QStringLiteral("50.00"),
        QStringLiteral("零钱提现"), QStringLiteral("4200004"))};

ImportPlan Plan(QList<BillFixtureRow> rows, const QString& counterparty = {}) {
    if (!counterparty.isEmpty())
        for (BillFixtureRow& row : rows)
            row.Counterparty = counterparty;
    return PlanImport(ReadBillBytes(WeChatCsv(rows), QStringLiteral("wechat.csv")));
}

QString Import(const QList<BillFixtureRow>& rows) {
    const ImportPlan plan = Plan(rows);
    return RunImport(plan, DefaultMapping(plan));
}

qlonglong Count(LedgerFixture& ledger, const QString& sql) {
    return ledger.Scalar(sql).toLongLong();
}

QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

int BackupCount(LedgerFixture& ledger) {
    return int(
        QDir(ledger.BackupFolder()).entryList({QStringLiteral("db-*.data")}, QDir::Files).size());
}

// Listed entries given as they are, for the export to write.
class FixedEntries final : public ListedEntries {
public:
    explicit FixedEntries(std::vector<ListedEntry> rows) : rows_(std::move(rows)) {}
    int Count() const override { return int(rows_.size()); }
    ListedEntry At(int index) const override { return rows_[std::size_t(index)]; }

private:
    std::vector<ListedEntry> rows_;
};

} // namespace

class TestBillImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::Install(); }
    void storesEveryNewRowOnce();
    void reimportAddsOnlyWhatIsNew();
    void deletedEntryCanComeAgain();
    void categoriesMapToItems();
    void aDayThatRunsOutStopsEverything();
    void twoCenturiesOnOneDayKeyStopEverything();
    void balanceIsTheDecimalSumOfTheRows();
    void onlyIncomeAndExpenseAreStored();
    void strayControlsNeverReachTheLedger();
    void diskFullRollsBackAndTheNextImportWorks();
    void unknownFileStoresNothing();
    void firstSchemaLedgerIsMigrated();
    void secondSchemaLedgerGetsTheRules();
    void ourOwnExportComesBack_data();
    void ourOwnExportComesBack();
    void ownExportRowAgainstTheLedger_data();
    void ownExportRowAgainstTheLedger();
};

void TestBillImport::storesEveryNewRowOnce() {
    LedgerFixture ledger;
    SetYE(1000);
    SaveSZ(Entry(QStringLiteral("ZC261115001"), Day(2026, 11, 15), kExpense, 10));
    const ImportPlan plan = Plan(kNovember);
    QCOMPARE(plan.Rows.size(), 3);
    QCOMPARE(plan.Count(kExpense), 2);
    QCOMPARE(plan.Sum(kExpense), 31.66);
    QCOMPARE(plan.SkipSummary(), QStringLiteral("中性交易 1"));

    const QString notice = RunImport(plan, DefaultMapping(plan));
    QCOMPARE(notice, QStringLiteral(
                         "已导入 3 条记录（收入 1 条 200 元，支出 2 条 31.66 元），跳过 1 条。"));
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(DH, ' ') from "
                                        "(select DH from Base_SZ order by DH)"))
                 .toString(),
             QStringLiteral("SR261116001 ZC261115001 ZC261115002 ZC261115003"));
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select Remark||'|'||ZTName||'|'||InDate from Base_SZ "
                                        "where DH='ZC261115003'"))
                 .toString(),
             QStringLiteral("便利店 / 矿泉水|A|2026-11-15"));
    // The text index holds what the import stored.
    purso::EntryFilter water;
    water.Text = QStringLiteral("矿泉");
    QCOMPARE(
        purso::SelectEntries(water, {})->Count(),
        Count(ledger, QStringLiteral("select count(*) from Base_SZ where Remark like '%矿泉%'")));
    QVERIFY(purso::SelectEntries(water, {})->Count() > 0);
    QCOMPARE(GetYE(), 1000 - 10 - 3.5 - 28.16 + 200);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Import")), 3);
    QCOMPARE(BackupCount(ledger), 1); // taken before the import
    // The 便利店 rows go to 餐饮 by the shipped rules, the income no rule
    // places to 其他收入; no item is made after a transaction kind.
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(SZItem, ' ') from "
                                        "(select SZItem from Base_SZ order by DH)"))
                 .toString(),
             QStringLiteral("其他收入 工资 餐饮 餐饮"));
    QVERIFY(!SZItemExists(QStringLiteral("商户消费"), kExpense));
    QVERIFY(!SZItemExists(QStringLiteral("二维码收款"), kIncome));
}

void TestBillImport::reimportAddsOnlyWhatIsNew() {
    LedgerFixture ledger;
    Import(kNovember);
    const double balance = GetYE();
    const ImportPlan again = Plan(kNovember);
    QVERIFY(again.Rows.isEmpty());
    QCOMPARE(again.SkipSummary(), QStringLiteral("中性交易 1，已导入过 3"));

    // An overlapping statement: the same rows and two more, one of which
    // repeats a masked order number at another time.
    QList<BillFixtureRow> later = kNovember;
    later.append(
        Row(QStringLiteral("2026-11-17 08:00:00"), QStringLiteral("支出"), QStringLiteral("3.50")));
    later.append(Row(QStringLiteral("2026-11-17 18:00:00"), QStringLiteral("支出"),
                     QStringLiteral("9.90"), QStringLiteral("商户消费"),
                     QStringLiteral("4200099")));
    QCOMPARE(Import(later),
             QStringLiteral("已导入 2 条记录（收入 0 条 0 元，支出 2 条 13.4 元），跳过 4 条。"));
    QCOMPARE(GetYE(), balance - 13.4);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 5);
}

void TestBillImport::deletedEntryCanComeAgain() {
    LedgerFixture ledger;
    Import(kNovember);
    DeleteSZ(QStringLiteral("SR261116001"));
    const ImportPlan plan = Plan(kNovember);
    QCOMPARE(plan.Rows.size(), 1);
    QCOMPARE(plan.Rows[0].Type, kIncome);
}

void TestBillImport::categoriesMapToItems() {
    LedgerFixture ledger(DeliveredCatalogue::Empty);
    AddSZItem(QStringLiteral("Shopping"), kExpense);
    const QList<BillFixtureRow> rows{
        Row(QStringLiteral("2026-11-15 08:10:00"), QStringLiteral("支出"), QStringLiteral("5"),
            QStringLiteral("shopping")),
        Row(QStringLiteral("2026-11-15 08:11:00"), QStringLiteral("支出"), QStringLiteral("6"),
            QStringLiteral("餐饮"), QStringLiteral("4200010"))};
    ImportPlan plan = Plan(rows, QStringLiteral("老王"));
    QCOMPARE(plan.Categories.size(), 2);
    // An existing item of the name, letter case ignored, is proposed as it is stored.
    QCOMPARE(plan.Categories[0].DefaultItem, QStringLiteral("Shopping"));
    QCOMPARE(BasisText(plan.Items[0]), QStringLiteral("来源分类"));
    // No item of the name: the row is unclassified, never the kind's own new item.
    QCOMPARE(plan.Categories[1].DefaultItem, QString());
    QCOMPARE(plan.Items[1].Item, QStringLiteral("其他支出"));
    QVERIFY(plan.Categories[1].Items.contains(QStringLiteral("Shopping")));

    // The user maps 餐饮 to the existing item instead; next time that is the proposal.
    QList<ImportMapping> mapping = DefaultMapping(plan);
    mapping[1] = {kExpense, QStringLiteral("餐饮"), QStringLiteral("Shopping"), false};
    RunImport(plan, mapping);
    QVERIFY(!SZItemExists(QStringLiteral("餐饮"), kExpense));
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ where SZItem='Shopping'"))
                 .toLongLong(),
             2);
    const QList<BillFixtureRow> more{Row(QStringLiteral("2026-11-20 08:10:00"),
                                         QStringLiteral("支出"), QStringLiteral("7"),
                                         QStringLiteral("餐饮"), QStringLiteral("4200011"))};
    plan = Plan(more, QStringLiteral("老王"));
    QCOMPARE(plan.Categories[0].DefaultItem, QStringLiteral("Shopping"));
    QCOMPARE(plan.Items[0].Item, QStringLiteral("Shopping"));
}

void TestBillImport::aDayThatRunsOutStopsEverything() {
    LedgerFixture ledger(DeliveredCatalogue::Empty);
    SaveSZ(Entry(QStringLiteral("ZC261115998"), Day(2026, 11, 15), kExpense, 1));
    const double balance = GetYE();
    const QByteArray before = FileHash(ledger.DatabasePath());
    const ImportPlan plan = Plan(kNovember); // two expenses on the 15th: 999 and beyond
    QString refusal; // stays empty when an import past the day's last number is stored
    try {
        RunImport(plan, DefaultMapping(plan));
    } catch (const EDatabaseError& error) {
        refusal = error.Message();
    }
    QCOMPARE(refusal,
             QStringLiteral(
                 "2026-11-15 的支出单号不够：当天还能编 1 个，要导入 2 条，没有导入任何记录"));
    QCOMPARE(GetYE(), balance);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 1);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZItem")), 0);
    QVERIFY(before == FileHash(ledger.DatabasePath()));
}

void TestBillImport::diskFullRollsBackAndTheNextImportWorks() {
    LedgerFixture ledger;
    SetYE(100);
    const ImportPlan plan = Plan(kNovember);
    BackupLedger(); // so the import's own backup is not what the fault hits first
    FaultyVfs::FailAt(FaultOp::Write, 3, true);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, RunImport(plan, DefaultMapping(plan)));
    FaultyVfs::Disarm();
    QVERIFY(FaultyVfs::Fired());
    QCOMPARE(GetYE(), 100.0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Import")), 0);
    QCOMPARE(RunImport(plan, DefaultMapping(plan)).left(9), QStringLiteral("已导入 3 条记录"));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 3);
}

void TestBillImport::unknownFileStoresNothing() {
    LedgerFixture ledger;
    const QByteArray before = FileHash(ledger.DatabasePath());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("日期,金额\n2026-11-15,3\n");
    file.close();
    QVERIFY_THROWS_EXCEPTION(EConvertError, PlanImport(ReadBill(path)));
    QVERIFY(before == FileHash(ledger.DatabasePath()));
}

void TestBillImport::firstSchemaLedgerIsMigrated() {
    LedgerFixture ledger(false);
    // A ledger as the first schema delivered it, with entries of its own.
    ledger.Exec(SchemaDowngradeSql(1) +
                QStringLiteral(";INSERT INTO Base_SZ VALUES('SR261101001','A','2026-11-01','收入',"
                               "'工资',5000,'十一月');"
                               "UPDATE Base_ZT SET JE=5000;"
                               "INSERT INTO Base_SZItem(Item,Type) VALUES('工资','收入');"));
    const QString entriesBefore =
        ledger.Scalar(QStringLiteral("select group_concat(DH||InDate||JE||Remark) from Base_SZ"))
            .toString();
    OpenConnection(ledger.ProgramDir());
    QCOMPARE(Count(ledger, QStringLiteral("PRAGMA user_version")), kLedgerUserVersion);
    QCOMPARE(BackupCount(ledger), 1);
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(DH||InDate||JE||Remark) from "
                                        "Base_SZ"))
                 .toString(),
             entriesBefore);
    QCOMPARE(GetYE(), 5000.0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from sqlite_master where "
                                          "name in ('Base_Import','Base_ImportMap','Base_Rule')")),
             3);
    // The backup holds the ledger as it was: the first schema, untouched.
    const QString backup =
        QDir(ledger.BackupFolder()).entryInfoList({QStringLiteral("db-*.data")}).first().filePath();
    QVERIFY(!backup.isEmpty());
    QCOMPARE(MigrateLedger(), kLedgerUserVersion); // a second open has nothing to do
    QCOMPARE(BackupCount(ledger), 1);
    Import(kNovember);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 4);
}

// A ledger of the second schema, with an import behind it, gets the rules
// table in place and keeps what it had.
void TestBillImport::secondSchemaLedgerGetsTheRules() {
    LedgerFixture ledger(false);
    OpenConnection(ledger.ProgramDir());
    Import(kNovember);
    DM->ADOConnection1.Close();
    ledger.Exec(SchemaDowngradeSql(2));
    OpenConnection(ledger.ProgramDir());
    QCOMPARE(Count(ledger, QStringLiteral("PRAGMA user_version")), kLedgerUserVersion);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Import")), 3);
    QVERIFY(purso::FamilyRules().isEmpty());
    purso::ClassifyRule rule;
    rule.Pattern = QStringLiteral("便利店");
    rule.Type = kExpense;
    rule.Item = QStringLiteral("购物");
    purso::AddFamilyRules({rule});
    const QList<BillFixtureRow> december{
        Row(QStringLiteral("2026-12-01 08:00:00"), QStringLiteral("支出"), QStringLiteral("4"),
            QStringLiteral("商户消费"), QStringLiteral("4300001"))};
    QCOMPARE(Plan(december).Items[0].Item, QStringLiteral("购物"));
    QVERIFY(Plan(kNovember).Rows.isEmpty());
}

void TestBillImport::ourOwnExportComesBack_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("CSV UTF-8") << int(ExportFormat::CsvUtf8);
    QTest::newRow("CSV GB18030") << int(ExportFormat::CsvGb18030);
}

// What the export writes, the import reads back: the same days, types,
// items, amounts and remarks (guarded texts and line breaks included), and a
// second import of the same file adds nothing.
void TestBillImport::ourOwnExportComesBack() {
    QFETCH(int, format);
    const FixedEntries listed{{
        {"SR261115001", "2026-11-15", "收入", "工资", "1500.75", "十一月, \"全勤\"\r\n奖金"},
        {"ZC261115001", "2026-11-15", "支出", "=SUM(A1)", "12.5", "+看病"},
        {"ZC261116001", "2026-11-16", "支出", "买菜", "0.1", ""},
    }};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收支明细.csv"));
    QVERIFY(ExportListing(ExportFormat(format), {listed, 0, 0, nullptr}, path));

    LedgerFixture ledger;
    const Bill bill = ReadBill(path);
    QCOMPARE(bill.Source, BillSource::Purso);
    QCOMPARE(bill.Entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const ListedEntry row = listed.At(i);
        const BillEntry& read = bill.Entries[i];
        QCOMPARE(read.Day.toString(Qt::ISODate).toStdString(), std::string(row.Date));
        QCOMPARE(read.Type.toStdString(), std::string(row.Type));
        QCOMPARE(read.Category.toStdString(), std::string(row.Item));
        QCOMPARE(read.Amount,
                 QString::fromUtf8(row.Amount.data(), qsizetype(row.Amount.size())).toDouble());
        QCOMPARE(read.Remark.toStdString(), std::string(row.Remark));
    }
    const ImportPlan plan = PlanImport(bill);
    RunImport(plan, DefaultMapping(plan));
    QCOMPARE(GetYE(), 1500.75 - 12.5 - 0.1);
    QVERIFY(SZItemExists(QStringLiteral("=SUM(A1)"), kExpense));
    QVERIFY(PlanImport(ReadBill(path)).Rows.isEmpty());
}

// 1923-05-01 and 2023-05-01 both number as ZC230501…: 600 rows on each would
// run past ZC230501999, so the whole bill is refused naming both dates.
void TestBillImport::twoCenturiesOnOneDayKeyStopEverything() {
    LedgerFixture ledger;
    QList<BillFixtureRow> rows;
    for (int i = 0; i < 1200; ++i)
        rows.append(Row(QStringLiteral("%1-05-01 12:00:00").arg(i < 600 ? 1923 : 2023),
                        QStringLiteral("支出"), QStringLiteral("1.00"), QStringLiteral("商户消费"),
                        QString::number(4300000 + i)));
    const QByteArray before = FileHash(ledger.DatabasePath());
    const ImportPlan plan = Plan(rows);
    QCOMPARE(plan.Rows.size(), 1200);
    QString refusal;
    try {
        RunImport(plan, DefaultMapping(plan));
    } catch (const EDatabaseError& error) {
        refusal = error.Message();
    }
    QCOMPARE(refusal, QStringLiteral("1923-05-01、2023-05-01 的支出单号同为 ZC230501…，不够："
                                     "这几天共还能编 999 个，要导入 1200 条，没有导入任何记录"));
    QVERIFY(before == FileHash(ledger.DatabasePath()));
    QCOMPARE(GetYE(), 0.0);
}

// Ten thousand rows in whole cents: the balance reads as their decimal sum,
// where moving it by double sums ended some 1e-13 off, in the digits shown.
void TestBillImport::balanceIsTheDecimalSumOfTheRows() {
    LedgerFixture ledger;
    const QList<TSZItem> entries = CentEntries(10000);
    QList<BillFixtureRow> rows;
    for (int i = 0; i < entries.size(); ++i)
        rows.append(Row(FormatYMD(entries[i].InDate) + QStringLiteral(" 12:00:00"),
                        entries[i].SZType, QString::number(entries[i].JE, 'f', 2),
                        QStringLiteral("商户消费"), QString::number(4400000 + i)));
    const ImportPlan plan = Plan(rows);
    QCOMPARE(plan.Rows.size(), 10000);
    RunImport(plan, DefaultMapping(plan));
    const QString expected = FloatToStr(double(SignedCents(entries)) / 100);
    QCOMPARE(FloatToStr(GetYE()), expected);
    QCOMPARE(FloatToStr(purso::DecimalSum(plan.Sum(kIncome), -plan.Sum(kExpense))), expected);
}

// A row of another direction never becomes an entry: the reader leaves it out
// with its line, and the store refuses an entry of another type handed to it.
void TestBillImport::onlyIncomeAndExpenseAreStored() {
    LedgerFixture ledger(DeliveredCatalogue::Empty);
    QList<BillFixtureRow> rows = kNovember;
    rows[0].Direction = QStringLiteral("其他");
    ImportPlan plan = Plan(rows);
    QCOMPARE(plan.Rows.size(), 2);
    QCOMPARE(plan.Unreadable, QStringList{QStringLiteral("第 10 行：收/支“其他”不是收入或支出")});

    plan.Rows[1].Type = QStringLiteral("其他");
    QVERIFY_THROWS_EXCEPTION(purso::EEntryRefused, RunImport(plan, DefaultMapping(plan)));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Import")), 0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZItem")), 0);
    QCOMPARE(GetYE(), 0.0);
}

// A NUL or an escape sequence in a remark is taken out and counted; one in a
// category would become an item name, so its row is refused with its line.
void TestBillImport::strayControlsNeverReachTheLedger() {
    LedgerFixture ledger;
    QList<BillFixtureRow> rows = kNovember;
    rows[0].Goods = QStringLiteral("矿泉水\x1b[2J");
    rows[1].Counterparty = QString::fromUtf16(u"便利\0店", 4);
    rows[2].Category = QStringLiteral("二维码\x01收款");
    const ImportPlan plan = Plan(rows);
    QCOMPARE(plan.Rows.size(), 2);
    QCOMPARE(plan.Unreadable,
             QStringList{QStringLiteral("第 12 行：分类含有控制字符，不能作为收支项目")});
    QCOMPARE(plan.StrippedControls, 2);
    QVERIFY2(PlanCountsText(plan).endsWith(QStringLiteral("\n备注中的 2 个控制字符将去掉。")),
             qPrintable(PlanCountsText(plan)));
    const QString notice = RunImport(plan, DefaultMapping(plan));
    QCOMPARE(notice, QStringLiteral("已导入 2 条记录（收入 0 条 0 元，支出 2 条 31.66 元），"
                                    "跳过 2 条。备注中的 2 个控制字符已去掉。"));
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(Remark, '|') from "
                                        "(select Remark from Base_SZ order by DH)"))
                 .toString(),
             QStringLiteral("便利店 / 矿泉水[2J|便利店 / 矿泉水"));
    // The catalogue refuses such a name however it comes.
    QVERIFY_THROWS_EXCEPTION(EConvertError, AddSZItem(QStringLiteral("二维码\x01收款"), kIncome));
}

// A row of our own export whose number the ledger holds: skipped when it is
// that entry (date, type, item and amount, the amount as the program shows
// it), else imported under the day's next number and named in the preview.
void TestBillImport::ownExportRowAgainstTheLedger_data() {
    QTest::addColumn<QStringList>("row"); // number, date, type, item, amount
    QTest::addColumn<QString>("outcome");
    const auto row = [](const char* number, const char* date, const char* type, const char* item,
                        const char* amount) {
        return QStringList{QString::fromUtf8(number), QString::fromUtf8(date),
                           QString::fromUtf8(type), QString::fromUtf8(item),
                           QString::fromUtf8(amount)};
    };
    const QString skipped = QStringLiteral("skipped");
    const QString renumbered = QStringLiteral("renumbered");
    QTest::newRow("the entry itself")
        << row("ZC261115001", "2026-11-15", "支出", "餐饮", "0.3") << skipped;
    QTest::newRow("another amount")
        << row("ZC261115001", "2026-11-15", "支出", "餐饮", "0.31") << renumbered;
    QTest::newRow("another item") << row("ZC261115001", "2026-11-15", "支出", "买菜", "0.3")
                                  << renumbered;
    QTest::newRow("another type") << row("ZC261115001", "2026-11-15", "收入", "餐饮", "0.3")
                                  << renumbered;
    QTest::newRow("another date, the number's day kept")
        << row("ZC261115001", "2026-11-16", "支出", "餐饮", "0.3") << renumbered;
    QTest::newRow("a number the ledger does not hold")
        << row("ZC261115002", "2026-11-15", "支出", "餐饮", "0.3") << QStringLiteral("new");
}

void TestBillImport::ownExportRowAgainstTheLedger() {
    QFETCH(QStringList, row);
    QFETCH(QString, outcome);
    LedgerFixture ledger;
    // Stored as a sum that a double cannot hold exactly; the export writes 0.3.
    SaveSZ(Entry(QStringLiteral("ZC261115001"), Day(2026, 11, 15), kExpense, 0.1 + 0.2,
                 QStringLiteral("餐饮")));
    std::vector<std::string> fields;
    for (const QString& field : row)
        fields.push_back(field.toStdString());
    const FixedEntries listed{{{fields[0], fields[1], fields[2], fields[3], fields[4], ""}}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收支明细.csv"));
    QVERIFY(ExportListing(ExportFormat::CsvUtf8, {listed, 0, 0, nullptr}, path));

    const ImportPlan plan = PlanImport(ReadBill(path));
    QCOMPARE(plan.Rows.size(), outcome == QStringLiteral("skipped") ? 0 : 1);
    QCOMPARE(plan.Renumbered, outcome == QStringLiteral("renumbered")
                                  ? QStringList{QStringLiteral("ZC261115001")}
                                  : QStringList());
    const QString counts = PlanCountsText(plan);
    QCOMPARE(counts.contains(QStringLiteral("已在账本中 1")), outcome == QStringLiteral("skipped"));
    QCOMPARE(counts.contains(QStringLiteral("将以新单号导入：ZC261115001。")),
             outcome == QStringLiteral("renumbered"));
    RunImport(plan, DefaultMapping(plan));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 1 + plan.Rows.size());
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ where DH='ZC261115001'")),
             1);
}

QTEST_GUILESS_MAIN(TestBillImport)
#include "test_bill_import.moc"
