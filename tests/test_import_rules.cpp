// Where the rules put a bill's rows: a bill in each layout against the
// shipped rules, the family's rules before them, rows set by hand, and the
// rows no rule places, which go to the type's 其他 item, never to a new item
// named after a transaction kind.
#include "exchange/bill_import.h"
#include "exchange/bill_reader.h"
#include "exchange/rule_matcher.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "tests/fixtures/bill_files.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace purso;

namespace {

// The test data carries these as int, and the test casts them back to Layout before calling
// ReadIn.
enum class Layout { AlipayCsv, WeChatCsv, WeChatXlsx };

// One bill row with the item it must land in and the reason BasisText must give for it, either the
// pattern of the rule that fired or 未分类.
struct Expected {
    BillFixtureRow Row;
    QString Item;
    QString Basis;
};

// The last argument sets both the day and the order number: order 1 gives 2026-11-11 12:00:00 and
// 881. It must differ between the rows of one bill, and stay at 20 or below for the date to remain
// in November.
BillFixtureRow Row(const QString& category, const QString& counterparty, const QString& goods,
                   const QString& direction, const QString& amount, int order) {
    return {QStringLiteral("2026-11-%1 12:00:00").arg(10 + order),
            category,
            counterparty,
            goods,
            direction,
            amount,
            QStringLiteral("交易成功"),
            QStringLiteral("88%1").arg(order)};
}

// The rows are placed by counterparty, by Alipay's category or by no rule at all. The one that
// stays unclassified is an expense, so it must end in 其他支出.
QList<Expected> AlipayRows() {
    const QString out = QStringLiteral("支出");
    return {
        {Row(QStringLiteral("餐饮美食"), QStringLiteral("肯德基(人民广场店)"),
             QStringLiteral("香辣鸡腿堡"), out, QStringLiteral("32.50"), 1),
         QStringLiteral("餐饮"), QStringLiteral("规则 \"肯德基\"")},
        {Row(QStringLiteral("交通出行"), QStringLiteral("滴滴出行"), QStringLiteral("快车行程"),
             out, QStringLiteral("18.00"), 2),
         QStringLiteral("交通"), QStringLiteral("规则 \"滴滴\"")},
        // The counterparty says nothing; Alipay's own category does.
        {Row(QStringLiteral("住房物业"), QStringLiteral("张阿姨"), QStringLiteral("十一月"), out,
             QStringLiteral("2500.00"), 3),
         QStringLiteral("居住"), QStringLiteral("规则 \"住房物业\"")},
        {Row(QStringLiteral("其他"), QStringLiteral("张三"), QStringLiteral("收款"), out,
             QStringLiteral("7.00"), 4),
         QStringLiteral("其他支出"), QStringLiteral("未分类")},
        {Row(QStringLiteral("转账红包"), QStringLiteral("李四"), QStringLiteral("转账"),
             QStringLiteral("收入"), QStringLiteral("200.00"), 5),
         QStringLiteral("红包"), QStringLiteral("规则 \"转账红包\"")},
    };
}

// Used for both the CSV and the XLSX layout, so the two must classify alike. Keep the 美团外卖 row
// first and its amount unique: familyRuleOfOneImportPlacesTheNext overrides row 0 and later finds
// it in the ledger by its amount, 45.8.
QList<Expected> WeChatRows() {
    const QString out = QStringLiteral("支出");
    const QString in = QStringLiteral("收入");
    return {
        {Row(QStringLiteral("商户消费"), QStringLiteral("美团外卖"), QStringLiteral("外卖订单"),
             out, QStringLiteral("45.80"), 1),
         QStringLiteral("餐饮"), QStringLiteral("规则 \"美团外卖\"")},
        {Row(QStringLiteral("扫二维码付款"), QStringLiteral("国网上海市电力公司"),
             QStringLiteral("电费"), out, QStringLiteral("156.20"), 2),
         QStringLiteral("水电燃气"), QStringLiteral("规则 \"国网\"")},
        {Row(QStringLiteral("转账"), QStringLiteral("王先生"), QStringLiteral("/"), out,
             QStringLiteral("500.00"), 3),
         QStringLiteral("其他支出"), QStringLiteral("未分类")},
        {Row(QStringLiteral("亲属卡交易"), QStringLiteral("妈妈"), QStringLiteral("/"), out,
             QStringLiteral("99.00"), 4),
         QStringLiteral("人情往来"), QStringLiteral("规则 \"亲属卡交易\"")},
        {Row(QStringLiteral("二维码收款"), QStringLiteral("赵六"), QStringLiteral("/"), in,
             QStringLiteral("30.00"), 5),
         QStringLiteral("其他收入"), QStringLiteral("未分类")},
        {Row(QStringLiteral("微信红包（单发）"), QStringLiteral("爸爸"), QStringLiteral("/"), in,
             QStringLiteral("66.00"), 6),
         QStringLiteral("红包"), QStringLiteral("规则 \"微信红包\"")},
    };
}

// Drops the expectations and keeps the order, so index i in the bill still belongs to index i in
// the expected list.
QList<BillFixtureRow> RowsOf(const QList<Expected>& expected) {
    QList<BillFixtureRow> rows;
    for (const Expected& e : expected)
        rows << e.Row;
    return rows;
}

// The two CSV layouts are read from bytes in memory, where the file name is only passed along. The
// XLSX is written to disk and goes through ReadBill, so that path is covered as well.
Bill ReadIn(Layout layout, const QList<BillFixtureRow>& rows) {
    switch (layout) {
    case Layout::AlipayCsv:
        return ReadBillBytes(AlipayCsv(rows), QStringLiteral("alipay.csv"));
    case Layout::WeChatCsv:
        return ReadBillBytes(WeChatCsv(rows), QStringLiteral("wechat.csv"));
    // Leaves the switch for the code below. With no default case, a compiler that warns about
    // unhandled enum values can point out a layout added later.
    case Layout::WeChatXlsx:
        break;
    }
    // The folder is deleted when the function returns, by which time ReadBill has already produced
    // the bill.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wechat.xlsx"));
    WriteWeChatXlsx(path, rows);
    return ReadBill(path);
}

// Income items come first, then expense items. Comparing this list before and after an import
// shows any item that was made, lost or moved.
QStringList Catalogue() {
    return SZItemNames(kIncomeType) + SZItemNames(kExpenseType);
}

// An expense rule that wants the whole text to equal the pattern. Field keeps its default, which
// the tests here rely on being the counterparty; a caller that needs another field or kind of
// match sets it afterwards.
ClassifyRule FamilyRule(const QString& counterparty, const QString& item) {
    ClassifyRule rule;
    rule.Match = RuleMatch::Equals;
    rule.Pattern = counterparty;
    rule.Type = kExpenseType;
    rule.Item = item;
    return rule;
}

// A month of a family's spending as WeChat lists it: chain restaurants,
// coffee and tea, food delivery, ride hailing, rail and air, fuel, utilities,
// carriers, online shops, supermarkets, hospitals and pharmacies, property
// management, schools, and a few transfers between people. WeChat's
// 交易类型 ("商户消费") says nothing of the item: the counterparty does.
QList<BillFixtureRow> FamilyMonth() {
    // Plain UTF-8 literals keep the table short; they become QString when the rows are built
    // below.
    struct Spent {
        const char* Counterparty;
        const char* Goods;
        const char* Kind;
        bool Income;
    };
    // Some shops appear twice on purpose, as they would in a real month. Their rows still differ,
    // because time, amount and order number are derived from the position in the table.
    static const Spent kMonth[] = {
        {"肯德基(南京东路店)", "肯德基订单", "商户消费", false},
        {"麦当劳(徐家汇店)", "麦当劳", "商户消费", false},
        {"海底捞火锅(龙之梦店)", "堂食", "商户消费", false},
        {"西贝莜面村(中山公园店)", "点餐", "扫二维码付款", false},
        {"必胜客(五角场店)", "必胜客订单", "商户消费", false},
        {"老乡鸡(张江店)", "午餐", "商户消费", false},
        {"萨莉亚(静安店)", "点餐", "扫二维码付款", false},
        {"汉堡王(人民广场店)", "汉堡王", "商户消费", false},
        {"外婆家(来福士店)", "堂食", "商户消费", false},
        {"太二酸菜鱼", "堂食", "商户消费", false},
        {"呷哺呷哺(中山公园店)", "火锅", "商户消费", false},
        {"吉野家", "牛肉饭", "商户消费", false},
        {"星巴克(陆家嘴店)", "星巴克", "商户消费", false},
        {"瑞幸咖啡(世纪大道店)", "生椰拿铁", "商户消费", false},
        {"瑞幸咖啡(张江店)", "美式", "商户消费", false},
        {"喜茶(来福士店)", "多肉葡萄", "商户消费", false},
        {"奈雪的茶", "霸气橙子", "商户消费", false},
        {"蜜雪冰城", "柠檬水", "扫二维码付款", false},
        {"霸王茶姬", "伯牙绝弦", "商户消费", false},
        {"古茗", "奶茶", "商户消费", false},
        {"Manner Coffee", "拿铁", "商户消费", false},
        {"美团", "美团外卖订单", "商户消费", false},
        {"美团", "美团外卖订单", "商户消费", false},
        {"饿了么", "饿了么订单", "商户消费", false},
        {"饿了么", "饿了么订单", "商户消费", false},
        {"滴滴出行", "快车行程", "商户消费", false},
        {"滴滴出行", "快车行程", "商户消费", false},
        {"高德打车", "打车订单", "商户消费", false},
        {"曹操出行", "行程", "商户消费", false},
        {"哈啰出行", "单车骑行卡", "商户消费", false},
        {"上海地铁", "乘车码", "商户消费", false},
        {"中国铁路网络有限公司", "火车票", "商户消费", false},
        {"携程旅行网", "机票", "商户消费", false},
        {"中国东方航空", "机票", "商户消费", false},
        {"春秋航空", "机票", "商户消费", false},
        {"中国石化", "加油", "商户消费", false},
        {"中国石油昆仑好客", "加油", "商户消费", false},
        {"国网上海市电力公司", "电费", "商户消费", false},
        {"上海城投水务", "水费", "商户消费", false},
        {"上海燃气", "燃气费", "商户消费", false},
        {"中国移动", "话费充值", "商户消费", false},
        {"中国联通", "宽带续费", "商户消费", false},
        {"中国电信", "话费", "商户消费", false},
        {"京东", "京东商城订单", "商户消费", false},
        {"京东", "京东商城订单", "商户消费", false},
        {"天猫", "天猫超市", "商户消费", false},
        {"淘宝", "淘宝订单", "商户消费", false},
        {"拼多多", "拼多多订单", "商户消费", false},
        {"拼多多", "拼多多订单", "商户消费", false},
        {"唯品会", "订单", "商户消费", false},
        {"抖音电商", "抖音商城订单", "商户消费", false},
        {"盒马鲜生", "盒马", "商户消费", false},
        {"盒马鲜生", "盒马", "商户消费", false},
        {"永辉超市", "购物", "扫二维码付款", false},
        {"沃尔玛", "购物", "商户消费", false},
        {"家乐福", "购物", "商户消费", false},
        {"大润发", "购物", "商户消费", false},
        {"山姆会员商店", "购物", "商户消费", false},
        {"全家FamilyMart", "便利店", "商户消费", false},
        {"罗森", "便利店", "商户消费", false},
        {"叮咚买菜", "买菜", "商户消费", false},
        {"叮咚买菜", "买菜", "商户消费", false},
        {"朴朴超市", "订单", "商户消费", false},
        {"上海市第六人民医院", "挂号费", "商户消费", false},
        {"复旦大学附属华山医院", "门诊缴费", "商户消费", false},
        {"大参林药房", "药品", "扫二维码付款", false},
        {"老百姓大药房", "药品", "商户消费", false},
        {"益丰大药房", "药品", "商户消费", false},
        {"社区卫生服务中心", "诊疗费", "扫二维码付款", false},
        {"万科物业", "物业费", "商户消费", false},
        {"碧桂园服务", "物业费", "商户消费", false},
        {"绿城物业服务", "停车费", "商户消费", false},
        {"上海市实验小学", "餐费", "商户消费", false},
        {"阳光幼儿园", "保教费", "扫二维码付款", false},
        {"新东方", "课程", "商户消费", false},
        {"学而思", "课程", "商户消费", false},
        {"张三", "/", "转账", false},
        {"妈妈", "/", "亲属卡交易", false},
        {"李四", "/", "微信红包", true},
        {"王五", "/", "转账", true},
        {"理财通", "收益", "理财通", true},
    };
    QList<BillFixtureRow> rows;
    int n = 0;
    for (const Spent& spent : kMonth) {
        ++n;
        // All values follow from n, so the bill is the same on every run. Row 1 is 2026-10-02
        // 09:01:00 with 42.50, since 5 + 37 % 400 is 42. The remainders keep the day within 1 to
        // 30, the hour within 8 to 20 and the amount within 5.50 to 404.50, so each row is valid
        // however long the table gets.
        rows.append({QStringLiteral("2026-10-%1 %2:%3:00")
                         .arg(1 + n % 30, 2, 10, QLatin1Char('0'))
                         .arg(8 + n % 13, 2, 10, QLatin1Char('0'))
                         .arg(n % 60, 2, 10, QLatin1Char('0')),
                     QString::fromUtf8(spent.Kind), QString::fromUtf8(spent.Counterparty),
                     QString::fromUtf8(spent.Goods),
                     spent.Income ? QStringLiteral("收入") : QStringLiteral("支出"),
                     QString::number(5 + (n * 37) % 400) + QStringLiteral(".50"),
                     QStringLiteral("支付成功"), QStringLiteral("4200%1").arg(n)});
    }
    return rows;
}

} // namespace

