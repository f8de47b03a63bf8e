// The budgets from the command line: set or clear an item's budget (or the
// total of all expense), for every month or for one, list them, and a
// month's state of each budget as the window "预算" shows it.
#include "common/core/numbers.h"
#include "store/budgets.h"
#include "store/chart_buckets.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/listing.h"
#include "tools/purso-cli.h"

namespace {

// Each name is kept once, because an option is added under it in one function and looked up in
// others.
const QString kMonthOption = QStringLiteral("month");
const QString kTotalOption = QStringLiteral("total");

// The total is kept as a budget whose item is the marker kTotalBudget; this puts words in the
// marker's place for the listings.
QString ItemName(const QString& item) {
    return item == purso::kTotalBudget ? QStringLiteral("全部支出（总预算）") : item;
}

// kStandingMonth in the month's place marks a budget for every month.
QString MonthName(const QString& month) {
    return month == purso::kStandingMonth ? QStringLiteral("每月") : month;
}

// "“餐饮”每月的预算", "全部支出在 2026-11 的预算".
QString BudgetName(const QString& item, const QString& month) {
    // The item and the month are filled into separate literals and then joined, so a "%1" within
    // an item's name is not replaced by the month.
    const QString subject =
        item == purso::kTotalBudget ? QStringLiteral("全部支出") : QStringLiteral("“%1”").arg(item);
    return subject + (month == purso::kStandingMonth ? QStringLiteral("每月的预算")
                                                     : QStringLiteral("在 %1 的预算").arg(month));
}

// The description is the caller's, since the month means something else to each command: what to
// set, clear, list or report.
void AddMonthOption(CommandParser& parser, const QString& description) {
    parser.Add(ValueOption(kMonthOption, description, QStringLiteral("yyyy-MM")));
}

// The --month option's month; without it, fallback.
QString MonthOption(const CommandParser& parser, const QString& fallback) {
    // The fallback is returned unchecked and carries the caller's meaning of no --month: every
    // month for set and clear, an empty string for list, the current month for status.
    if (!parser.IsSet(kMonthOption)) return fallback;
    QString month = parser.Value(kMonthOption);
    // MonthOfKey serves only as the check here; the text is passed on as it was typed.
    if (!purso::MonthOfKey(month).isValid())
        throw UsageError(QStringLiteral("--month 应是 yyyy-MM 形式的月份，不能是“%1”").arg(month));
    return month;
}

// The current month's key, the time of day cut off first.
QString ThisMonth() {
    return purso::MonthKey(DateTimeToDate(Now()));
}

// Adds only --total. The positionals are left to the callers, as set takes an amount besides the
// item.
void AddItemArguments(CommandParser& parser) {
    parser.Add(QCommandLineOption(kTotalOption, QStringLiteral("全部支出的总预算，代替项目。")));
}

// The budget's item: --total, or the first positional, an expense item of the catalogue.
QString ItemArgument(const CommandParser& parser, const QStringList& positionals) {
    // Must come before the positionals are touched: with "clear --total" the list is empty and
    // constFirst would have nothing to return, and with "set --total 5000" its first element is
    // the amount.
    if (parser.IsSet(kTotalOption)) return purso::kTotalBudget;
    QString item = positionals.constFirst().trimmed();
    // The item is looked up among the expense items of the ledger, so callers open their session
    // before they call this.
    if (!SZItemExists(item, purso::kExpenseType))
        throw EConvertError(QStringLiteral("没有名为“%1”的支出项目").arg(item));
    return item;
}

// The argument count, the amount and the month are checked before the ledger is opened; the item
// can be checked only afterwards, against the catalogue.
int SetBudgetCommand(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli budget set [--month yyyy-MM] 项目|--total 金额"),
        QStringLiteral("设定一个支出项目的预算：不给 --month 时为每月的预算，给出时只用于该月，"
                       "代替该月的每月预算。--total 设定全部支出的总预算。"),
        QStringLiteral("  purso-cli budget set 餐饮 800\n"
                       "  purso-cli budget set --month 2026-11 餐饮 1200\n"
                       "  purso-cli budget set --total 5000"));
    AddMonthOption(parser, QStringLiteral("只设定该月的预算。"));
    AddItemArguments(parser);
    parser.AddPositional(QStringLiteral("项目"), QStringLiteral("支出项目（用 --total 时不给）。"));
    parser.AddPositional(QStringLiteral("金额"), QStringLiteral("每月或该月的预算金额。"));
    if (!parser.Parse(arguments)) return kExitDone;
    // --total stands in for the item: "--total 5000" leaves one positional, "餐饮 800" two.
    const QStringList positionals = parser.Positionals(parser.IsSet(kTotalOption) ? 1 : 2);
    // The amount is last in both forms, so constLast finds it with or without an item.
    const double amount = purso::ReadBudgetAmount(positionals.constLast());
    const QString month = MonthOption(parser, purso::kStandingMonth);
    const LedgerSession session(programDir, LedgerAccess::Write);
    const QString item = ItemArgument(parser, positionals);
    purso::SetBudget(item, month, amount);
    PrintOut(QStringLiteral("已设定%1：%2 元").arg(BudgetName(item, month), FloatToStr(amount)));
    return kExitDone;
}

