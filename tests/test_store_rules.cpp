// The family's classification rules kept in the ledger, on either engine:
// their order, changes, refusals, and the shipped rules switched off and on.
#include "common/core/errors.h"
#include "exchange/rule_matcher.h"
#include "store/classify_rules.h"
#include "tests/fixtures/ledger_fixture.h"

#include <QtTest>

using namespace purso;

namespace {

// The defaults make the commonest rule of these tests, an expense whose counterparty contains the
// pattern. The remaining fields keep what ClassifyRule starts them with.
ClassifyRule Rule(const QString& pattern, const QString& item,
                  const QString& type = QStringLiteral("支出"),
                  RuleField field = RuleField::Counterparty,
                  RuleMatch match = RuleMatch::Contains) {
    ClassifyRule rule;
    rule.Field = field;
    rule.Match = match;
    rule.Pattern = pattern;
    rule.Type = type;
    rule.Item = item;
    return rule;
}

// Joins pattern and item, as in "房东>居住", and keeps the list's order, so one comparison shows both
// the order and a changed item.
QStringList Patterns(const QList<ClassifyRule>& rules) {
    QStringList patterns;
    for (const ClassifyRule& rule : rules)
        patterns << rule.Pattern + u'>' + rule.Item;
    return patterns;
}

} // namespace

// Each test opens a ledger of its own, so rules added or switched off in one are not there in the
// next.
class TestStoreRules : public QObject {
    Q_OBJECT

private slots:
    void familyRulesKeepTheirOrderThroughChanges();
    void refusedRules_data();
    void refusedRules();
    void shippedRuleSwitchedOffAndOn();
};

void TestStoreRules::familyRulesKeepTheirOrderThroughChanges() {
    LedgerFixture ledger;
    QVERIFY(FamilyRules().isEmpty());
    AddFamilyRules({Rule(QStringLiteral("房东"), QStringLiteral("居住")),
                    Rule(QStringLiteral("老王"), QStringLiteral("餐饮"))});
    // A second call appends after the rules of the first and does not start the order anew. It
    // also uses a field and a match other than the defaults, to see both come back.
    AddFamilyRules({Rule(QStringLiteral("幼儿园"), QStringLiteral("教育"), QStringLiteral("支出"),
                         RuleField::Goods, RuleMatch::Prefix)});
    QList<ClassifyRule> rules = FamilyRules();
    // The parentheses around the list are needed: braces do not shield its commas from the
    // preprocessor, which would split it into more macro arguments.
    QCOMPARE(Patterns(rules), (QStringList{QStringLiteral("房东>居住"), QStringLiteral("老王>餐饮"),
                                           QStringLiteral("幼儿园>教育")}));
    QCOMPARE(rules[2].Field, RuleField::Goods);
    QCOMPARE(rules[2].Match, RuleMatch::Prefix);
    QVERIFY(!rules[0].Shipped);

    SwapFamilyRules(rules[1], rules[2]);
    // Read again because the earlier list still holds the rules as they were before the swap; the
    // positions used next are those of the new order.
    rules = FamilyRules();
    QCOMPARE(Patterns(rules),
             (QStringList{QStringLiteral("房东>居住"), QStringLiteral("幼儿园>教育"),
                          QStringLiteral("老王>餐饮")}));
    // After the swap position 2 is 老王. The copy keeps its Id, so the update changes that rule
    // where it stands and does not move it.
    rules[2].Item = QStringLiteral("人情往来");
    rules[2].Match = RuleMatch::Equals;
    UpdateFamilyRule(rules[2]);
    DeleteFamilyRule(rules[0].Id);
    rules = FamilyRules();
    QCOMPARE(Patterns(rules),
             (QStringList{QStringLiteral("幼儿园>教育"), QStringLiteral("老王>人情往来")}));
    QCOMPARE(rules[1].Match, RuleMatch::Equals);
    // The family's rules come before the shipped ones.
    QCOMPARE(RulesInForce().first().Pattern, QStringLiteral("幼儿园"));
    QCOMPARE(RulesInForce().size(), ShippedRules().size() + 2);
}

void TestStoreRules::refusedRules_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    // A pattern of blanks counts as no text. The other rows keep the pattern valid, so the type
    // and the item are reached and refused in their turn.
    QTest::newRow("no text") << QStringLiteral(" ") << QStringLiteral("支出")
                             << QStringLiteral("餐饮") << QStringLiteral("规则的文字不能为空!");
    QTest::newRow("another type") << QStringLiteral("老王") << QStringLiteral("转账")
                                  << QStringLiteral("餐饮")
                                  << QStringLiteral("规则的类型只能是收入或支出!");
    QTest::newRow("no item") << QStringLiteral("老王") << QStringLiteral("收入") << QString()
                             << QStringLiteral("规则的收支项目不能为空!");
}

void TestStoreRules::refusedRules() {
    QFETCH(QString, pattern);
    QFETCH(QString, type);
    QFETCH(QString, item);
    QFETCH(QString, message);
    LedgerFixture ledger;
    // Stays empty when nothing is thrown, so the comparison after the try also fails if the rules
    // are accepted.
    QString refusal;
    try {
        // A good rule beside the refused one: neither is stored.
        AddFamilyRules(
            {Rule(QStringLiteral("房东"), QStringLiteral("居住")), Rule(pattern, item, type)});
    } catch (const EConvertError& error) {
        refusal = error.Message();
    }
    QCOMPARE(refusal, message);
    QVERIFY(FamilyRules().isEmpty());
}

void TestStoreRules::shippedRuleSwitchedOffAndOn() {
    LedgerFixture ledger;
    const ClassifyRule shipped = ShippedRules().first();
    // Asks for the rules in force anew at each call, so one lambda serves before and after the
    // switch. It looks at the Shipped flag as well as the key, because a family rule would not
    // count here.
    const auto inForce = [&] {
        for (const ClassifyRule& rule : RulesInForce())
            if (rule.Shipped && ShippedRuleKey(rule) == ShippedRuleKey(shipped)) return true;
        return false;
    };
    QVERIFY(inForce());
    SetShippedRuleEnabled(shipped, false);
    SetShippedRuleEnabled(shipped, false); // twice is once
    // The switch is kept as a set of keys, so switching off twice leaves one key.
    QCOMPARE(SwitchedOffShippedRules(), QSet<QString>{ShippedRuleKey(shipped)});
    QVERIFY(!inForce());
    QVERIFY(FamilyRules().isEmpty()); // a switched-off shipped rule is no family rule
    // The full list still shows a switched-off rule, marked as not enabled, and so keeps its
    // length; the rules in force leave it out.
    const QList<ClassifyRule> all = AllRules();
    QCOMPARE(all.size(), ShippedRules().size());
    QVERIFY(!all.first().Enabled);
    // Switching on takes the key away again, which leaves nothing stored about the rule.
    SetShippedRuleEnabled(shipped, true);
    QVERIFY(SwitchedOffShippedRules().isEmpty());
    QVERIFY(inForce());
}

QTEST_MAIN(TestStoreRules)
#include "test_store_rules.moc"