class TestImportRules : public QObject {
    Q_OBJECT

private slots:
    void rowsLandWhereTheShippedRulesSay_data();
    void rowsLandWhereTheShippedRulesSay();
    void familyRuleOfOneImportPlacesTheNext();
    void rowSetByHandOverridesItsCategory();
    void matcherOrder_data();
    void matcherOrder();
    void matcherAgreesWithAWalkThroughTheRules();
    void familyMonthMostlyLandsInNamedItems();
};

void TestImportRules::rowsLandWhereTheShippedRulesSay_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<QList<Expected>>("rows");
    QTest::newRow("Alipay CSV") << int(Layout::AlipayCsv) << AlipayRows();
    QTest::newRow("WeChat CSV") << int(Layout::WeChatCsv) << WeChatRows();
    QTest::newRow("WeChat XLSX") << int(Layout::WeChatXlsx) << WeChatRows();
}

// Every row lands in an item of the delivered catalogue: none is made, least
// of all one named after a transaction kind; a second import adds nothing.
void TestImportRules::rowsLandWhereTheShippedRulesSay() {
    QFETCH(int, layout);
    QFETCH(QList<Expected>, rows);
    // Must exist before the catalogue is read and the plan is made, since both work on the ledger
    // it sets up.
    LedgerFixture ledger;
    const QStringList catalogue = Catalogue();
    const Bill bill = ReadIn(Layout(layout), RowsOf(rows));
    const ImportPlan plan = PlanImport(bill);
    // Checked first because the loop uses one index for the plan and the expected rows. The plan
    // must therefore also keep the order of the bill.
    QCOMPARE(plan.Rows.size(), rows.size());
    qsizetype unclassified = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(plan.Items[i].Item, rows[i].Item);
        QCOMPARE(BasisText(plan.Items[i]), rows[i].Basis);
        QVERIFY(!plan.Items[i].New);
        // The comparison adds 1 or 0. The Alipay rows give 1 and the WeChat rows give 2, one
        // expense and one income, and that number must appear in the summary text.
        unclassified += rows[i].Basis == u"未分类";
    }
    QVERIFY(PlanCountsText(plan).contains(QStringLiteral("\n未分类 %1 条。").arg(unclassified)));
    // The default mapping is passed on unchanged, as if the user accepted every suggestion.
    RunImport(plan, DefaultMapping(plan));
    QCOMPARE(Catalogue(), catalogue);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(),
             qlonglong(rows.size()));
    // The same bill is built and read afresh, and its plan must be empty because every row is
    // already in the ledger.
    QVERIFY(PlanImport(ReadIn(Layout(layout), RowsOf(rows))).Rows.isEmpty());
}

