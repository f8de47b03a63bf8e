// A stored entry corrected: what the options give changes, the rest stays;
// checked as "修改收支记录" checks it and changed by EditSZ.
#include "common/core/text.h"
#include "store/entry_edit.h"
#include "store/ledger.h"
#include "tools/purso-cli.h"

namespace {

// The values are given by position, so their order must follow the members of EntryChange.
purso::EntryChange ChangeOf(const TSZItem& entry) {
    return {entry.SZType, entry.InDate, entry.SZItem, entry.JE, entry.Remark};
}

// An item named anew, or of a type it did not have, must be the catalogue's,
// as the dialog offers only those; an entry's own item stays allowed.
purso::EntryChange Changed(const CommandParser& parser, const TSZItem& entry) {
    // Starts as a copy of the stored values; each option given replaces one, and what is not given
    // stays as it was.
    purso::EntryChange change = ChangeOf(entry);
    // The type is settled first, since the amount is read and the item checked by its rules.
    // Without --type it is the stored entry's own.
    const purso::EntryTexts& kind = parser.IsSet(QStringLiteral("type"))
                                        ? TypeOption(parser.Value(QStringLiteral("type")))
                                        : purso::EntryTextsOf(entry.SZType);
    change.Type = kind.type;
    // IsSet is asked rather than whether the value is empty, so that --remark "" can clear a
    // remark instead of leaving it.
    if (parser.IsSet(QStringLiteral("date")))
        change.Date = DayOption(parser, QStringLiteral("date"));
    if (parser.IsSet(QStringLiteral("item")))
        change.Item = Trim(parser.Value(QStringLiteral("item")));
    if (parser.IsSet(QStringLiteral("amount")))
        change.Amount = AmountOption(parser.Value(QStringLiteral("amount")), kind);
    if (parser.IsSet(QStringLiteral("remark")))
        change.Remark = RemarkOption(parser.Value(QStringLiteral("remark")));
    // With only --amount given, the item is not looked up, even if it has since left the
    // catalogue. With only --type 收入 on an expense for 餐饮, the item is unchanged but must now
    // exist as an income item.
    if (change.Item != entry.SZItem || change.Type != entry.SZType)
        CheckCatalogued(change.Item, kind);
    return change;
}

} // namespace

// Only the arguments' form is checked before the ledger is opened; the option values wait for the
// stored entry, which supplies the type when --type is not given.
int RunEdit(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli edit 单号 [--type 收入|支出] [--date 日期] [--item 项目] "
                       "[--amount 金额] [--remark 备注]"),
        QStringLiteral("修改一条收支记录，只改所给的选项，检查与“修改收支记录”相同；余额随之调整。"
                       "日期或类型改变时，记录取新日期、新类型的下一个单号。成功时显示记录的"
                       "（新）收支单号。"),
        QStringLiteral("  purso-cli edit ZC240305001 --amount 36\n"
                       "  purso-cli edit ZC240305001 --date 2024-03-04 --remark 前一天的午饭"));
    parser.AddPositional(QStringLiteral("单号"), QStringLiteral("要修改的收支单号。"));
    parser.Add(ValueOption(QStringLiteral("type"), QStringLiteral("新的收支类型：收入或支出。"),
                           QStringLiteral("类型")));
    parser.Add(ValueOption(QStringLiteral("date"), QStringLiteral("新的日期，yyyy-MM-dd。"),
                           QStringLiteral("日期")));
    parser.Add(ValueOption(QStringLiteral("item"), QStringLiteral("新的收支项目。"),
                           QStringLiteral("项目")));
    parser.Add(ValueOption(QStringLiteral("amount"), QStringLiteral("新的金额，如 35.5。"),
                           QStringLiteral("金额")));
    parser.Add(ValueOption(QStringLiteral("remark"), QStringLiteral("新的备注。"),
                           QStringLiteral("备注")));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString dh = parser.Positionals(1).front();
    const LedgerSession session(programDir, LedgerAccess::Write);
    const purso::EntryChange change = Changed(parser, purso::StoredEntry(dh));
    // Prints the number of the entry EditSZ returns, not the one typed: a new date or type gives
    // the entry another number.
    PrintOut(purso::EditSZ(dh, change).DH);
    return kExitDone;
}
