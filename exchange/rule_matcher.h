#pragma once
// Which rule gives a row its item. The family's rules come first in their
// order, then the shipped list in its order; the first rule of the row's type
// whose text matches wins. A bill of 100k rows meets hundreds of rules, so
// the rules are indexed: equal texts by a hash, "contains" and "starts with"
// by their first character, so a row looks only at the rules that could match
// at each of its characters.
#include "store/classify_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <vector>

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

class RuleMatcher {
public:
    explicit RuleMatcher(QList<purso::ClassifyRule> rules);

    // The first rule that matches, of type (any type when empty); nullptr when none.
    const purso::ClassifyRule* Match(const QString& type, const RuleTexts& texts) const;

private:
    struct FieldIndex {
        QHash<QString, QList<int>> Equal; // folded text → ranks, ascending
        // Contains and prefix rules by the first UTF-16 unit of their text:
        // a unit's bucket (or -1) read straight from a table of every unit,
        // as a row looks one up at each of its characters.
        std::vector<int> BucketOf;
        std::vector<QList<int>> FirstChar;
    };
    int Best(const FieldIndex& index, const QString& text, const QString& type, int best) const;

    QList<purso::ClassifyRule> rules_; // in rank order
    QList<QString> folded_;            // each rule's text, case folded
    std::array<FieldIndex, 4> fields_;
};
