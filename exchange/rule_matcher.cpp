/*
 * Collects the classification rules and finds the first one that fits a row. ShippedRules parses
 * the built-in list once, AllRules puts the family's rules before it, and RulesInForce drops the
 * disabled ones. RuleMatcher takes a rule's place in its list as its rank and files the pattern in
 * the automaton of its field; MatchRank then carries the best rank from field to field.
 */
#include "exchange/rule_matcher.h"

#include "common/core/errors.h"
#include "store/entry_rules.h"

#include <QFile>
#include <algorithm>

// The resource lives in this static library; naming it keeps it linked in.
static void InitShippedRules() {
    Q_INIT_RESOURCE(shipped_rules);
}

using purso::ClassifyRule;

const QList<ClassifyRule>& ShippedRules() {
    // Parsed on the first call. If that throws, the static stays unset and the next call parses
    // again.
    static const QList<ClassifyRule> rules = [] {
        InitShippedRules();
        QFile file(QStringLiteral(":/exchange/shipped_rules.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("程序缺少内置的分类规则"));
        QList<ClassifyRule> list;
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList cells = line.split(u'\t');
            // value() gives an empty text for a missing cell, so a short line reaches the size
            // check below instead of reading out of range.
            const auto field = purso::RuleFieldFromKey(cells.value(0));
            const auto match = purso::RuleMatchFromKey(cells.value(1));
            if (cells.size() != 5 || !field || !match)
                throw Exception(QStringLiteral("内置的分类规则有误：%1").arg(line));
            ClassifyRule rule;
            rule.Shipped = true;
            rule.Field = *field;
            rule.Match = *match;
            rule.Pattern = cells[2];
            rule.Type = cells[3];
            rule.Item = cells[4];
            // Numbered from 1 in file order.
            rule.Order = double(list.size() + 1);
            list.append(rule);
        }
        return list;
    }();
    return rules;
}

QList<ClassifyRule> AllRules() {
    QList<ClassifyRule> rules = purso::FamilyRules();
    const QSet<QString> off = purso::SwitchedOffShippedRules();
    // Works on a copy, so the shared shipped list keeps every rule enabled.
    for (ClassifyRule rule : ShippedRules()) {
        rule.Enabled = !off.contains(purso::ShippedRuleKey(rule));
        rules.append(rule);
    }
    return rules;
}

QList<ClassifyRule> RulesInForce() {
    QList<ClassifyRule> rules = AllRules();
    // Removal keeps the order, so family rules still rank ahead of shipped ones.
    rules.removeIf([](const ClassifyRule& rule) { return !rule.Enabled; });
    return rules;
}

RuleTexts TriedTexts(const QString& text, std::optional<purso::RuleField> field) {
    // Without a field the text stands in all four; otherwise the other three stay empty and
    // MatchRank skips them.
    if (!field) return {text, text, text, text};
    RuleTexts texts;
    texts[std::size_t(*field)] = text;
    return texts;
}

namespace {

// A rule's type as the automaton keeps it; an empty type asks for any (-1).
int TypeSlot(const QString& type) {
    if (type.isEmpty()) return -1;
    if (type == purso::kIncomeType) return 0;
    return type == purso::kExpenseType ? 1 : 2;
}

// The text case folded; most bills' texts are Chinese and fold to themselves,
// and then share the text instead of making a copy for every row.
QString Folded(const QString& text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // Returns at the first unit that folding would change; below 0x80 only A to Z can.
        if (unit < 0x80 ? (unit >= u'A' && unit <= u'Z')
                        : (unit < 0x3000 || unit >= 0xA000) && c.toCaseFolded() != c)
            return text.toCaseFolded(); // Chinese (U+3000 to U+9FFF) has no letter case
    }
    return text;
}

} // namespace

RuleMatcher::RuleMatcher(QList<ClassifyRule> rules) : rules_(std::move(rules)) {
    // Indexed by the number of the RuleMatch value, in which Equals comes before Prefix; the
    // assertion below stops the build if those numbers change.
    static constexpr std::array kWhere{PatternAutomaton::Where::Anywhere,
                                       PatternAutomaton::Where::Whole,
                                       PatternAutomaton::Where::AtStart};
    static_assert(int(purso::RuleMatch::Contains) == 0 && int(purso::RuleMatch::Equals) == 1 &&
                  int(purso::RuleMatch::Prefix) == 2);
    for (int rank = 0; rank < int(rules_.size()); ++rank) {
        const ClassifyRule& rule = rules_[rank];
        const QString folded = rule.Pattern.toCaseFolded();
        // Add needs at least one unit. The skipped rule still uses up its rank, so ranks remain
        // indexes into rules_.
        if (folded.isEmpty()) continue;
        // TypeSlot's -1 means "any" in a search and is no index for storing, so a rule without a
        // type is filed in slot 2.
        const int slot = rule.Type.isEmpty() ? 2 : TypeSlot(rule.Type);
        fields_[std::size_t(rule.Field)].Add(folded, kWhere[std::size_t(rule.Match)], slot, rank);
    }
    for (PatternAutomaton& field : fields_)
        field.Build();
}

int RuleMatcher::MatchRank(const QString& type, const RuleTexts& texts) const {
    const int slot = TypeSlot(type);
    int best = PatternAutomaton::kNone;
    for (std::size_t field = 0; field < texts.size(); ++field) {
        if (texts[field].isEmpty() || fields_[field].Empty()) continue;
        // Passing best along means a later field wins only with a lower rank: after rank 7, a
        // field whose best pattern ranks 9 returns without scanning its text.
        best = fields_[field].Best(Folded(texts[field]), slot, best);
    }
    return best == PatternAutomaton::kNone ? -1 : best;
}

// The pointer leads into rules_, so it must not outlive the matcher.
const ClassifyRule* RuleMatcher::Match(const QString& type, const RuleTexts& texts) const {
    const int rank = MatchRank(type, texts);
    return rank < 0 ? nullptr : &rules_[rank];
}
