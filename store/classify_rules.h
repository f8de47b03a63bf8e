#pragma once
// The rules that give an imported row its item: which of the row's texts a
// rule reads, how it matches, and the type and item it gives. The ledger
// keeps the family's own rules and which shipped rules the family switched
// off; the shipped list itself comes with the program (exchange/).
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace purso {

enum class RuleField { Counterparty, Goods, Category, Kind };
enum class RuleMatch { Contains, Equals, Prefix };

struct ClassifyRule {
    qint64 Id = 0; // the family's rule in the ledger; 0 for a shipped one
    bool Shipped = false;
    RuleField Field = RuleField::Counterparty;
    RuleMatch Match = RuleMatch::Contains;
    QString Pattern;
    QString Type; // "收入" or "支出": the rule places only rows of this type
    QString Item;
    double Order = 0; // the family's rules run by it; the shipped ones in their list's order
    bool Enabled = true;
};

// The stored names ("counterparty", "contains", …), and the names shown.
QString RuleFieldKey(RuleField field);
QString RuleMatchKey(RuleMatch match);
std::optional<RuleField> RuleFieldFromKey(const QString& key);
std::optional<RuleMatch> RuleMatchFromKey(const QString& key);
QString RuleFieldText(RuleField field); // 交易对方, 商品说明, 交易分类, 交易类型
QString RuleMatchText(RuleMatch match); // 包含, 等于, 开头是
// What a shipped rule is known by when switched off: its field, match, text and type.
QString ShippedRuleKey(const ClassifyRule& rule);

// The family's rules in their order.
QList<ClassifyRule> FamilyRules();
// The keys of the shipped rules the family switched off.
QSet<QString> SwitchedOffShippedRules();

// Refuses (EConvertError, in Chinese) a rule without text, of another type
// than 收入 or 支出, or without an item.
void CheckRule(const ClassifyRule& rule);
// Adds the rules after the family's last, in one transaction; returns the
// first one's id.
qint64 AddFamilyRules(const QList<ClassifyRule>& rules);
void UpdateFamilyRule(const ClassifyRule& rule);
void DeleteFamilyRule(qint64 id);
// The two family rules trade places in the order.
void SwapFamilyRules(const ClassifyRule& first, const ClassifyRule& second);
void SetShippedRuleEnabled(const ClassifyRule& rule, bool enabled);

} // namespace purso
