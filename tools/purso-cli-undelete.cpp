// The most recent deletion of a number, kept for 90 days, put back.
#include "store/deleted_entries.h"
#include "tools/purso-cli.h"

// Puts one deleted entry back by its voucher number, opening the ledger for writing only once the
// arguments are parsed; the number printed is the one the store returns, which need not be the one
// asked for.
int RunUndelete(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli undelete 单号"),
        QStringLiteral("恢复该单号最近一次被删除的收支记录（保留 90 天）。单号空着时记录用原单号，"
                       "已被占用时取当天同类型的下一个单号；显示恢复后的收支单号。"),
        QStringLiteral("  purso-cli undelete ZC240305001"));
    parser.AddPositional(QStringLiteral("单号"), QStringLiteral("被删除记录的收支单号。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString dh = parser.Positionals(1).front();
    const LedgerSession session(programDir, LedgerAccess::Write);
    PrintOut(purso::RestoreLatestDeletedOf(dh));
    return kExitDone;
}
