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

enum class Layout { AlipayCsv, WeChatCsv, WeChatXlsx };

struct Expected {
    BillFixtureRow Row;
    QString Item;
    QString Basis;
};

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

QList<BillFixtureRow> RowsOf(const QList<Expected>& expected) {
    QList<BillFixtureRow> rows;
    for (const Expected& e : expected)
        rows << e.Row;
    return rows;
}

Bill ReadIn(Layout layout, const QList<BillFixtureRow>& rows) {
    switch (layout) {
    case Layout::AlipayCsv:
        return ReadBillBytes(AlipayCsv(rows), QStringLiteral("alipay.csv"));
    case Layout::WeChatCsv:
        return ReadBillBytes(WeChatCsv(rows), QStringLiteral("wechat.csv"));
    case Layout::WeChatXlsx:
        break;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wechat.xlsx"));
    WriteWeChatXlsx(path, rows);
    return ReadBill(path);
}

QStringList Catalogue() {
    return SZItemNames(kIncomeType) + SZItemNames(kExpenseType);
}

ClassifyRule FamilyRule(const QString& counterparty, const QString& item) {
    ClassifyRule rule;
    rule.Match = RuleMatch::Equals;
    rule.Pattern = counterparty;
    rule.Type = kExpenseType;
    rule.Item = item;
    return rule;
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
    LedgerFixture ledger;
    const QStringList catalogue = Catalogue();
    const Bill bill = ReadIn(Layout(layout), RowsOf(rows));
    const ImportPlan plan = PlanImport(bill);
    QCOMPARE(plan.Rows.size(), rows.size());
    qsizetype unclassified = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(plan.Items[i].Item, rows[i].Item);
        QCOMPARE(BasisText(plan.Items[i]), rows[i].Basis);
        QVERIFY(!plan.Items[i].New);
        unclassified += rows[i].Basis == u"未分类";
    }
    QVERIFY(PlanCountsText(plan).contains(QStringLiteral("\n未分类 %1 条。").arg(unclassified)));
    RunImport(plan, DefaultMapping(plan));
    QCOMPARE(Catalogue(), catalogue);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(),
             qlonglong(rows.size()));
    QVERIFY(PlanImport(ReadIn(Layout(layout), RowsOf(rows))).Rows.isEmpty());
}

// A choice remembered as the family's rule wins over the shipped rules in the
// next month's bill.
void TestImportRules::familyRuleOfOneImportPlacesTheNext() {
    LedgerFixture ledger;
    const QString counterparty = QStringLiteral("美团外卖");
    const ImportPlan first = PlanImport(ReadIn(Layout::WeChatCsv, RowsOf(WeChatRows())));
    ImportOverrides overrides;
    overrides.RowItems.insert(0, QStringLiteral("买菜"));
    overrides.Learned.append(FamilyRule(counterparty, QStringLiteral("买菜")));
    RunImport(first, DefaultMapping(first), overrides);

    BillFixtureRow next = WeChatRows().first().Row;
    next.Time = QStringLiteral("2026-12-03 19:00:00");
    next.Order = QStringLiteral("9901");
    const ImportPlan second = PlanImport(ReadIn(Layout::AlipayCsv, {next}));
    // Another source too: the rule is on the counterparty, whatever the app.
    QCOMPARE(second.Items[0].Item, QStringLiteral("买菜"));
    QCOMPARE(BasisText(second.Items[0]), QStringLiteral("规则 \"美团外卖\""));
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
    QCOMPARE(mapping.size(), 1);
    mapping[0].Item = QStringLiteral("家庭开销");
    ImportOverrides overrides;
    overrides.RowItems.insert(1, QStringLiteral("买菜"));
    RunImport(plan, mapping, overrides);
    QCOMPARE(ledger
                 .Scalar(QStringLiteral("select group_concat(SZItem, ' ') from "
                                        "(select SZItem from Base_SZ order by JE)"))
                 .toString(),
             QStringLiteral("家庭开销 家庭开销 买菜"));
    QVERIFY(SZItemExists(QStringLiteral("家庭开销"), kExpenseType));
    QVERIFY(!SZItemExists(kind, kExpenseType));
}

void TestImportRules::matcherOrder_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("fired"); // the item of the rule that fires, "" for none
    QTest::newRow("family before shipped") << QStringLiteral("支出") << QStringLiteral("星巴克")
                                           << QString() << QStringLiteral("娱乐");
    QTest::newRow("rule of another type")
        << QStringLiteral("收入") << QStringLiteral("星巴克") << QString() << QString();
    QTest::newRow("equals needs the whole text")
        << QStringLiteral("支出") << QStringLiteral("王师傅") << QString()
        << QStringLiteral("居住");
    QTest::newRow("equals, more around it")
        << QStringLiteral("支出") << QStringLiteral("王师傅家") << QString() << QString();
    QTest::newRow("prefix at the start") << QStringLiteral("支出") << QString()
                                         << QStringLiteral("Apple Music") << QStringLiteral("通讯");
    QTest::newRow("prefix inside")
        << QStringLiteral("支出") << QString() << QStringLiteral("订阅 Apple") << QString();
    QTest::newRow("contains, letter case aside")
        << QStringLiteral("支出") << QStringLiteral("上海KFC店") << QString()
        << QStringLiteral("餐饮");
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
    ClassifyRule apple = FamilyRule(QStringLiteral("apple"), QStringLiteral("通讯"));
    apple.Field = RuleField::Goods;
    apple.Match = RuleMatch::Prefix;
    ClassifyRule kfc = FamilyRule(QStringLiteral("kfc"), QStringLiteral("餐饮"));
    kfc.Match = RuleMatch::Contains;
    ClassifyRule starbucks = FamilyRule(QStringLiteral("星巴克"), QStringLiteral("娱乐"));
    starbucks.Match = RuleMatch::Contains;
    QList<ClassifyRule> rules{
        starbucks, FamilyRule(QStringLiteral("王师傅"), QStringLiteral("居住")), apple, kfc};
    rules += ShippedRules();
    const RuleMatcher matcher(rules);
    const ClassifyRule* rule = matcher.Match(type, {counterparty, goods, QString(), QString()});
    QCOMPARE(rule ? rule->Item : QString(), fired);
}

QTEST_MAIN(TestImportRules)
#include "test_import_rules.moc"