// A choice remembered as the family's rule wins over the shipped rules in the
// next month's bill.
void TestImportRules::familyRuleOfOneImportPlacesTheNext() {
    LedgerFixture ledger;
    const QString counterparty = QStringLiteral("美团外卖");
    const ImportPlan first = PlanImport(ReadIn(Layout::WeChatCsv, RowsOf(WeChatRows())));
    ImportOverrides overrides;
    // The key is the row's index in the plan, so 0 is the 美团外卖 row. The override places that row
    // alone; the learned rule on the next line is what reaches later bills.
    overrides.RowItems.insert(0, QStringLiteral("买菜"));
    overrides.Learned.append(FamilyRule(counterparty, QStringLiteral("买菜")));
    RunImport(first, DefaultMapping(first), overrides);

    // A new time and order number make this another transaction and not a repeat of the first one,
    // which the plan would leave out.
    BillFixtureRow next = WeChatRows().first().Row;
    next.Time = QStringLiteral("2026-12-03 19:00:00");
    next.Order = QStringLiteral("9901");
    const ImportPlan second = PlanImport(ReadIn(Layout::AlipayCsv, {next}));
    // Another source too: the rule is on the counterparty, whatever the app.
    QCOMPARE(second.Items[0].Item, QStringLiteral("买菜"));
    // The shipped rule for this shop has the same pattern, as the first WeChat row shows, so this
    // text fits either rule. Only the item tells them apart: 买菜 from the family's rule, 餐饮 from
    // the shipped one.
    QCOMPARE(BasisText(second.Items[0]), QStringLiteral("规则 \"美团外卖\""));
    // Checks the row of the first import, which was set by hand. The second bill is only planned
    // and never run, so a single row has this amount.
    QCOMPARE(ledger.Scalar(QStringLiteral("select SZItem from Base_SZ where JE=45.8")).toString(),
             QStringLiteral("买菜"));
}

