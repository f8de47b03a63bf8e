// Recurring entries from the command line: list, add, pause, resume and
// delete the templates as "定期收支" does, and post everything due up to
// today (for a cron job), saying what was posted.
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/recurring.h"
#include "tools/purso-cli.h"

#include <QDate>

namespace {

using purso::DueOccurrence;
using purso::RecurringTemplate;

// Each run of the command carries out one subcommand on the recurring templates. RunRecurring
// picks the handler, and the handler parses its own arguments, returning before any ledger is
// opened when Parse says there is nothing more to do. Mistakes in the options are thrown as
// UsageError; an item or number that the ledger does not have is thrown as EConvertError once it
// is open. The session is a local of the handler, Read for list and the dry run and Write
// otherwise. The store calls take no ledger argument, so they are made only while that session is
// alive.
const QStringList kKinds{QStringLiteral("monthly"), QStringLiteral("weekly"),
                         QStringLiteral("yearly")};

// 编号, 类型, 项目, 金额, 周期, 开始日期, 状态, 备注, tab apart.
QString TemplateLine(const RecurringTemplate& recurring) {
    // An empty remark still leaves its tab, so a row splits into eight cells whatever the template
    // holds.
    return QStringList{QString::number(recurring.Id),
                       recurring.Type,
                       recurring.Item,
                       FloatToStr(recurring.Amount),
                       purso::ScheduleText(recurring.When),
                       recurring.When.First.toString(Qt::ISODate),
                       recurring.Paused ? QStringLiteral("暂停") : QStringLiteral("启用"),
                       recurring.Remark}
        .join(u'\t');
}

// 日期, 类型, 项目, 金额, 备注, then the voucher number when posted.
QString OccurrenceLine(const DueOccurrence& occurrence, const QString& dh = {}) {
    QStringList cells{occurrence.Due.toString(Qt::ISODate), occurrence.Type, occurrence.Item,
                      FloatToStr(occurrence.Amount), occurrence.Remark};
    // The voucher number goes in front. Posted rows thus have six cells with the date second,
    // while the rows of a dry run, which pass no number, have five and begin with the date.
    if (!dh.isEmpty()) cells.prepend(dh);
    return cells.join(u'\t');
}

// An option that is not given yields the fallback without any parsing. One that is given must be a
// whole number that fits an int, so "2.5", "abc" and an empty value throw. Only the form is judged
// here: "0" and "-3" come back as they are.
int IntOption(const CommandParser& parser, const QString& name, int fallback) {
    if (!parser.IsSet(name)) return fallback;
    bool ok = false;
    const int value = parser.Value(name).toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("--%1 应为整数，不能是“%2”").arg(name, parser.Value(name)));
    return value;
}

// Builds the schedule from the options alone, without the ledger. "--every 3 --day 15" gives
// monthly, Interval 3, Day 15, Month 1 and First today.
Schedule ScheduleOptions(const CommandParser& parser) {
    const QString kind = parser.IsSet(QStringLiteral("kind")) ? parser.Value(QStringLiteral("kind"))
                                                              : QStringLiteral("monthly");
    if (!kKinds.contains(kind))
        throw UsageError(
            QStringLiteral("--kind 只能是 monthly、weekly 或 yearly，不能是“%1”").arg(kind));
    Schedule when;
    // The position in kKinds is cast to the enum, "weekly" being 1, so kKinds must keep the order
    // of ScheduleKind's values. The check above rules out the -1 that indexOf gives for an unknown
    // word.
    when.Kind = ScheduleKind(kKinds.indexOf(kind));
    when.Interval = IntOption(parser, QStringLiteral("every"), 1);
    // The day is the one part of the schedule with no default; without this check the fallback
    // below would quietly put the entry on day 1.
    if (!parser.IsSet(QStringLiteral("day")))
        throw UsageError(QStringLiteral("缺少 --day（每月的几日、星期几或每年的几日）"));
    when.Day = IntOption(parser, QStringLiteral("day"), 1);
    // Read whatever the kind is. A yearly schedule without --month therefore falls in January, and
    // a monthly or weekly one simply carries the 1 along.
    when.Month = IntOption(parser, QStringLiteral("month"), 1);
    when.First = parser.IsSet(QStringLiteral("first"))
                     ? DateTimeToDate(DayOption(parser, QStringLiteral("first")))
                     : DateTimeToDate(Date());
    // Without --last the field keeps the value Schedule starts with, which the help text describes
    // as never ending.
    if (parser.IsSet(QStringLiteral("last")))
        when.Last = DateTimeToDate(DayOption(parser, QStringLiteral("last")));
    return when;
}

