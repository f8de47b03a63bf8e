#include "exchange/rule_matcher.h"

#include "common/core/errors.h"

#include <QFile>
#include <climits>

// The resource lives in this static library; naming it keeps it linked in.
static void InitShippedRules() {
    Q_INIT_RESOURCE(shipped_rules);
}

using purso::ClassifyRule;

const QList<ClassifyRule>& ShippedRules() {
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
    for (ClassifyRule rule : ShippedRules()) {
        rule.Enabled = !off.contains(purso::ShippedRuleKey(rule));
        rules.append(rule);
    }
    return rules;
}

QList<ClassifyRule> RulesInForce() {
    QList<ClassifyRule> rules = AllRules();
    rules.removeIf([](const ClassifyRule& rule) { return !rule.Enabled; });
    return rules;
}

RuleMatcher::RuleMatcher(QList<ClassifyRule> rules) : rules_(std::move(rules)) {
    folded_.reserve(rules_.size());
    for (int rank = 0; rank < int(rules_.size()); ++rank) {
        const ClassifyRule& rule = rules_[rank];
        const QString folded = rule.Pattern.toCaseFolded();
        folded_.append(folded);
        if (folded.isEmpty()) continue;
        FieldIndex& index = fields_[std::size_t(rule.Field)];
        if (rule.Match == purso::RuleMatch::Equals) {
            index.Equal[folded].append(rank);
            continue;
        }
        if (index.BucketOf.empty()) index.BucketOf.assign(0x10000, -1);
        int& bucket = index.BucketOf[folded.front().unicode()];
        if (bucket < 0) {
            bucket = int(index.FirstChar.size());
            index.FirstChar.emplace_back();
        }
        index.FirstChar[std::size_t(bucket)].append(rank);
    }
}

int RuleMatcher::Best(const FieldIndex& index, const QString& text, const QString& type,
                      int best) const {
    const auto fits = [&](int rank) { return type.isEmpty() || rules_[rank].Type == type; };
    const auto equal = index.Equal.constFind(text);
    if (equal != index.Equal.cend())
        for (const int rank : *equal) {
            if (rank >= best) break;
            if (fits(rank)) {
                best = rank;
                break;
            }
        }
    if (index.FirstChar.empty()) return best;
    const QStringView view(text);
    for (qsizetype at = 0; at < view.size(); ++at) {
        const int bucket = index.BucketOf[view[at].unicode()];
        if (bucket < 0) continue;
        for (const int rank : index.FirstChar[std::size_t(bucket)]) {
            if (rank >= best) break;
            if (at > 0 && rules_[rank].Match == purso::RuleMatch::Prefix) continue;
            if (fits(rank) && view.mid(at).startsWith(folded_[rank])) {
                best = rank;
                break;
            }
        }
    }
    return best;
}

namespace {

// The text case folded; most bills' texts are Chinese and fold to themselves,
// and then share the text instead of making a copy for every row.
QString Folded(const QString& text) {
    for (const QChar c : text)
        if (c.toCaseFolded() != c) return text.toCaseFolded();
    return text;
}

} // namespace

const ClassifyRule* RuleMatcher::Match(const QString& type, const RuleTexts& texts) const {
    int best = INT_MAX;
    for (std::size_t field = 0; field < texts.size(); ++field) {
        const FieldIndex& index = fields_[field];
        if (texts[field].isEmpty() || (index.Equal.isEmpty() && index.FirstChar.empty())) continue;
        best = Best(index, Folded(texts[field]), type, best);
    }
    return best == INT_MAX ? nullptr : &rules_[best];
}
