#pragma once
// Which rule gives a row its item. The family's rules come first in their
// order, then the shipped list in its order; the first rule of the row's type
// whose text matches wins. A bill of 100k rows meets hundreds of rules, so
// the rules are indexed: "contains", "starts with" and "equals" in one
// automaton per field (exchange/pattern_automaton.h), so each field of a row
// is folded once and read once, whatever the number of rules.
#include "exchange/pattern_automaton.h"
#include "store/classify_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The program's own rules, as it ships them: every one enabled.
const QList<purso::ClassifyRule>& ShippedRules();

// The rules in force for an import: the family's, then the shipped ones not
// switched off.
QList<purso::ClassifyRule> RulesInForce();
// Every rule the rules dialog lists: the family's, then every shipped one
// with whether it is switched off.
QList<purso::ClassifyRule> AllRules();

// The texts of a row a rule may read, by purso::RuleField.
using RuleTexts = std::array<QString, 4>;

// What "试一试" (the rules dialog, purso-cli rules test) puts a text through:
// every field, or the one given.
RuleTexts TriedTexts(const QString& text, std::optional<purso::RuleField> field = std::nullopt);

class RuleMatcher {
public:
    explicit RuleMatcher(QList<purso::ClassifyRule> rules);

    // The first rule that matches, of type (any type when empty); nullptr when none.
    const purso::ClassifyRule* Match(const QString& type, const RuleTexts& texts) const;
    // The same rule's place in the list given; -1 when none.
    int MatchRank(const QString& type, const RuleTexts& texts) const;
    const purso::ClassifyRule& Rule(int rank) const { return rules_[rank]; }

private:
    QList<purso::ClassifyRule> rules_;       // in rank order
    std::array<PatternAutomaton, 4> fields_; // by purso::RuleField
};