// The category's box sets its rows, but not the row the user set by hand;
// an item the catalogue lacks is made once.
void TestImportRules::rowSetByHandOverridesItsCategory() {
    LedgerFixture ledger;
    const QString kind = QStringLiteral("商户消费");
    const QList<BillFixtureRow> rows{Row(kind, QStringLiteral("美团外卖"), QStringLiteral("午饭"),
                                         QStringLiteral("支出"), QStringLiteral("30"), 1),
                                     Row(kind, QStringLiteral("盒马"), QStringLiteral("蔬菜"),
                                         QStringLiteral("支出"), QStringLiteral("60"), 2),
                                     Row(kind, QStringLiteral("瑞幸"), QStringLiteral("咖啡"),
                                         QStringLiteral("支出"), QStringLiteral("9.9"), 3)};
    const ImportPlan plan = PlanImport(ReadIn(Layout::WeChatCsv, rows));
    QList<ImportMapping> mapping = DefaultMapping(plan);
    // All three rows share one category and direction, so they share one mapping entry, and
    // changing it speaks for all of them.
    QCOMPARE(mapping.size(), 1);
    // The delivered catalogue has no such item, so the import has to create it. The mapping also
    // has to beat the rules: by the shipped rule the 美团外卖 row would go to 餐饮.
    mapping[0].Item = QStringLiteral("家庭开销");
    ImportOverrides overrides;
    // Index 1 is the 盒马 row with the amount 60.
    overrides.RowItems.insert(1, QStringLiteral("买菜"));
    RunImport(plan, mapping, overrides);
    // Ordered by amount, the rows are 9.9, 30 and 60, that is the third, the first and the second
    // of the bill. So the row set by hand comes last in the expected text.
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(SZItem, ' ') from "
                                        "(select SZItem from Base_SZ order by JE)"))
                 .toString(),
             QStringLiteral("家庭开销 家庭开销 买菜"));
    QVERIFY(SZItemExists(QStringLiteral("家庭开销"), kExpenseType));
    // The transaction kind named the mapping entry but must not become an item itself.
    QVERIFY(!SZItemExists(kind, kExpenseType));
}

