// A new entry, checked as the entry pages check it, numbered as they number
// it and posted by SaveSZ.
#include "common/core/text.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "tools/purso-cli.h"

#include <QRegularExpression>

namespace {

// The texts of the type: its voucher prefix and its messages.
const purso::EntryTexts& TextsOf(const QString& type) {
    try {
        return purso::EntryTextsOf(type);
    } catch (const purso::EEntryRefused&) {
        throw UsageError(QStringLiteral("--type 只能是“收入”或“支出”，不能是“%1”").arg(type));
    }
}

// The amount box takes only digits and one decimal point (EditKeyFilter):
// an amount the window could not be given is not taken here either.
bool TypableAmount(const QString& amount) {
    static const QRegularExpression typable(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return typable.match(amount).hasMatch();
}

} // namespace

int RunAdd(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli add --type 收入|支出 --item 项目 --amount 金额 [--date 日期] "
                       "[--remark 备注]"),
        QStringLiteral("记一笔收入或支出，检查与收入、支出页相同；收支项目须已在收支项目页中"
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
    parser.Positionals(0);
    if (!parser.IsSet(QStringLiteral("type")))
        throw UsageError(QStringLiteral("缺少 --type（收入或支出）"));
    const purso::EntryTexts& kind = TextsOf(parser.Value(QStringLiteral("type")));
    const TDateTime day =
        parser.IsSet(QStringLiteral("date")) ? DayOption(parser, QStringLiteral("date")) : Date();

    const LedgerSession session(programDir, LedgerAccess::Write);
    TSZItem item;
    item.ZTName = QStringLiteral("A");
    item.InDate = day;
    item.SZType = kind.type;
    item.SZItem = Trim(parser.Value(QStringLiteral("item")));
    const QString amount = Trim(parser.Value(QStringLiteral("amount")));
    if (!TypableAmount(amount))
        throw EConvertError(
            QStringLiteral("金额“%1”无效，只能由数字和一个小数点组成。").arg(amount));
    item.JE = purso::ReadEntryAmount(amount, kind);
    // A NUL or an escape sequence in a remark would cut or steer what lists it.
    item.Remark = parser.Value(QStringLiteral("remark"))
                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                      .replace(u'\n', QStringLiteral("\r\n"));
    purso::StripStrayControls(item.Remark);
    item.DH = NewDH(kind.prefix, day);
    purso::ValidateEntry(item);
    if (!SZItemExists(item.SZItem, kind.type))
        throw EConvertError(
            QStringLiteral("没有%1项目“%2”，请先在收支项目页中添加。").arg(kind.type, item.SZItem));
    SaveSZ(item);
    PrintOut(item.DH);
    return kExitDone;
}