// Takes the same steps as set, without an amount. The month is part of what is cleared: without
// --month it is the budget for every month, with it the one set for that month alone.
int ClearBudgetCommand(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli budget clear [--month yyyy-MM] 项目|--total"),
        QStringLiteral("取消一个支出项目的每月预算，或给出 --month 时该月单独设定的预算。"),
        QStringLiteral("  purso-cli budget clear 餐饮\n"
                       "  purso-cli budget clear --month 2026-11 --total"));
    AddMonthOption(parser, QStringLiteral("只取消该月单独设定的预算。"));
    AddItemArguments(parser);
    parser.AddPositional(QStringLiteral("项目"), QStringLiteral("支出项目（用 --total 时不给）。"));
    if (!parser.Parse(arguments)) return kExitDone;
    // With --total nothing may be left over; otherwise the item is the one argument.
    const QStringList positionals = parser.Positionals(parser.IsSet(kTotalOption) ? 0 : 1);
    const QString month = MonthOption(parser, purso::kStandingMonth);
    const LedgerSession session(programDir, LedgerAccess::Write);
    const QString item = ItemArgument(parser, positionals);
    purso::ClearBudget(item, month);
    PrintOut(QStringLiteral("已取消%1").arg(BudgetName(item, month)));
    return kExitDone;
}

// Two listings in one command: without --month the budgets as stored, with it those in force in
// that month. Their columns differ: item, month, amount in the first; item, amount, source in the
// second.
int ListBudgets(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli budget list [--month yyyy-MM]"),
        QStringLiteral("列出设定的预算，每行一条：项目、月份（“每月”或 yyyy-MM）、金额，以制表符"
                       "分隔。给出 --month 时列出该月生效的预算：项目、金额、来源（本月或每月）。"),
        QStringLiteral("  purso-cli budget list\n  purso-cli budget list --month 2026-11"));
    AddMonthOption(parser, QStringLiteral("列出该月生效的预算。"));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    // The empty fallback tells "no --month" apart from a given month, and the test below picks the
    // listing by it.
    const QString month = MonthOption(parser, QString());
    const LedgerSession session(programDir, LedgerAccess::Read);
    if (month.isEmpty()) {
        for (const purso::StoredBudget& budget : purso::AllBudgets())
            PrintOut(QStringList{ItemName(budget.Item), MonthName(budget.Month),
                                 FloatToStr(budget.Amount)}
                         .join(u'\t'));
        return kExitDone;
    }
    const purso::MonthBudgets budgets = purso::ReadMonthBudgets(month);
    // The total goes in first, so that it heads the listing.
    QList<purso::BudgetLine> lines{budgets.Total};
    lines += budgets.Items;
    // A line without an amount has no budget in force and is passed over, which also makes reading
    // the optional valid. Override tells a budget set for this month from the one for every month.
    for (const purso::BudgetLine& line : lines)
        if (line.Amount)
            PrintOut(QStringList{ItemName(line.Item), FloatToStr(*line.Amount),
                                 line.Override ? QStringLiteral("本月") : QStringLiteral("每月")}
                         .join(u'\t'));
    return kExitDone;
}