void TestImportRules::matcherOrder_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("goods");
    // The shipped rules are part of the list under test, so an empty value also says that none of
    // them matches. A shipped rule added later that matches one of these texts would change the
    // expectation.
    QTest::addColumn<QString>("fired"); // the item of the rule that fires, "" for none
    QTest::newRow("family before shipped") << QStringLiteral("支出") << QStringLiteral("星巴克")
                                           << QString() << QStringLiteral("娱乐");
    // The same text as in the row above, but the 星巴克 rule is for expenses, so an income must pass
    // it by.
    QTest::newRow("rule of another type")
        << QStringLiteral("收入") << QStringLiteral("星巴克") << QString() << QString();
    QTest::newRow("equals needs the whole text")
        << QStringLiteral("支出") << QStringLiteral("王师傅") << QString()
        << QStringLiteral("居住");
    QTest::newRow("equals, more around it")
        << QStringLiteral("支出") << QStringLiteral("王师傅家") << QString() << QString();
    // The pattern is the lower-case "apple", so this row also shows that a prefix ignores letter
    // case.
    QTest::newRow("prefix at the start") << QStringLiteral("支出") << QString()
                                         << QStringLiteral("Apple Music") << QStringLiteral("通讯");
    QTest::newRow("prefix inside")
        << QStringLiteral("支出") << QString() << QStringLiteral("订阅 Apple") << QString();
    QTest::newRow("contains, letter case aside")
        << QStringLiteral("支出") << QStringLiteral("上海KFC店") << QString()
        << QStringLiteral("餐饮");
    // Both rules match, each on its own field. In the list apple stands before kfc, so 通讯 wins:
    // the position of the rule decides, not the order of the fields.
    QTest::newRow("the earlier of two matches")
        << QStringLiteral("支出") << QStringLiteral("上海kfc") << QStringLiteral("apple")
        << QStringLiteral("通讯");
}

