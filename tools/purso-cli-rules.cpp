// The rules that give imported rows their items, from the command line:
// list, add, delete, and try a text against them, as the rules dialog does.
#include "exchange/rule_matcher.h"
#include "store/classify_rules.h"
#include "tools/purso-cli.h"

namespace {

using purso::ClassifyRule;

// Two sets of rules meet here: the family's, known by their id, and the shipped ones, known by
// their order. RunRules hands the arguments from the subcommand onwards to one handler, which
// opens the ledger for reading (list, test) or writing (add, delete). Adding and deleting touch
// family rules only. A test prints its hit with the same RuleLine as the listing, so the rule can
// be found there by its number. Wrong options throw UsageError, and a number that no family rule
// has throws EConvertError.
const QStringList kTypes{QStringLiteral("收入"), QStringLiteral("支出")};

// "12" for the family's rule of that id, "内置3" for the third shipped one.
QString RuleNumber(const ClassifyRule& rule) {
    // The prefix keeps the two numberings apart, as a shipped rule's order may equal a family
    // rule's id. DeleteRule reads its argument as a plain number, so "内置3" cannot delete family
    // rule 3.
    return rule.Shipped ? QStringLiteral("内置%1").arg(qint64(rule.Order))
                        : QString::number(rule.Id);
}

// 编号, 来源, 启用, 字段, 方式, 文字, 类型, 项目, tab apart.
QString RuleLine(const ClassifyRule& rule) {
    return QStringList{RuleNumber(rule),
                       rule.Shipped ? QStringLiteral("内置") : QStringLiteral("家庭"),
                       rule.Enabled ? QStringLiteral("启用") : QStringLiteral("停用"),
                       purso::RuleFieldText(rule.Field),
                       purso::RuleMatchText(rule.Match),
                       rule.Pattern,
                       rule.Type,
                       rule.Item}
        .join(u'\t');
}

// Without --type the result is empty if the caller does not require one; TestRule passes that on
// to mean either type. An option that is given but empty is still refused, since kTypes has no
// such entry.
QString TypeOf(const CommandParser& parser, bool required) {
    const QString option = QStringLiteral("type");
    if (!parser.IsSet(option)) {
        if (required) throw UsageError(QStringLiteral("缺少 --type（收入或支出）"));
        return {};
    }
    QString type = parser.Value(option);
    if (!kTypes.contains(type))
        throw UsageError(QStringLiteral("--type 只能是“收入”或“支出”，不能是“%1”").arg(type));
    return type;
}

int ListRules(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli rules list [--family]"),
        QStringLiteral(
            "列出分类规则，先家庭的规则、后内置的规则，按生效的先后，每行一条：编号、来源、"
            "启用或停用、字段、方式、文字、类型、项目，以制表符分隔。"),
        QStringLiteral("  purso-cli rules list\n  purso-cli rules list --family"));
    parser.Add(QCommandLineOption(QStringLiteral("family"), QStringLiteral("只列出家庭的规则。")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    const bool familyOnly = parser.IsSet(QStringLiteral("family"));
    const LedgerSession session(programDir, LedgerAccess::Read);
    // Printed in the order the store gives, which the help promises is the order in which the
    // rules take effect; sorting the rows would break that.
    for (const ClassifyRule& rule : familyOnly ? purso::FamilyRules() : AllRules())
        PrintOut(RuleLine(rule));
    return kExitDone;
}

// Makes one family rule from two positional texts, the text to match and then the item. "--type 支出
// 房东 居住" gives field counterparty, match contains, pattern 房东 and item 居住.
int AddRule(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral(
            "purso-cli rules add [--field 字段] [--match 方式] --type 收入|支出 文字 项目"),
        QStringLiteral("添加一条家庭的分类规则，排在家庭的规则最后，先于内置的规则生效。"),
        QStringLiteral(
            "  purso-cli rules add --type 支出 房东 居住\n"
            "  purso-cli rules add --field goods --match prefix --type 支出 幼儿园 教育"));
    parser.Add(ValueOption(
        QStringLiteral("field"),
        QStringLiteral("规则读的字段：counterparty（交易对方，默认）、goods（商品说明）、"
                       "category（交易分类）或 kind（交易类型）。"),
        QStringLiteral("字段")));
    parser.Add(ValueOption(
        QStringLiteral("match"),
        QStringLiteral("匹配方式：contains（包含，默认）、equals（等于）或 prefix（开头是）。"),
        QStringLiteral("方式")));
    parser.Add(ValueOption(QStringLiteral("type"), QStringLiteral("规则适用的类型：收入或支出。"),
                           QStringLiteral("类型")));
    parser.AddPositional(QStringLiteral("文字"), QStringLiteral("要匹配的文字。"));
    parser.AddPositional(QStringLiteral("项目"), QStringLiteral("匹配的记录记到的收支项目。"));
    if (!parser.Parse(arguments)) return kExitDone;
    // The indexing of texts further down relies on exactly two having been asked for here.
    const QStringList texts = parser.Positionals(2);
    ClassifyRule rule;
    // The default is a key like those the user types and goes through the same lookup, so it must
    // stay one that RuleFieldFromKey knows; the same holds for the match below.
    const QString field = parser.IsSet(QStringLiteral("field"))
                              ? parser.Value(QStringLiteral("field"))
                              : QStringLiteral("counterparty");
    const QString match = parser.IsSet(QStringLiteral("match"))
                              ? parser.Value(QStringLiteral("match"))
                              : QStringLiteral("contains");
    const auto fieldKey = purso::RuleFieldFromKey(field);
    const auto matchKey = purso::RuleMatchFromKey(match);
    // Both lookups can come back empty for an unknown word, so these two checks must stay ahead of
    // the lines that dereference the results.
    if (!fieldKey)
        throw UsageError(
            QStringLiteral("--field 只能是 counterparty、goods、category 或 kind，不能是“%1”")
                .arg(field));
    if (!matchKey)
        throw UsageError(
            QStringLiteral("--match 只能是 contains、equals 或 prefix，不能是“%1”").arg(match));
    rule.Field = *fieldKey;
    rule.Match = *matchKey;
    rule.Type = TypeOf(parser, true);
    // Spaces around a quoted argument are dropped from the text and the item alike; those inside
    // stay.
    rule.Pattern = texts[0].trimmed();
    rule.Item = texts[1].trimmed();
    const LedgerSession session(programDir, LedgerAccess::Write);
    // The store takes a list, here of one rule. The id it returns is printed, being the number
    // that DeleteRule expects.
    const qint64 id = purso::AddFamilyRules({rule});
    PrintOut(QStringLiteral("已添加规则 %1：%2%3“%4”→ %5 %6")
                 .arg(id)
                 .arg(purso::RuleFieldText(rule.Field), purso::RuleMatchText(rule.Match),
                      rule.Pattern, rule.Type, rule.Item));
    return kExitDone;
}

// Looks the number up among the family's rules before deleting, so a wrong one is reported as
// typed and a shipped rule is never found.
int DeleteRule(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(QStringLiteral("purso-cli rules delete 编号"),
                         QStringLiteral("删除一条家庭的分类规则（编号见 purso-cli rules list）。"
                                        "内置的规则不能删除，可在“分类规则…”中停用。"),
                         QStringLiteral("  purso-cli rules delete 3"));
    parser.AddPositional(QStringLiteral("编号"), QStringLiteral("家庭规则的编号。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString number = parser.Positionals(1).constFirst();
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    const LedgerSession session(programDir, LedgerAccess::Write);
    const QList<ClassifyRule> rules = purso::FamilyRules();
    // A failed conversion leaves id at 0; testing ok in the comparison keeps such a text from
    // matching any rule.
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [&](const ClassifyRule& rule) { return ok && rule.Id == id; });
    if (found == rules.end())
        throw EConvertError(
            QStringLiteral(
                "没有编号为“%1”的家庭规则（purso-cli rules list --family 列出家庭的规则）")
                .arg(number));
    purso::DeleteFamilyRule(id);
    PrintOut(QStringLiteral("已删除规则 %1").arg(id));
    return kExitDone;
}

// Tries one text in place of a whole imported row, changing nothing in the ledger.
int TestRule(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli rules test [--type 收入|支出] 文字"),
        QStringLiteral(
            "试一试：把文字当作交易对方、商品说明、交易分类和交易类型，显示先生效的那条规则。"),
        QStringLiteral("  purso-cli rules test 美团外卖\n  purso-cli rules test --type 收入 工资"));
    parser.Add(ValueOption(QStringLiteral("type"), QStringLiteral("只看该类型的规则。"),
                           QStringLiteral("类型")));
    parser.AddPositional(QStringLiteral("文字"), QStringLiteral("要试的文字。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString text = parser.Positionals(1).constFirst();
    const QString type = TypeOf(parser, false);
    const LedgerSession session(programDir, LedgerAccess::Read);
    // Kept as a named local, so that the matcher is still there while the rule behind the returned
    // pointer is printed.
    const RuleMatcher matcher(RulesInForce());
    const ClassifyRule* rule = matcher.Match(type, TriedTexts(text));
    // No match is an answer and not a failure: the exit code is the same as for a hit, so a script
    // has to read the output to tell them apart.
    if (!rule) {
        PrintOut(QStringLiteral("没有规则匹配“%1”，将记为未分类").arg(text));
        return kExitDone;
    }
    PrintOut(RuleLine(*rule));
    return kExitDone;
}

QString RulesOverview() {
    return QStringLiteral("用法：purso-cli rules 子命令 [选项]\n"
                          "导入账单时给每条记录选收支项目的分类规则。\n\n"
                          "子命令：\n"
                          "  list    列出分类规则\n"
                          "  add     添加一条家庭的规则\n"
                          "  delete  删除一条家庭的规则\n"
                          "  test    试一试：一段文字由哪条规则分类\n\n"
                          "“purso-cli rules 子命令 --help”显示该子命令的帮助。\n\n"
                          "示例：\n"
                          "  purso-cli rules add --type 支出 房东 居住\n"
                          "  purso-cli rules test 美团外卖");
}

} // namespace

// Expects the command's own name first: {"rules", "test", "工资"} gives sub "test" and rest {"test",
// "工资"}. With nothing after "rules" sub is empty, which has its own message at the end.
int RunRules(const QString& programDir, const QStringList& arguments) {
    const QString sub = arguments.value(1);
    const QStringList rest = arguments.mid(1);
    if (sub == QStringLiteral("list")) return ListRules(programDir, rest);
    if (sub == QStringLiteral("add")) return AddRule(programDir, rest);
    if (sub == QStringLiteral("delete")) return DeleteRule(programDir, rest);
    if (sub == QStringLiteral("test")) return TestRule(programDir, rest);
    if (sub == QStringLiteral("--help") || sub == QStringLiteral("-h")) {
        PrintOut(RulesOverview());
        return kExitDone;
    }
    if (sub.isEmpty()) throw UsageError(QStringLiteral("缺少子命令：list、add、delete 或 test"));
    throw UsageError(QStringLiteral("未知子命令：rules %1").arg(sub));
}