// Unlike list, this prints a line for what has no budget too, with the cells that depend on one
// left empty.
int BudgetStatus(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli budget status [--month yyyy-MM]"),
        QStringLiteral(
            "一个月（默认本月）各项预算的执行：项目、预算、已用、剩余、执行比例，以制表符"
            "分隔；先是全部支出，后是有预算或有支出的项目。没有预算的格为空。"),
        QStringLiteral("  purso-cli budget status\n  purso-cli budget status --month 2026-11"));
    AddMonthOption(parser, QStringLiteral("该月的执行，默认本月。"));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    // No --month means the current month here, so there is a month to report on in either case.
    const QString month = MonthOption(parser, ThisMonth());
    const LedgerSession session(programDir, LedgerAccess::Read);
    const purso::MonthBudgets budgets = purso::ReadMonthBudgets(month);
    QList<purso::BudgetLine> lines{budgets.Total};
    // Only the items BudgetedItems picks are added, not all of budgets.Items as in list.
    lines += BudgetedItems(budgets);
    for (const purso::BudgetLine& line : lines) {
        // The share is a fraction and may be absent: 0.8534 is printed as "85.3%", an absent one
        // as an empty cell.
        const std::optional<double> share = line.Share();
        // The line has five cells whatever is missing, so a script can split it at the tabs and
        // count on their places. Left is called only when there is an amount to subtract from.
        PrintOut(QStringList{ItemName(line.Item),
                             line.Amount ? FloatToStr(*line.Amount) : QString(),
                             CentText(line.Spent), line.Amount ? CentText(line.Left()) : QString(),
                             share ? QString::number(*share * 100, 'f', 1) + u'%' : QString()}
                     .join(u'\t'));
    }
    return kExitDone;
}

QString BudgetOverview() {
    return QStringLiteral("用法：purso-cli budget 子命令 [选项]\n"
                          "支出项目每月的预算，及全部支出的总预算。\n\n"
                          "子命令：\n"
                          "  set     设定每月或某月的预算\n"
                          "  clear   取消每月或某月的预算\n"
                          "  list    列出设定的预算\n"
                          "  status  一个月各项预算的执行\n\n"
                          "“purso-cli budget 子命令 --help”显示该子命令的帮助。\n\n"
                          "示例：\n"
                          "  purso-cli budget set 餐饮 800\n"
                          "  purso-cli budget status --month 2026-11");
}

} // namespace

// The first argument is the command's own name, "budget", so the subcommand is at index 1. value
// gives an empty string when nothing follows, where indexing would go past the end.
int RunBudget(const QString& programDir, const QStringList& arguments) {
    const QString sub = arguments.value(1);
    // Parse takes the first element for the program's name, so the subcommand is left in that
    // place: "budget set 餐饮 800" is handed on as "set 餐饮 800".
    const QStringList rest = arguments.mid(1);
    if (sub == QStringLiteral("set")) return SetBudgetCommand(programDir, rest);
    if (sub == QStringLiteral("clear")) return ClearBudgetCommand(programDir, rest);
    if (sub == QStringLiteral("list")) return ListBudgets(programDir, rest);
    if (sub == QStringLiteral("status")) return BudgetStatus(programDir, rest);
    // Help for budget itself is answered here, as no CommandParser has seen the arguments yet;
    // "budget set --help" goes to the subcommand's parser.
    if (sub == QStringLiteral("--help") || sub == QStringLiteral("-h")) {
        PrintOut(BudgetOverview());
        return kExitDone;
    }
    // An empty name gets its own message, so that the last line always has a word to name as
    // unknown.
    if (sub.isEmpty()) throw UsageError(QStringLiteral("缺少子命令：set、clear、list 或 status"));
    throw UsageError(QStringLiteral("未知子命令：budget %1").arg(sub));
}