// The indexed lookup gives what a walk through the rules in order would.
void TestImportRules::matcherOrder() {
    QFETCH(QString, type);
    QFETCH(QString, counterparty);
    QFETCH(QString, goods);
    QFETCH(QString, fired);
    // FamilyRule gives a whole-text rule on the counterparty; the next lines turn it into a prefix
    // rule on the goods.
    ClassifyRule apple = FamilyRule(QStringLiteral("apple"), QStringLiteral("通讯"));
    apple.Field = RuleField::Goods;
    apple.Match = RuleMatch::Prefix;
    ClassifyRule kfc = FamilyRule(QStringLiteral("kfc"), QStringLiteral("餐饮"));
    kfc.Match = RuleMatch::Contains;
    ClassifyRule starbucks = FamilyRule(QStringLiteral("星巴克"), QStringLiteral("娱乐"));
    starbucks.Match = RuleMatch::Contains;
    // The position in this list is the priority. The family's rules come first and the shipped
    // ones are appended after them, which is what lets 星巴克 give 娱乐.
    QList<ClassifyRule> rules{
        starbucks, FamilyRule(QStringLiteral("王师傅"), QStringLiteral("居住")), apple, kfc};
    rules += ShippedRules();
    const RuleMatcher matcher(rules);
    const ClassifyRule* rule = matcher.Match(type, {counterparty, goods, QString(), QString()});
    // Match returns null when no rule fires, which is compared as an empty item name.
    QCOMPARE(rule ? rule->Item : QString(), fired);
}

