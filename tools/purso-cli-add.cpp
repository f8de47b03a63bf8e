// A new entry, checked as the entry pages check it, numbered as they number
// it and posted by SaveSZ.
#include "common/core/text.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "tools/purso-cli.h"

// Options that need no ledger are checked first, then the session is opened, the entry filled and
// checked, and only then saved.
int RunAdd(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli add --type 收入|支出 --item 项目 --amount 金额 [--date 日期] "
                       "[--remark 备注]"),
        QStringLiteral(
            "记一笔收入或支出，检查与收入登记、支出登记相同；收支项目须已在收支项目设置中"
            "登记为该类型。成功时显示所记的收支单号。"),
        QStringLiteral("  purso-cli add --type 支出 --item 餐饮 --amount 35.5\n"
                       "  purso-cli add --type 收入 --item 工资 --amount 8000 --date 2024-03-05 "
                       "--remark 三月工资"));
    parser.Add(ValueOption(QStringLiteral("type"), QStringLiteral("收支类型：收入或支出。"),
                           QStringLiteral("类型")));
    parser.Add(
        ValueOption(QStringLiteral("item"), QStringLiteral("收支项目。"), QStringLiteral("项目")));
    parser.Add(ValueOption(QStringLiteral("amount"), QStringLiteral("金额，如 35.5。"),
                           QStringLiteral("金额")));
    parser.Add(ValueOption(QStringLiteral("date"), QStringLiteral("日期，yyyy-MM-dd；默认为今天。"),
                           QStringLiteral("日期")));
    parser.Add(
        ValueOption(QStringLiteral("remark"), QStringLiteral("备注。"), QStringLiteral("备注")));
    if (!parser.Parse(arguments)) return kExitDone;
    // Called for its check alone: a stray argument throws, and the empty list is dropped.
    parser.Positionals(0);
    // Only --type has a test of its own here; a missing --item or --amount goes on as empty text
    // to the checks below.
    if (!parser.IsSet(QStringLiteral("type")))
        throw UsageError(QStringLiteral("缺少 --type（收入或支出）"));
    const purso::EntryTexts& kind = TypeOption(parser.Value(QStringLiteral("type")));
    const TDateTime day =
        parser.IsSet(QStringLiteral("date")) ? DayOption(parser, QStringLiteral("date")) : Date();

    // Write access throws when another instance holds the folder's lock or the connection turns
    // out to be read-only.
    const LedgerSession session(programDir, LedgerAccess::Write);
    TSZItem item;
    item.ZTName = QStringLiteral("A");
    item.InDate = day;
    item.SZType = kind.type;
    item.SZItem = Trim(parser.Value(QStringLiteral("item")));
    item.JE = AmountOption(parser.Value(QStringLiteral("amount")), kind);
    item.Remark = RemarkOption(parser.Value(QStringLiteral("remark")));
    // The number is made from the type's prefix and the entry's day, so both must be settled
    // before it.
    item.DH = NewDH(kind.prefix, day);
    purso::ValidateEntry(item);
    CheckCatalogued(item.SZItem, kind);
    SaveSZ(item);
    // Printed after SaveSZ has returned, so a number on stdout stands for an entry that was saved.
    PrintOut(item.DH);
    return kExitDone;
}
