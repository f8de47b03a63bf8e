/*
 * Prints the balance that GetYE gives from a ledger opened for reading, with or without its unit.
 */
#include "common/core/numbers.h"
#include "store/ledger.h"
#include "tools/purso-cli.h"

int RunBalance(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(QStringLiteral("purso-cli balance [--raw]"),
                         QStringLiteral("显示账户余额，与 Purso 窗口所示相同，如“1500.75 元”。"),
                         QStringLiteral("  purso-cli balance\n  purso-cli balance --raw"));
    parser.Add(QCommandLineOption(QStringLiteral("raw"), QStringLiteral("只显示数字，不带“元”。")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    const LedgerSession session(programDir, LedgerAccess::Read);
    const QString number = FloatToStr(GetYE());
    // For 1500.75 this prints "1500.75 元", or with --raw "1500.75", which a script can take as a
    // number.
    PrintOut(parser.IsSet(QStringLiteral("raw")) ? number : number + QStringLiteral(" 元"));
    return kExitDone;
}