// Patterns that overlap, nest and share their starts and ends, each text
// looked up by the matcher and by a walk through the rules in order.
void TestImportRules::matcherAgreesWithAWalkThroughTheRules() {
    // Short pieces that contain one another, in Latin and Chinese, with one capital letter, so
    // that an index over the patterns meets many partial and overlapping hits.
    const QStringList pieces{QStringLiteral("ab"),   QStringLiteral("b"),  QStringLiteral("abc"),
                             QStringLiteral("bca"),  QStringLiteral("c"),  QStringLiteral("中国"),
                             QStringLiteral("国网"), QStringLiteral("中"), QStringLiteral("A"),
                             QStringLiteral("cab"),  QStringLiteral("网"), QStringLiteral("bb")};
    QList<ClassifyRule> rules;
    for (int n = 0; n < 60; ++n) {
        ClassifyRule rule;
        // Field changes with every rule and the kind of match with every third, so nine rules in a
        // row cover all nine combinations.
        rule.Field = RuleField(n % 3);
        rule.Match = RuleMatch((n / 3) % 3);
        // Since 7 and 12 share no factor, twelve rules in a row use each piece once. Every fourth
        // rule gets a second piece: n = 8 takes pieces[8] and pieces[3], which makes "Abca", while
        // n = 1 takes only pieces[7].
        rule.Pattern =
            pieces[(qsizetype(n) * 7) % pieces.size()] + (n % 4 ? QString() : pieces[n % 5]);
        rule.Type = n % 5 == 0 ? kIncomeType : kExpenseType;
        // The item is the rule's own index, so comparing items compares which rule fired, even
        // where two rules have equal patterns.
        rule.Item = QString::number(n);
        rules.append(rule);
    }
    // The plain reference the matcher is held to: the first rule in list order that hits, with
    // case folded on both sides. An empty type lets rules of either type through, and an empty
    // result means that none hit.
    const auto walk = [&](const QString& type, const RuleTexts& texts) -> QString {
        for (const ClassifyRule& rule : rules) {
            if (!type.isEmpty() && rule.Type != type) continue;
            const QString text = texts[std::size_t(rule.Field)].toCaseFolded();
            const QString pattern = rule.Pattern.toCaseFolded();
            const bool hit = rule.Match == RuleMatch::Equals   ? text == pattern
                             : rule.Match == RuleMatch::Prefix ? text.startsWith(pattern)
                                                               : text.contains(pattern);
            if (hit) return rule.Item;
        }
        return {};
    };
    const RuleMatcher matcher(rules);
    // A fixed seed gives the same texts on every run, so a failing round can be repeated.
    quint32 seed = 7;
    // The product is meant to wrap at 32 bits. The lowest bits of such a generator repeat after a
    // few steps, so they are shifted out before the remainders are taken.
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    int matched = 0;
    for (int round = 0; round < 3000; ++round) {
        RuleTexts texts;
        // Fills the three fields the rules above use, each with zero to three pieces. The piece
        // count is drawn once, when the inner loop starts, and empty texts are part of the test.
        for (std::size_t field = 0; field < 3; ++field)
            for (quint32 piece = next() % 4; piece > 0; --piece)
                texts[field] += pieces[next() % pieces.size()];
        // One round in three or so has no type, which exercises the lookup across both types.
        const QString type = QStringList{QString(), kIncomeType, kExpenseType}[int(next() % 3)];
        const ClassifyRule* rule = matcher.Match(type, texts);
        const QString expected = walk(type, texts);
        QVERIFY2((rule ? rule->Item : QString()) == expected,
                 qPrintable(texts[0] + u'|' + texts[1] + u'|' + texts[2] + u'|' + type));
        // Counts the rounds in which some rule fired. Without the check after the loop, the test
        // could pass on texts that match nothing.
        matched += !expected.isEmpty();
    }
    QVERIFY(matched > 1000); // the texts meet the rules often, not only by chance
}

// The shipped rules alone put nearly every row of an everyday month into a
// named item; what is left is money between people.
void TestImportRules::familyMonthMostlyLandsInNamedItems() {
    LedgerFixture ledger;
    const QList<BillFixtureRow> rows = FamilyMonth();
    const ImportPlan plan = PlanImport(ReadIn(Layout::WeChatCsv, rows));
    // No row may be dropped on the way, or the share computed below would be taken over the wrong
    // number of rows.
    QCOMPARE(plan.Rows.size(), rows.size());
    QStringList left;
    for (qsizetype i = 0; i < plan.Rows.size(); ++i) {
        const PlannedItem& item = plan.Items[i];
        // A row counts as placed only if a rule chose its item and that item is not the 其他 one of
        // its type. A rule that merely points to 其他 does not improve the figure.
        if (item.Basis != ItemBasis::Rule || item.Item == UnclassifiedItem(plan.Rows[i].Type))
            left.append(plan.Rows[i].Counterparty);
    }
    const double placed = 1.0 - double(left.size()) / double(rows.size());
    qInfo("shipped rules place %.1f%% of %lld rows; left: %s", 100 * placed, qlonglong(rows.size()),
          qPrintable(left.join(QStringLiteral("、"))));
    // With the 81 rows of the table, 8 may be left over, which gives 0.901; a ninth brings it down
    // to 0.889 and fails. The message lists the counterparties that still need a rule.
    QVERIFY2(placed >= 0.9, qPrintable(left.join(QStringLiteral("、"))));
}

QTEST_MAIN(TestImportRules)
#include "test_import_rules.moc"