// Turns the options into an unsaved template. Whether the item exists is left to AddTemplate,
// since that question needs an open ledger.
RecurringTemplate TemplateOptions(const CommandParser& parser) {
    if (!parser.IsSet(QStringLiteral("type")))
        throw UsageError(QStringLiteral("缺少 --type（收入或支出）"));
    RecurringTemplate recurring;
    recurring.Type = parser.Value(QStringLiteral("type"));
    // Settled before the amount is read, because the type also chooses the entry texts handed to
    // ReadEntryAmount.
    if (recurring.Type != purso::kIncomeType && recurring.Type != purso::kExpenseType)
        throw UsageError(
            QStringLiteral("--type 只能是“收入”或“支出”，不能是“%1”").arg(recurring.Type));
    recurring.Item = Trim(parser.Value(QStringLiteral("item")));
    recurring.Amount = purso::ReadEntryAmount(parser.Value(QStringLiteral("amount")),
                                              purso::EntryTextsOf(recurring.Type));
    recurring.Remark = parser.Value(QStringLiteral("remark"));
    // Changes the field in place, so it has to come after the assignment and before the template
    // is returned.
    purso::StripStrayControls(recurring.Remark);
    recurring.When = ScheduleOptions(parser);
    return recurring;
}

int ListTemplates(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(QStringLiteral("purso-cli recurring list"),
                         QStringLiteral("列出定期收支，每行一笔：编号、类型、项目、金额、周期、"
                                        "开始日期、启用或暂停、备注，以制表符分隔。"),
                         QStringLiteral("  purso-cli recurring list"));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    const LedgerSession session(programDir, LedgerAccess::Read);
    for (const RecurringTemplate& recurring : purso::RecurringTemplates())
        PrintOut(TemplateLine(recurring));
    return kExitDone;
}

