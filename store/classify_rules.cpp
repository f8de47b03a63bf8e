/*
 * Keeps the classification rules in the ledger and turns their enums into stored key texts and
 * back. One listing query serves two kinds of row, told apart by Origin: the family's own rules,
 * and shipped rows, which record that a rule of the program's list is off. No helper goes on using
 * its prepared query after another has prepared one. Changes made of several statements run in one
 * transaction, so that they take effect together or not at all.
 */
#include "store/classify_rules.h"

#include "common/core/errors.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <array>

namespace purso {

namespace {

namespace sql = statements;

const QString kFamily = QStringLiteral("family");
const QString kShipped = QStringLiteral("shipped");

struct Names {
    const char* Key;
    const char16_t* Text;
};
// The entries stand in the order of RuleField, whose value is the index: Goods is 1 and so gives
// "goods". A new enumerator needs its entry here at the same place.
constexpr std::array<Names, 4> kFieldNames{{{"counterparty", u"交易对方"},
                                            {"goods", u"商品说明"},
                                            {"category", u"交易分类"},
                                            {"kind", u"交易类型"}}};
constexpr std::array<Names, 3> kMatchNames{
    {{"contains", u"包含"}, {"equals", u"等于"}, {"prefix", u"开头是"}}};

// The position found is the enum's value: "prefix" stands at 2 and gives RuleMatch::Prefix. The
// comparison minds case.
template <typename E, std::size_t N>
std::optional<E> FromKey(const std::array<Names, N>& names, const QString& key) {
    for (std::size_t i = 0; i < N; ++i)
        if (key == QLatin1String(names[i].Key)) return E(i);
    return std::nullopt;
}

// Binds the four parts that make up ShippedRuleKey. The item is left to the callers, as switching
// a shipped rule on binds none.
void BindRule(TADOQuery& query, const ClassifyRule& rule) {
    BindText(query, QStringLiteral("Field"), RuleFieldKey(rule.Field));
    BindText(query, QStringLiteral("MatchKind"), RuleMatchKey(rule.Match));
    BindText(query, QStringLiteral("Pattern"), rule.Pattern);
    BindText(query, QStringLiteral("SZType"), rule.Type);
}

// The order is a parameter of its own because a new family rule takes a fresh place, whatever
// rule.Order holds.
void InsertRule(const ClassifyRule& rule, const QString& origin, double order) {
    TADOQuery& query = PrepareShared({sql::kAddRule[0], sql::kAddRule[1]});
    BindText(query, QStringLiteral("Origin"), origin);
    BindRule(query, rule);
    BindText(query, QStringLiteral("SZItem"), rule.Item);
    BindFloat(query, QStringLiteral("Ord"), order);
    BindText(query, QStringLiteral("Enabled"),
             rule.Enabled ? QStringLiteral("1") : QStringLiteral("0"));
    query.ExecSQL();
}

// With no row the answer is 0, so the first family rule gets order 1.
double LastOrder() {
    TADOQuery& query = PrepareShared({sql::kLastRuleOrder});
    BindText(query, QStringLiteral("Origin"), kFamily);
    query.Open();
    const double last = query.IsEmpty() ? 0 : query.Fields(0).AsFloat();
    query.Close();
    return last;
}

void SetOrder(qint64 id, double order) {
    TADOQuery& query = PrepareShared({sql::kSetRuleOrder});
    BindFloat(query, QStringLiteral("Ord"), order);
    BindFloat(query, QStringLiteral("autoid"), double(id));
    query.ExecSQL();
}

QList<ClassifyRule> StoredRules(bool shipped) {
    TADOQuery& query = PrepareShared({sql::kAllRules});
    query.Open();
    QList<ClassifyRule> rules;
    for (; !query.Eof(); query.Next()) {
        // Any origin but "shipped" counts as the family's. Asked for family rules, a "shipped" row
        // compares true against false and is skipped.
        if ((query.FieldByName(QStringLiteral("Origin")).AsString() == kShipped) != shipped)
            continue;
        const auto field = RuleFieldFromKey(query.FieldByName(QStringLiteral("Field")).AsString());
        const auto match =
            RuleMatchFromKey(query.FieldByName(QStringLiteral("MatchKind")).AsString());
        if (!field || !match) continue; // of a newer program: left as it is
        ClassifyRule rule;
        rule.Id = qint64(query.FieldByName(QStringLiteral("autoid")).AsFloat());
        rule.Shipped = shipped;
        rule.Field = *field;
        rule.Match = *match;
        rule.Pattern = query.FieldByName(QStringLiteral("Pattern")).AsString();
        rule.Type = query.FieldByName(QStringLiteral("SZType")).AsString();
        rule.Item = query.FieldByName(QStringLiteral("SZItem")).AsString();
        rule.Order = query.FieldByName(QStringLiteral("Ord")).AsFloat();
        // Only an exact "0" means off; an empty text reads as on.
        rule.Enabled = query.FieldByName(QStringLiteral("Enabled")).AsString() != u"0";
        rules.append(rule);
    }
    query.Close();
    return rules;
}

} // namespace

QString RuleFieldKey(RuleField field) {
    return QLatin1String(kFieldNames[std::size_t(field)].Key);
}
QString RuleMatchKey(RuleMatch match) {
    return QLatin1String(kMatchNames[std::size_t(match)].Key);
}
std::optional<RuleField> RuleFieldFromKey(const QString& key) {
    return FromKey<RuleField>(kFieldNames, key);
}
std::optional<RuleMatch> RuleMatchFromKey(const QString& key) {
    return FromKey<RuleMatch>(kMatchNames, key);
}
QString RuleFieldText(RuleField field) {
    return QString::fromUtf16(kFieldNames[std::size_t(field)].Text);
}
QString RuleMatchText(RuleMatch match) {
    return QString::fromUtf16(kMatchNames[std::size_t(match)].Text);
}

// The item is no part of the key, so a shipped rule that is given another item stays switched off.
QString ShippedRuleKey(const ClassifyRule& rule) {
    return QStringList{RuleFieldKey(rule.Field), RuleMatchKey(rule.Match), rule.Pattern, rule.Type}
        .join(u'\n');
}

QList<ClassifyRule> FamilyRules() {
    return StoredRules(false);
}

QSet<QString> SwitchedOffShippedRules() {
    QSet<QString> keys;
    for (const ClassifyRule& rule : StoredRules(true))
        if (!rule.Enabled) keys.insert(ShippedRuleKey(rule));
    return keys;
}

// Trimming serves the test only: a pattern with blanks around it passes and is kept as given.
void CheckRule(const ClassifyRule& rule) {
    if (rule.Pattern.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("规则的文字不能为空!"));
    if (rule.Type != kIncomeType && rule.Type != kExpenseType)
        throw EConvertError(QStringLiteral("规则的类型只能是收入或支出!"));
    if (rule.Item.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("规则的收支项目不能为空!"));
}

// All rules are checked before the transaction starts, so one bad rule keeps the whole list out.
// After a last order of 5, three rules get 6, 7 and 8.
qint64 AddFamilyRules(const QList<ClassifyRule>& rules) {
    for (const ClassifyRule& rule : rules)
        CheckRule(rule);
    if (rules.isEmpty()) return 0;
    RunInTransaction(DM->ADOConnection1, [&] {
        double order = LastOrder();
        for (ClassifyRule rule : rules) {
            rule.Enabled = true;
            InsertRule(rule, kFamily, ++order);
        }
    });
    // The first id is found by position, which relies on the new rules coming last in the list:
    // with 10 rules stored after adding 3, it is the one at index 7.
    const QList<ClassifyRule> stored = FamilyRules();
    return stored.size() >= rules.size() ? stored[stored.size() - rules.size()].Id : 0;
}

// Order and Enabled are not bound, so the values the caller's rule holds for them are not used.
void UpdateFamilyRule(const ClassifyRule& rule) {
    CheckRule(rule);
    TADOQuery& query = PrepareShared({sql::kUpdateRule});
    BindRule(query, rule);
    BindText(query, QStringLiteral("SZItem"), rule.Item);
    BindFloat(query, QStringLiteral("autoid"), double(rule.Id));
    query.ExecSQL();
}

void DeleteFamilyRule(qint64 id) {
    TADOQuery& query = PrepareShared({sql::kDeleteRule});
    BindFloat(query, QStringLiteral("autoid"), double(id));
    query.ExecSQL();
}

// The orders come from the caller's copies and are not read again, so both must hold what is
// stored now. With orders 2 and 5, the first rule gets 5 and the second 2.
void SwapFamilyRules(const ClassifyRule& first, const ClassifyRule& second) {
    RunInTransaction(DM->ADOConnection1, [&] {
        SetOrder(first.Id, second.Order);
        SetOrder(second.Id, first.Order);
    });
}

void SetShippedRuleEnabled(const ClassifyRule& rule, bool enabled) {
    RunInTransaction(DM->ADOConnection1, [&] {
        // This statement runs for both directions, so that switching off starts from the
        // switched-on state and then adds its row.
        TADOQuery& query = PrepareShared({sql::kSwitchOnShippedRule});
        BindText(query, QStringLiteral("Origin"), kShipped);
        BindRule(query, rule);
        query.ExecSQL();
        if (!enabled) {
            // SwitchedOffShippedRules counts only rows that are not enabled, so the copy is marked
            // off before it is stored.
            ClassifyRule off = rule;
            off.Enabled = false;
            InsertRule(off, kShipped, rule.Order);
        }
    });
}

} // namespace purso
