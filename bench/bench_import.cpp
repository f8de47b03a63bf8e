// Importing a payment app's statement into a ledger of a million entries:
// reading the file, planning the import and storing it in one transaction,
// beside a raw loop that reads the same file with the same reader and inserts
// the same rows with prepared statements in one transaction. Also the import
// preview dialog, from the file to the dialog painted.
#include "bench/generator.h"
#include "bench/harness.h"
#include "bench/raw_sqlite.h"
#include "exchange/bill_import.h"
#include "exchange/bill_reader.h"
#include "exchange/remembered_tables.h"
#include "exchange/rule_matcher.h"
#include "store/dm.h"
#include "ui/import_dialog.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <malloc.h>
#include <map>

namespace {

// The path, once the text is written there.
QString Written(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write the statement");
    return path;
}

// A WeChat-like statement: the preamble, the header, then rows on the days
// after the ledger's last, 100 a day, about one in five income, quoted
// fields, "¥" amounts, one neutral row in twenty.
QString Statement(int rows) {
    const QString path = QDir::tempPath() + QStringLiteral("/purso-bench-bill-%1.csv").arg(rows);
    if (QFile::exists(path)) return path;
    QByteArray text("\xEF\xBB\xBF微信支付账单明细,,,,,,,,,,\n"
                    "----------------------微信支付账单明细列表--------------------,,,,,,,,,,\n"
                    "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,"
                    "商户单号,备注\n");
    const QDateTime first(LedgerLastDay().addDays(1), QTime(8, 0));
    for (int n = 0; n < rows; ++n) {
        const GeneratedEntry entry = GenerateEntry(quint64(n), n % kEntriesPerDay);
        const QDateTime time = first.addDays(n / 100).addSecs((n % 100) * 300);
        const char* direction = n % 20 == 19 ? "/" : entry.Income ? "收入" : "支出";
        text += QStringLiteral("\"%1\",\"%2\",\"%3\",\"/\",\"%4\",\"¥%5\",\"零钱\",\"支付成功\","
                               "\"4200%6\t\",\"/\",\"/\"\n")
                    .arg(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.Item,
                         QString(entry.Remark).replace(u'\n', u' '), QString::fromUtf8(direction),
                         QString::number(entry.Amount, 'f', 2))
                    .arg(n)
                    .toUtf8();
    }
    return Written(path, text);
}

// A fresh copy of the largest ledger for every iteration: an import of the
// same rows into the same ledger adds nothing the second time.
BenchLedger FreshLedger(benchmark::State& state) {
    state.PauseTiming();
    const BenchLedger copy =
        CopyBenchLedger(EnsureBenchLedger(LargestLedgerSize()), QStringLiteral("import"));
    state.ResumeTiming();
    return copy;
}

void OursImport(benchmark::State& state, int rows) {
    const QString path = Statement(rows);
    for (auto _ : state) {
        ConnectBenchLedger(FreshLedger(state));
        const ImportPlan plan = PlanImport(ReadBill(path));
        StorePlannedImport(plan, DefaultMapping(plan));
        state.PauseTiming();
        DM->ADOConnection1.Close();
        state.ResumeTiming();
    }
}

void RawImport(benchmark::State& state, int rows) {
    const QString path = Statement(rows);
    for (auto _ : state) {
        const BenchLedger ledger = FreshLedger(state);
        const Bill bill = ReadBill(path);
        RawDatabase db(ledger.DatabasePath, SQLITE_OPEN_READWRITE);
        db.Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;");
        RawStatement insert(db.get(), "insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,"
                                      "Remark) values(?1,'A',?2,?3,?4,?5,?6)");
        RawStatement record(db.get(), "insert into Base_Import(Source,RowKey,DH) "
                                      "values('wechat',?1,?2)");
        RawStatement raise(db.get(), "update Base_ZT set JE=JE+?1");
        RawStatement lower(db.get(), "update Base_ZT set JE=JE-?1");
        db.Exec("BEGIN IMMEDIATE");
        std::map<std::string, int> sequences;
        for (const BillEntry& entry : bill.Entries) {
            const bool income = entry.Type == QStringLiteral("收入");
            const std::string day = entry.Day.toString(QStringLiteral("yyMMdd")).toStdString();
            const std::string dh = (income ? "SR" : "ZC") + day +
                                   QString::number(++sequences[(income ? "SR" : "ZC") + day])
                                       .rightJustified(3, u'0')
                                       .toStdString();
            const QByteArray date = entry.Day.toString(Qt::ISODate).toUtf8();
            const QByteArray type = entry.Type.toUtf8();
            const QByteArray item = entry.Category.toUtf8();
            const QByteArray remark = entry.Remark.toUtf8();
            const QByteArray key = entry.Key.toUtf8();
            sqlite3_stmt* s = insert.get();
            sqlite3_bind_text(s, 1, dh.data(), int(dh.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 2, date.constData(), int(date.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 3, type.constData(), int(type.size()), SQLITE_STATIC);
            sqlite3_bind_text(s, 4, item.constData(), int(item.size()), SQLITE_STATIC);
            sqlite3_bind_double(s, 5, entry.Amount);
            sqlite3_bind_text(s, 6, remark.constData(), int(remark.size()), SQLITE_STATIC);
            Step(db.get(), s);
            sqlite3_bind_text(record.get(), 1, key.constData(), int(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(record.get(), 2, dh.data(), int(dh.size()), SQLITE_STATIC);
            Step(db.get(), record.get());
            sqlite3_stmt* move = income ? raise.get() : lower.get();
            sqlite3_bind_double(move, 1, entry.Amount);
            Step(db.get(), move);
        }
        db.Exec("COMMIT");
    }
}

// The counterparties of the Alipay-like statement and the table of the same rows.
const char* const kParties[] = {"美团外卖", "肯德基",   "瑞幸咖啡", "滴滴出行", "国家电网",
                                "中国移动", "盒马鲜生", "京东商城", "拼多多",   "张三",
                                "李四便利", "王记面馆", "小区超市", "社区诊所", "某某物业",
                                "新华书店", "万达影城", "中国石化", "12306",    "朋友"};

// An Alipay-like statement of a family's spending: counterparties and goods
// from a list of chain shops, apps, utilities and people, about half of them
// known to the shipped rules, Alipay's own categories, one in six income.
QString AlipayStatement(int rows) {
    const QString path = QDir::tempPath() + QStringLiteral("/purso-bench-alipay-%1.csv").arg(rows);
    if (QFile::exists(path)) return path;
    static const char* const kCategories[] = {"餐饮美食", "日用百货", "交通出行",
                                              "充值缴费", "生活服务", "其他"};
    QByteArray text("------------------------------------------------------------\n"
                    "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,"
                    "交易状态,交易订单号,商家订单号,备注,\n");
    const QDateTime first(LedgerLastDay().addDays(1), QTime(8, 0));
    for (int n = 0; n < rows; ++n) {
        const QDateTime time = first.addDays(n / 100).addSecs((n % 100) * 300);
        const bool income = n % 6 == 5;
        text += QStringLiteral("%1,%2,%3,/,%4,%5,%6,余额宝,交易成功,2026%7\t,M%7\t,,\n")
                    .arg(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         QString::fromUtf8(kCategories[n % 6]),
                         QString::fromUtf8(kParties[(n * 7) % 20]),
                         QStringLiteral("订单%1").arg(n % 97),
                         income ? QStringLiteral("收入") : QStringLiteral("支出"),
                         QString::number(1 + (n * 37 % 50000) / 100.0, 'f', 2))
                    .arg(n)
                    .toUtf8();
    }
    return Written(path, text);
}

// The same rows as AlipayStatement's in a bank's table ("通用表格"): the date
// and the time in columns of their own, one signed amount, the counterparty
// and the goods as the remark.
const QStringList kTableHeader{QStringLiteral("交易日期"), QStringLiteral("交易时间"),
                               QStringLiteral("交易对方"), QStringLiteral("摘要"),
                               QStringLiteral("金额")};

QString TableStatement(int rows) {
    const QString path = QDir::tempPath() + QStringLiteral("/purso-bench-table-%1.csv").arg(rows);
    if (QFile::exists(path)) return path;
    QByteArray text("账户交易明细\n" + kTableHeader.join(u',').toUtf8() + '\n');
    const QDateTime first(LedgerLastDay().addDays(1), QTime(8, 0));
    for (int n = 0; n < rows; ++n) {
        const QDateTime time = first.addDays(n / 100).addSecs((n % 100) * 300);
        const bool income = n % 6 == 5;
        text +=
            QStringLiteral("%1,%2,%3,%4,%5%6\n")
                .arg(time.toString(QStringLiteral("yyyy-MM-dd")),
                     time.toString(QStringLiteral("HH:mm:ss")),
                     QString::fromUtf8(kParties[(n * 7) % 20]),
                     QStringLiteral("订单%1").arg(n % 97), income ? QString() : QStringLiteral("-"),
                     QString::number(1 + (n * 37 % 50000) / 100.0, 'f', 2))
                .toUtf8();
    }
    return Written(path, text);
}

MappedTable TableLayout() {
    TableMapping mapping;
    mapping.Name = QStringLiteral("银行卡");
    mapping.DateColumn = 0;
    mapping.TimeColumn = 1;
    mapping.CounterpartyColumn = 2;
    mapping.RemarkColumn = 3;
    mapping.AmountColumn = 4;
    return {mapping, HeaderSignature(kTableHeader)};
}

// The shipped rules behind 200 of a family's own, on counterparties the
// statement mostly does not hold, half of them equal texts.
QList<purso::ClassifyRule> ShippedAndFamilyRules() {
    QList<purso::ClassifyRule> rules;
    for (int n = 0; n < 200; ++n) {
        purso::ClassifyRule rule;
        rule.Match = n % 2 ? purso::RuleMatch::Equals : purso::RuleMatch::Contains;
        rule.Pattern = QStringLiteral("家里常去的店%1").arg(n);
        rule.Type = QStringLiteral("支出");
        rule.Item = QStringLiteral("餐饮");
        rules.append(rule);
    }
    return rules + ShippedRules();
}

void PlanWithRules(benchmark::State& state, int rows, bool withRules) {
    const Bill bill = ReadBill(AlipayStatement(rows));
    ConnectBenchLedger(EnsureBenchLedger(LargestLedgerSize()));
    const QList<purso::ClassifyRule> rules =
        withRules ? ShippedAndFamilyRules() : QList<purso::ClassifyRule>();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanImport(bill, rules));
    DM->ADOConnection1.Close();
}

// The plan and the store of the same Alipay statement, with the rules or
// with none (the import as it was: every row by its category).
void ImportWithRules(benchmark::State& state, int rows, bool withRules) {
    const QString path = AlipayStatement(rows);
    const QList<purso::ClassifyRule> rules =
        withRules ? ShippedAndFamilyRules() : QList<purso::ClassifyRule>();
    for (auto _ : state) {
        ConnectBenchLedger(FreshLedger(state));
        const ImportPlan plan = PlanImport(ReadBill(path), rules);
        StorePlannedImport(plan, DefaultMapping(plan));
        state.PauseTiming();
        DM->ADOConnection1.Close();
        state.ResumeTiming();
    }
}

// The same rows as a remembered table: found by its header, read by its
// mapping, planned with the rules and stored.
void ImportTable(benchmark::State& state, int rows) {
    const QString path = TableStatement(rows);
    const QList<purso::ClassifyRule> rules = ShippedAndFamilyRules();
    for (auto _ : state) {
        ConnectBenchLedger(FreshLedger(state));
        state.PauseTiming();
        RememberTable(TableLayout());
        state.ResumeTiming();
        std::optional<KnownBill> bill = ReadKnownOrRemembered(ReadBillFile(path), path);
        if (!bill || !bill->Table) throw std::runtime_error("the table is not recognised");
        const ImportPlan plan = PlanImport(std::move(bill->Read), rules);
        StorePlannedImport(plan, DefaultMapping(plan));
        state.PauseTiming();
        DM->ADOConnection1.Close();
        state.ResumeTiming();
    }
}

// From the file to the preview dialog painted, on the ledger as it stands.
void OursPreview(benchmark::State& state, int rows) {
    const QString path = Statement(rows);
    ConnectBenchLedger(EnsureBenchLedger(LargestLedgerSize()));
    for (auto _ : state) {
        const ImportPlan plan = PlanImport(ReadBill(path));
        TImportDialog dialog(plan);
        dialog.show();
        dialog.grab();
        ProcessEvents();
    }
    DM->ADOConnection1.Close();
}

// An import as the window makes it, from the file through the preview shown
// and painted to the entries stored, with the resident set's peak over it:
// the process as it stands before, plus whatever the import holds at once.
void ImportPeak(benchmark::State& state, int rows) {
    const QString path = Statement(rows);
    double peak = 0;
    for (auto _ : state) {
        ConnectBenchLedger(FreshLedger(state));
        state.PauseTiming();
        malloc_trim(0);
        ResetPeakRss();
        state.ResumeTiming();
        {
            const ImportPlan plan = PlanImport(ReadBill(path));
            TImportDialog dialog(plan);
            dialog.show();
            dialog.grab();
            ProcessEvents();
            StorePlannedImport(plan, DefaultMapping(plan));
        }
        peak = std::max(peak, double(PeakRssBytes()) / (1 << 20));
        state.PauseTiming();
        DM->ADOConnection1.Close();
        state.ResumeTiming();
    }
    state.counters["peak_mb"] = peak;
}

void RegisterAll() {
    RegisterCase("plan an Alipay statement with the shipped rules + 200 family rules",
                 "alipay@100k",
                 {{"ours", [](benchmark::State& s) { PlanWithRules(s, 100000, true); }},
                  {"ref", [](benchmark::State& s) { PlanWithRules(s, 100000, false); }}},
                 3);
    RegisterCase("import an Alipay statement with the rules", "alipay@100k",
                 {{"ours", [](benchmark::State& s) { ImportWithRules(s, 100000, true); }},
                  {"ref", [](benchmark::State& s) { ImportWithRules(s, 100000, false); }}},
                 2);
    RegisterCase("import a bank's table (通用表格) against the same rows as an Alipay statement",
                 "table@100k",
                 {{"ours", [](benchmark::State& s) { ImportTable(s, 100000); }},
                  {"ref", [](benchmark::State& s) { ImportWithRules(s, 100000, true); }}},
                 2);
    for (const int rows : {10000, 100000}) {
        const std::string kase = "statement@" + SizeLabel(rows);
        RegisterCase("import", kase,
                     {{"ours", [=](benchmark::State& s) { OursImport(s, rows); }},
                      {"ref", [=](benchmark::State& s) { RawImport(s, rows); }}},
                     rows > 10000 ? 2 : 3);
        RegisterCase("import preview", kase,
                     {{"ours", [=](benchmark::State& s) { OursPreview(s, rows); }}}, 3);
        RegisterCase("import peak", kase,
                     {{"ours", [=](benchmark::State& s) { ImportPeak(s, rows); }}}, 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, RegisterAll);
}