// Goes from what needs no ledger to what does: parse, build the template, open for writing, check
// the item, add. The template is stored only after the item check has passed.
int AddTemplate(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli recurring add --type 收入|支出 --item 项目 --amount 金额 "
                       "[--kind monthly|weekly|yearly] [--every N] --day 日 [--month 月] "
                       "[--first 日期] [--last 日期] [--remark 备注]"),
        QStringLiteral("添加一笔定期收支，检查与收入登记、支出登记相同；收支项目须已在收支项目"
                       "设置中登记为该类型。每月的日期大于当月天数时记在当月最后一天。"),
        QStringLiteral(
            "  purso-cli recurring add --type 支出 --item 居住 --amount 3200 --day 1 "
            "--remark 房租\n"
            "  purso-cli recurring add --type 收入 --item 工资 --amount 8000 --day 31\n"
            "  purso-cli recurring add --type 支出 --item 通讯 --amount 99 --kind monthly "
            "--every 3 --day 15\n"
            "  purso-cli recurring add --type 支出 --item 交通 --amount 50 --kind weekly --day 1\n"
            "  purso-cli recurring add --type 支出 --item 其他支出 --amount 1200 --kind yearly "
            "--month 2 --day 29"));
    parser.Add(ValueOption(QStringLiteral("type"), QStringLiteral("收支类型：收入或支出。"),
                           QStringLiteral("类型")));
    parser.Add(
        ValueOption(QStringLiteral("item"), QStringLiteral("收支项目。"), QStringLiteral("项目")));
    parser.Add(ValueOption(QStringLiteral("amount"), QStringLiteral("金额，如 3200。"),
                           QStringLiteral("金额")));
    parser.Add(ValueOption(QStringLiteral("kind"),
                           QStringLiteral("周期：monthly（每月，默认）、weekly（每周）或 yearly"
                                          "（每年）。"),
                           QStringLiteral("周期")));
    parser.Add(ValueOption(QStringLiteral("every"),
                           QStringLiteral("每几个月、几周或几年一次，默认 1。"),
                           QStringLiteral("N")));
    parser.Add(ValueOption(QStringLiteral("day"),
                           QStringLiteral("每月或每年的几日（1-31），每周的星期几（1 星期一 - 7 "
                                          "星期日）。"),
                           QStringLiteral("日")));
    parser.Add(ValueOption(QStringLiteral("month"), QStringLiteral("每年的几月（1-12）。"),
                           QStringLiteral("月")));
    parser.Add(ValueOption(QStringLiteral("first"),
                           QStringLiteral("开始日期，yyyy-MM-dd；默认为今天。"),
                           QStringLiteral("日期")));
    parser.Add(ValueOption(QStringLiteral("last"),
                           QStringLiteral("结束日期，yyyy-MM-dd；默认不结束。"),
                           QStringLiteral("日期")));
    parser.Add(
        ValueOption(QStringLiteral("remark"), QStringLiteral("备注。"), QStringLiteral("备注")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    // Read before the session below is opened, so a mistake in the options ends the command
    // without the ledger having been opened for writing.
    const RecurringTemplate recurring = TemplateOptions(parser);
    const LedgerSession session(programDir, LedgerAccess::Write);
    // The item is looked up together with its type: one registered only as income does not do for
    // an expense template.
    if (!SZItemExists(recurring.Item, recurring.Type))
        throw EConvertError(
            QStringLiteral("没有%1项目“%2”，请先在收支项目设置中添加（或用 purso-cli item add）。")
                .arg(recurring.Type, recurring.Item));
    const qint64 id = purso::AddRecurring(recurring);
    // The id is filled in first and the other four texts in a single arg call. That call does not
    // expand its own arguments again, so an item whose name contains "%3" is printed as it is.
    PrintOut(QStringLiteral("已添加定期收支 %1：%2 %3 %4，%5")
                 .arg(id)
                 .arg(recurring.Type, recurring.Item, FloatToStr(recurring.Amount),
                      purso::ScheduleText(recurring.When)));
    return kExitDone;
}

// pause, resume and delete: one template by its number.
int ChangeTemplate(const QString& programDir, const QStringList& arguments) {
    // The verb is read from the front of the list, which works because RunRecurring leaves the
    // subcommand's name there. It is needed before parsing, as the help text depends on it.
    const QString verb = arguments.value(0);
    // Anything but pause and resume is worded as a deletion, so this relies on RunRecurring
    // letting only the three verbs through. A fourth verb needs its own case here and in the
    // branch below.
    const QString done = verb == QStringLiteral("pause")    ? QStringLiteral("已暂停")
                         : verb == QStringLiteral("resume") ? QStringLiteral("已恢复")
                                                            : QStringLiteral("已删除");
    CommandParser parser(
        QStringLiteral("purso-cli recurring %1 编号").arg(verb),
        verb == QStringLiteral("delete")
            ? QStringLiteral("删除一笔定期收支（编号见 purso-cli recurring list）；已记的收支记录"
                             "保留。")
            : QStringLiteral("暂停或恢复一笔定期收支（编号见 purso-cli recurring list）。暂停期间"
                             "到期的不再补记。"),
        QStringLiteral("  purso-cli recurring %1 3").arg(verb));
    parser.AddPositional(QStringLiteral("编号"), QStringLiteral("定期收支的编号。"));
    if (!parser.Parse(arguments)) return kExitDone;
    const QString number = parser.Positionals(1).constFirst();
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    const LedgerSession session(programDir, LedgerAccess::Write);
    const QList<RecurringTemplate> templates = purso::RecurringTemplates();
    // A text that is not a number parses to 0, so ok is tested first and that 0 is never looked
    // up. An unknown number throws here, quoting what was typed, before anything is changed.
    if (!ok || std::none_of(templates.begin(), templates.end(),
                            [id](const RecurringTemplate& t) { return t.Id == id; }))
        throw EConvertError(
            QStringLiteral("没有编号为“%1”的定期收支（purso-cli recurring list 列出定期收支）")
                .arg(number));
    // The flag is true for pause and false for resume. Today's date goes along with both; the help
    // promises that what falls due during a pause is not made up later.
    if (verb == QStringLiteral("delete"))
        purso::DeleteRecurring(id);
    else
        purso::SetRecurringPaused(id, verb == QStringLiteral("pause"), DateTimeToDate(Date()));
    PrintOut(QStringLiteral("%1定期收支 %2").arg(done).arg(id));
    return kExitDone;
}

// Works out the due list once, up to and including today, then either prints it or posts that same
// list.
int PostDue(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral("purso-cli recurring post [--dry-run]"),
        QStringLiteral("把到今天为止到期的定期收支全部记账（在一次事务中，各记在到期的那天），"
                       "每行显示一笔：收支单号、日期、类型、项目、金额、备注。同一笔不会记两次，"
                       "适合放在 cron 中定时运行。"),
        QStringLiteral("  purso-cli recurring post\n  purso-cli recurring post --dry-run"));
    parser.Add(QCommandLineOption(QStringLiteral("dry-run"),
                                  QStringLiteral("只列出到期的定期收支，不记账。")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    const bool dryRun = parser.IsSet(QStringLiteral("dry-run"));
    // A dry run writes nothing, so read access is enough; it returns before PostOccurrences is
    // reached.
    const LedgerSession session(programDir, dryRun ? LedgerAccess::Read : LedgerAccess::Write);
    const QList<DueOccurrence> due = purso::DueOccurrences(DateTimeToDate(Date()));
    if (dryRun) {
        for (const DueOccurrence& occurrence : due)
            PrintOut(OccurrenceLine(occurrence));
        // Printed even when nothing is due, as "到期 0 笔，未记账", so the output is not empty.
        PrintOut(QStringLiteral("到期 %1 笔，未记账").arg(due.size()));
        return kExitDone;
    }
    const purso::PostingOutcome outcome = purso::PostOccurrences(due);
    // The rows come from the outcome and not from the due list, so they show what was really
    // recorded, with its voucher number. They are printed after the posting has returned; if it
    // throws, no row claims an entry.
    for (const purso::PostedOccurrence& posted : outcome.Posted)
        PrintOut(OccurrenceLine(posted.Occurrence, posted.DH));
    QString summary = QStringLiteral("已记账 %1 笔").arg(outcome.Posted.size());
    // With 4 rows in Posted and AlreadyRecorded at 1 the line reads "已记账 4 笔，另有 1 笔已由别处记账或跳过"; at
    // 0 the second half is left out.
    if (outcome.AlreadyRecorded > 0)
        summary += QStringLiteral("，另有 %1 笔已由别处记账或跳过").arg(outcome.AlreadyRecorded);
    PrintOut(summary);
    return kExitDone;
}

// The list is kept by hand: a new subcommand needs a line here as well as a branch and a word in
// the error text of RunRecurring.
QString RecurringOverview() {
    return QStringLiteral(
        "用法：purso-cli recurring 子命令 [选项]\n"
        "定期收支（房租、工资等）：到期时记账，每笔只记一次。\n\n"
        "子命令：\n"
        "  list    列出定期收支\n"
        "  add     添加一笔定期收支\n"
        "  pause   暂停一笔\n"
        "  resume  恢复一笔\n"
        "  delete  删除一笔\n"
        "  post    把到今天为止到期的全部记账（--dry-run 只列出）\n\n"
        "“purso-cli recurring 子命令 --help”显示该子命令的帮助。\n\n"
        "示例：\n"
        "  purso-cli recurring add --type 支出 --item 居住 --amount 3200 --day 1\n"
        "  purso-cli recurring post");
}

} // namespace

// The command's own name comes first in the arguments: {"recurring", "pause", "3"} gives sub
// "pause" and rest {"pause", "3"}.
int RunRecurring(const QString& programDir, const QStringList& arguments) {
    const QString sub = arguments.value(1);
    const QStringList rest = arguments.mid(1);
    if (sub == QStringLiteral("list")) return ListTemplates(programDir, rest);
    if (sub == QStringLiteral("add")) return AddTemplate(programDir, rest);
    if (sub == QStringLiteral("pause") || sub == QStringLiteral("resume") ||
        sub == QStringLiteral("delete"))
        return ChangeTemplate(programDir, rest);
    if (sub == QStringLiteral("post")) return PostDue(programDir, rest);
    // Reached only when --help stands in the subcommand's place; after a subcommand it goes to
    // that handler's parser.
    if (sub == QStringLiteral("--help") || sub == QStringLiteral("-h")) {
        PrintOut(RecurringOverview());
        return kExitDone;
    }
    // value(1) is empty when the list is too short, so a bare "recurring" ends here and not with
    // an unknown name.
    if (sub.isEmpty())
        throw UsageError(QStringLiteral("缺少子命令：list、add、pause、resume、delete 或 post"));
    throw UsageError(QStringLiteral("未知子命令：recurring %1").arg(sub));
}
