// An entry deleted as the query page's "删除" deletes it: kept 90 days, so
// that purso-cli undelete (or the data page's "已删除的记录…") puts it back.
#include "store/deleted_entries.h"
#include "tools/purso-cli.h"

int RunDelete(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli delete 单号"),
        QStringLiteral("删除一条收支记录，与收支查询中的“删除”相同：余额不变；记录保留 90 天，"
                       "可用 purso-cli undelete 恢复。"),
        QStringLiteral("  purso-cli delete ZC240305001"));
    parser.AddPositional(QStringLiteral("单号"), QStringLiteral("要删除的收支单号。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString dh = parser.Positionals(1).front();
    const LedgerSession session(programDir, LedgerAccess::Write);
    if (purso::DeleteEntries({dh}).isEmpty())
        throw EDatabaseError(QStringLiteral("没有单号为“%1”的收支记录。").arg(dh));
    return kExitDone;
}
