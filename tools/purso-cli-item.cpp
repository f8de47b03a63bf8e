// The item catalogue from the command line, kept by the rules and the
// messages of 收支项目设置: list, add, rename and delete.
#include "common/core/text.h"
#include "store/item_changes.h"
#include "store/item_rules.h"
#include "store/ledger.h"
#include "tools/purso-cli.h"

namespace {

// The word after "item" picks one of four functions, each with its own parser and its own ledger
// session. They check the type against kTypes before opening that session, so a wrong type is
// reported without touching the ledger. List opens it for reading, the other three for writing.
// Rename and delete first turn the typed name into the stored spelling, because the calls that
// follow work on that name. A wrong command line ends in UsageError, a change the catalogue
// refuses in EConvertError.
const QStringList kTypes{QStringLiteral("收入"), QStringLiteral("支出")};

QCommandLineOption TypeOption(const QString& name, const QString& description) {
    return ValueOption(name, description, QStringLiteral("类型"));
}

// The type an option names; empty when it is not given. The page offers only
// the two types, so any other text is a wrong command line.
QString TypeOf(const CommandParser& parser, const QString& option) {
    // Callers treat the empty result differently: ListItems takes it as both types, rename and
    // delete reject it through RequireType, and AddItem hands it to CheckItemEdit. An explicit
    // --type "" is not in kTypes and throws, so it is never mistaken for a missing option.
    if (!parser.IsSet(option)) return {};
    QString type = parser.Value(option);
    if (!kTypes.contains(type))
        throw UsageError(QStringLiteral("--%1 只能是“收入”或“支出”，不能是“%2”").arg(option, type));
    return type;
}

// The stored name of the item the user means: the name as given, or as
// stored in another letter case, which the database takes as the same item.
QString StoredItem(const QString& name, const QString& type) {
    // Reads the catalogue, so a LedgerSession must already be open.
    const QStringList names = SZItemNames(type);
    // The exact spelling goes first; otherwise a name differing only in case could be picked
    // although the typed one is stored too.
    if (names.contains(name)) return name;
    // Qt folds case beyond ASCII letters, which a database need not do. A match therefore counts
    // only if SZItemExists also finds the name as typed.
    for (const QString& stored : names)
        if (stored.compare(name, Qt::CaseInsensitive) == 0 && SZItemExists(name, type))
            return stored;
    throw EConvertError(
        QStringLiteral("没有%1项目“%2”（purso-cli item list 列出所有收支项目）").arg(type, name));
}

void RequireType(const QString& type) {
    if (type.isEmpty()) throw UsageError(QStringLiteral("缺少 --type（收入或支出）"));
}

// Turns a fault into an exception, so the change written after a Refuse call runs only when the
// check returned None.
void Refuse(ItemEdit edit, ItemFault fault) {
    if (fault != ItemFault::None) throw EConvertError(ItemFaultMessage(edit, fault));
}

int ListItems(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli item list [--type 收入|支出]"),
        QStringLiteral(
            "列出收支项目，每行一个：类型、制表符、项目名称，按收入登记、支出登记列出的顺序。"),
        QStringLiteral("  purso-cli item list\n  purso-cli item list --type 支出"));
    parser.Add(TypeOption(QStringLiteral("type"), QStringLiteral("只列出该类型的项目。")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    const QString only = TypeOf(parser, QStringLiteral("type"));
    const LedgerSession session(programDir, LedgerAccess::Read);
    // The order of kTypes puts income items before expense items; within a type the order is that
    // of SZItemNames.
    for (const QString& type : kTypes)
        if (only.isEmpty() || type == only)
            for (const QString& name : SZItemNames(type))
                PrintOut(type + u'\t' + name);
    return kExitDone;
}

int AddItem(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(QStringLiteral("purso-cli item add --type 收入|支出 名称"),
                         QStringLiteral("添加收支项目，检查与收支项目设置的“添加”相同。"),
                         QStringLiteral("  purso-cli item add --type 支出 宠物"));
    parser.Add(TypeOption(QStringLiteral("type"), QStringLiteral("项目的类型：收入或支出。")));
    parser.AddPositional(QStringLiteral("名称"), QStringLiteral("项目名称，两端的空格不算。"));
    if (!parser.Parse(arguments)) return kExitDone;
    // Trimmed before the check, so the name checked is the very one stored: " 宠物 " becomes "宠物".
    const QString name = Trim(parser.Positionals(1).constFirst());
    const QString type = TypeOf(parser, QStringLiteral("type"));
    const LedgerSession session(programDir, LedgerAccess::Write);
    Refuse(ItemEdit::Add, CheckItemEdit(ItemEdit::Add, name, type));
    AddSZItem(name, type);
    PrintOut(QStringLiteral("已添加%1项目“%2”").arg(type, name));
    return kExitDone;
}

int RenameItem(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli item rename --type 收入|支出 [--new-type 收入|支出] 名称 "
                       "新名称"),
        QStringLiteral("修改收支项目的名称或类型，检查与收支项目设置的“修改”相同。"
                       "已记的收支记录保留原来的项目名称；定期收支和预算随项目改名"
                       "（改为收入项目时预算删除）。"),
        QStringLiteral("  purso-cli item rename --type 支出 买菜 菜市场\n"
                       "  purso-cli item rename --type 支出 --new-type 收入 红包 红包"));
    parser.Add(TypeOption(QStringLiteral("type"), QStringLiteral("项目现在的类型。")));
    parser.Add(TypeOption(QStringLiteral("new-type"), QStringLiteral("修改后的类型；默认不变。")));
    parser.AddPositional(QStringLiteral("名称"), QStringLiteral("项目现在的名称。"));
    parser.AddPositional(QStringLiteral("新名称"),
                         QStringLiteral("修改后的名称，两端的空格不算。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QStringList names = parser.Positionals(2);
    const QString type = TypeOf(parser, QStringLiteral("type"));
    RequireType(type);
    // Without --new-type the item keeps its type. With it the name may stay the same: "--type 支出
    // --new-type 收入 红包 红包" changes only the type.
    const QString newType = parser.IsSet(QStringLiteral("new-type"))
                                ? TypeOf(parser, QStringLiteral("new-type"))
                                : type;
    const QString newName = Trim(names[1]);
    const LedgerSession session(programDir, LedgerAccess::Write);
    const QString current = StoredItem(Trim(names[0]), type);
    // The check gets both the new pair and the current one. With "Food" stored and "food FOOD"
    // typed, current is "Food" and newName is "FOOD", so a change of letter case is compared with
    // the real stored name.
    Refuse(ItemEdit::Change, CheckItemEdit(ItemEdit::Change, newName, newType, current, type));
    purso::RenameItemWithDependents(current, type, newName, newType);
    PrintOut(QStringLiteral("已把%1项目“%2”改为%3项目“%4”").arg(type, current, newType, newName));
    return kExitDone;
}

int DeleteItem(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(QStringLiteral("purso-cli item delete --type 收入|支出 名称"),
                         QStringLiteral("删除收支项目，不再询问。记有该项目的收支记录不变；"
                                        "该项目的定期收支和预算一并删除。"),
                         QStringLiteral("  purso-cli item delete --type 收入 奖金"));
    parser.Add(TypeOption(QStringLiteral("type"), QStringLiteral("项目的类型。")));
    parser.AddPositional(QStringLiteral("名称"), QStringLiteral("项目名称。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString name = Trim(parser.Positionals(1).constFirst());
    const QString type = TypeOf(parser, QStringLiteral("type"));
    RequireType(type);
    const LedgerSession session(programDir, LedgerAccess::Write);
    const QString stored = StoredItem(name, type);
    // Collected before the deletion, which removes these dependents too; afterwards there would be
    // nothing left to name in the message.
    const QStringList dependents = purso::ItemDependents(stored, type);
    purso::DeleteItemWithDependents(stored, type);
    PrintOut(
        QStringLiteral("已删除%1项目“%2”").arg(type, stored) +
        (dependents.isEmpty() ? QString() : QStringLiteral("，一并删除") + dependents.join(u'、')));
    return kExitDone;
}

QString ItemOverview() {
    return QStringLiteral("用法：purso-cli item list|add|rename|delete [选项]\n"
                          "查看和修改收支项目，规则与收支项目设置相同。\n\n"
                          "  list    列出收支项目\n"
                          "  add     添加收支项目\n"
                          "  rename  修改收支项目的名称或类型\n"
                          "  delete  删除收支项目\n\n"
                          "“purso-cli item 子命令 --help”显示该子命令的帮助。\n\n"
                          "示例：\n"
                          "  purso-cli item list --type 支出\n"
                          "  purso-cli item add --type 支出 宠物");
}

} // namespace

int RunItem(const QString& programDir, const QStringList& arguments) {
    // value(1) gives an empty string when nothing follows "item", which the check for a missing
    // subcommand below relies on.
    const QString sub = arguments.value(1);
    // Keeps the subcommand as element 0, the place the command word has in the lists other
    // commands give to Parse.
    const QStringList rest = arguments.mid(1);
    if (sub == QStringLiteral("list")) return ListItems(programDir, rest);
    if (sub == QStringLiteral("add")) return AddItem(programDir, rest);
    if (sub == QStringLiteral("rename")) return RenameItem(programDir, rest);
    if (sub == QStringLiteral("delete")) return DeleteItem(programDir, rest);
    if (sub == QStringLiteral("--help") || sub == QStringLiteral("-h")) {
        PrintOut(ItemOverview());
        return kExitDone;
    }
    if (sub.isEmpty()) throw UsageError(QStringLiteral("缺少子命令：list、add、rename 或 delete"));
    throw UsageError(QStringLiteral("未知子命令：item %1").arg(sub));
}
