/*
 * Keeps templates of repeating income and expense and turns their due days into ledger entries.
 * DueOccurrences works out the days of the templates that are not paused and leaves out the
 * recorded ones; PostOccurrences and SkipOccurrences take such a list and write a record for each
 * day, which keeps it from coming due again. Both take the balance row before they look for
 * records, so that writers queue up. The statements run on the shared query, so a result must be
 * read out before the next statement is prepared.
 */
#include "store/recurring.h"

#include "common/core/errors.h"
#include "store/amount_range.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "store/statements.h"
#include "store/voucher.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <array>

namespace purso {

namespace {

namespace sql = statements;

// Either state settles a day: RecordedDays gathers both.
const QString kPosted = QStringLiteral("posted");
const QString kSkipped = QStringLiteral("skipped");

// Indexed by the value of ScheduleKind in both directions, so the order must follow the enum. The
// keys are stored with the templates; changing one would make KindFromKey refuse the rows that
// hold it.
constexpr std::array<const char*, 3> kKindKeys{"monthly", "weekly", "yearly"};

// Two processes posting on one server ledger at once: the second waits for
// the balance row, then finds the first one's records and leaves those out.
// Should a record still collide, the posting is tried once more from the start.
constexpr int kPostingAttempts = 2;

// An unknown key throws instead of falling back to some kind, so one such row makes the whole read
// in RecurringTemplates fail.
ScheduleKind KindFromKey(const QString& key) {
    for (std::size_t i = 0; i < kKindKeys.size(); ++i)
        if (key == QLatin1String(kKindKeys[i])) return ScheduleKind(i);
    throw EDatabaseError(QStringLiteral("定期收支的周期“%1”无法识别").arg(key));
}

QString DayText(QDate day) {
    return day.toString(Qt::ISODate);
}

// Only the first ten characters count: "2024-03-05 00:00:00" reads as 5 March 2024. Null, or text
// that is no ISO date, gives an invalid QDate, which for the last day means that the schedule has
// no end.
QDate StoredDay(const TField& field) {
    return field.IsNull() ? QDate() : QDate::fromString(field.AsString().left(10), Qt::ISODate);
}

// An invalid day is bound as an empty QVariant instead of text, the counterpart of the null case
// in StoredDay.
void BindDay(TADOQuery& query, const QString& name, QDate day) {
    if (day.isValid())
        BindText(query, name, DayText(day));
    else
        query.Parameters.ParamByName(name).Value = QVariant();
}

// The id travels as a double, which holds whole numbers exactly up to 2^53.
void BindId(TADOQuery& query, const QString& name, qint64 id) {
    BindFloat(query, name, double(id));
}

// Serves the insert and the update alike, so a field added here needs its parameter in both
// statements and its column in TemplateAt.
void BindTemplate(TADOQuery& query, const RecurringTemplate& recurring) {
    BindId(query, QStringLiteral("Id"), recurring.Id);
    BindText(query, QStringLiteral("SZType"), recurring.Type);
    BindText(query, QStringLiteral("SZItem"), recurring.Item);
    BindFloat(query, QStringLiteral("JE"), recurring.Amount);
    BindText(query, QStringLiteral("Remark"), recurring.Remark);
    BindText(query, QStringLiteral("Kind"), ScheduleKindKey(recurring.When.Kind));
    BindFloat(query, QStringLiteral("Step"), recurring.When.Interval);
    BindFloat(query, QStringLiteral("OnDay"), recurring.When.Day);
    BindFloat(query, QStringLiteral("OnMonth"), recurring.When.Month);
    BindDay(query, QStringLiteral("FirstDate"), recurring.When.First);
    BindDay(query, QStringLiteral("LastDate"), recurring.When.Last);
    BindText(query, QStringLiteral("Paused"),
             recurring.Paused ? QStringLiteral("1") : QStringLiteral("0"));
}

// Reads the current row only; the caller moves the query. Paused holds for the text "1" alone, any
// other text counts as running.
RecurringTemplate TemplateAt(TADOQuery& query) {
    const auto field = [&query](const char* name) {
        return query.FieldByName(QString::fromLatin1(name));
    };
    RecurringTemplate recurring;
    recurring.Id = qint64(field("Id").AsFloat());
    recurring.Type = field("SZType").AsString();
    recurring.Item = field("SZItem").AsString();
    recurring.Amount = field("JE").AsFloat();
    recurring.Remark = field("Remark").AsString();
    recurring.When.Kind = KindFromKey(field("Kind").AsString());
    recurring.When.Interval = int(field("Step").AsFloat());
    recurring.When.Day = int(field("OnDay").AsFloat());
    recurring.When.Month = int(field("OnMonth").AsFloat());
    recurring.When.First = StoredDay(field("FirstDate"));
    recurring.When.Last = StoredDay(field("LastDate"));
    recurring.Paused = field("Paused").AsString() == u"1";
    return recurring;
}

// The days of each template that are posted or skipped.
QMap<qint64, QSet<QDate>> RecordedDays() {
    TADOQuery& query = PrepareShared({sql::kRecordedOccurrences});
    query.Open();
    QMap<qint64, QSet<QDate>> days;
    for (; !query.Eof(); query.Next())
        days[qint64(query.Fields(0).AsFloat())].insert(StoredDay(query.Fields(1)));
    query.Close();
    return days;
}

// Asks again for one day at the time of writing, because the list the caller holds may be older
// than another process's records.
bool Recorded(const DueOccurrence& occurrence) {
    TADOQuery& query = PrepareShared({sql::kOccurrenceRecorded});
    BindId(query, QStringLiteral("RecurringId"), occurrence.RecurringId);
    BindDay(query, QStringLiteral("DueDate"), occurrence.Due);
    query.Open();
    const bool recorded = query.Fields(0).AsFloat() > 0;
    query.Close();
    return recorded;
}

void RecordOccurrence(const DueOccurrence& occurrence, const QString& state, const QString& dh) {
    TADOQuery& query = PrepareShared({sql::kRecordOccurrence[0], sql::kRecordOccurrence[1]});
    BindId(query, QStringLiteral("RecurringId"), occurrence.RecurringId);
    BindDay(query, QStringLiteral("DueDate"), occurrence.Due);
    BindText(query, QStringLiteral("State"), state);
    BindText(query, QStringLiteral("DH"), dh);
    query.ExecSQL();
}

// The occurrences not recorded yet, read inside the transaction that then
// records them; the rest are counted.
QList<DueOccurrence> Unrecorded(const QList<DueOccurrence>& occurrences, int& recorded) {
    // The check is against the ledger, not within the list, so a template's day should be listed
    // once. The count is added to, so the caller starts it at zero.
    QList<DueOccurrence> fresh;
    for (const DueOccurrence& occurrence : occurrences) {
        if (Recorded(occurrence))
            ++recorded;
        else
            fresh.append(occurrence);
    }
    return fresh;
}

// The entry is dated on its due day, not on the day it is posted. DH stays unset until the whole
// batch is numbered.
TSZItem EntryOf(const DueOccurrence& occurrence) {
    TSZItem entry;
    entry.ZTName = QStringLiteral("A");
    entry.InDate = DateToDateTime(occurrence.Due);
    entry.SZType = occurrence.Type;
    entry.SZItem = occurrence.Item;
    entry.JE = occurrence.Amount;
    entry.Remark = occurrence.Remark;
    return entry;
}

void ExecWithItem(const QString& statement, const QString& item, const QString& type) {
    TADOQuery& query = PrepareShared({statement});
    BindText(query, QStringLiteral("SZItem"), item);
    BindText(query, QStringLiteral("SZType"), type);
    query.ExecSQL();
}

void ExecWithId(const QString& statement, qint64 id) {
    TADOQuery& query = PrepareShared({statement});
    BindId(query, QStringLiteral("Id"), id);
    query.ExecSQL();
}

// A transaction tried again when a record collided with another process's.
template <typename Work> void RunRetryingCollisions(Work work) {
    // The first collision starts the work again in a new transaction, the second is passed on, and
    // any other exception leaves at once. As the work may run twice, it must reset whatever it
    // keeps outside the ledger.
    for (int attempt = 1;; ++attempt) {
        try {
            RunInTransaction(DM->ADOConnection1, work);
            return;
        } catch (const EDuplicateKey&) {
            if (attempt == kPostingAttempts) throw;
        }
    }
}

} // namespace

QString ScheduleKindKey(ScheduleKind kind) {
    return QLatin1String(kKindKeys[std::size_t(kind)]);
}

QString ScheduleText(const Schedule& schedule) {
    static const QStringList weekdays{
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
    // An interval of 1 gets the short wording: monthly on day 15 reads "每月 15 日", with an interval
    // of 3 "每 3 个月的 15 日".
    const int every = schedule.Interval;
    QString text;
    switch (schedule.Kind) {
    case ScheduleKind::Monthly:
        text = every == 1 ? QStringLiteral("每月 %1 日").arg(schedule.Day)
                          : QStringLiteral("每 %1 个月的 %2 日").arg(every).arg(schedule.Day);
        break;
    case ScheduleKind::Weekly:
        // Day counts from 1 for Monday to 7 for Sunday, so 3 gives "三"; value() yields an empty
        // text for a day outside that range.
        text = (every == 1 ? QStringLiteral("每周") : QStringLiteral("每 %1 周").arg(every)) +
               QStringLiteral(" 星期") + weekdays.value(schedule.Day - 1);
        break;
    case ScheduleKind::Yearly:
        text = (every == 1 ? QStringLiteral("每年") : QStringLiteral("每 %1 年").arg(every)) +
               QStringLiteral(" %1 月 %2 日").arg(schedule.Month).arg(schedule.Day);
        break;
    }
    if (schedule.Last.isValid()) text += QStringLiteral("，至 ") + DayText(schedule.Last);
    return text;
}

// Paused templates have to be among the rows, since SetRecurringPaused looks here for the one to
// resume; DueOccurrences leaves them out itself.
QList<RecurringTemplate> RecurringTemplates() {
    TADOQuery& query = PrepareShared({sql::kRecurringTemplates});
    query.Open();
    QList<RecurringTemplate> templates;
    for (; !query.Eof(); query.Next())
        templates.append(TemplateAt(query));
    query.Close();
    return templates;
}

// Throws at the first rule broken and changes nothing; adding and updating both call it before
// they write.
void CheckRecurring(const RecurringTemplate& recurring) {
    TSZItem probe;
    probe.SZType = recurring.Type;
    probe.SZItem = recurring.Item;
    probe.JE = recurring.Amount;
    // Called only for its refusal of a type that is neither income nor expense; the result is
    // dropped.
    EntryTextsOf(recurring.Type);
    // The voucher number is given when an occurrence is posted; the day key
    // stands for it, so that the entry's other rules are checked as a page
    // checks them.
    probe.DH = VoucherDayKey(recurring.Type, DateToDateTime(QDate(2000, 1, 1)));
    ValidateEntry(probe);
    CheckAmountInRange(recurring.Amount);
    if (const QString problem = recurring.When.Problem(); !problem.isEmpty())
        throw EConvertError(problem);
}

qint64 AddRecurring(const RecurringTemplate& recurring) {
    CheckRecurring(recurring);
    // The caller's Id is not used: the copy gets a new one, which is returned.
    RecurringTemplate stored = recurring;
    RunRetryingCollisions([&stored] {
        TADOQuery& last = PrepareShared({sql::kLastRecurringId});
        last.Open();
        // A last id of 7 gives 8, no id at all gives 1. If another process takes the same number
        // first, the insert collides and the retry reads the last id anew.
        stored.Id =
            (last.IsEmpty() || last.Fields(0).IsNull() ? 0 : qint64(last.Fields(0).AsFloat())) + 1;
        last.Close();
        TADOQuery& query = PrepareShared({sql::kAddRecurring[0], sql::kAddRecurring[1]});
        BindTemplate(query, stored);
        query.ExecSQL();
    });
    return stored.Id;
}

// Records of settled days are not touched. DueOccurrences counts from the schedule's first day, so
// a changed schedule can bring up earlier days that have no record.
void UpdateRecurring(const RecurringTemplate& recurring) {
    CheckRecurring(recurring);
    TADOQuery& query = PrepareShared({sql::kUpdateRecurring});
    BindTemplate(query, recurring);
    query.ExecSQL();
}

// Resuming does not bring back missed days: each unrecorded day up to yesterday is recorded as
// skipped. With 5 January posted, a monthly template for day 5 resumed on 10 March gets 5 February
// and 5 March skipped and is next due on 5 April. Pausing writes no records.
void SetRecurringPaused(qint64 id, bool paused, QDate today) {
    const QList<RecurringTemplate> templates = RecurringTemplates();
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [id](const RecurringTemplate& t) { return t.Id == id; });
    if (found == templates.end())
        throw EConvertError(QStringLiteral("没有编号为 %1 的定期收支").arg(id));
    RecurringTemplate changed = *found;
    changed.Paused = paused;
    RunInTransaction(DM->ADOConnection1, [&] {
        HoldBalance(); // a posting of the same days waits, or is waited for
        if (!paused) {
            // Read after the balance row is held, so that days posted by a writer just waited for
            // are seen and not recorded twice.
            const QSet<QDate> recorded = RecordedDays().value(id);
            for (const QDate day :
                 OccurrencesBetween(changed.When, changed.When.First, today.addDays(-1)))
                if (!recorded.contains(day)) {
                    // A record needs only the template's id and the day, so the other fields stay
                    // unset.
                    DueOccurrence missed;
                    missed.RecurringId = id;
                    missed.Due = day;
                    RecordOccurrence(missed, kSkipped, QString());
                }
        }
        TADOQuery& query = PrepareShared({sql::kUpdateRecurring});
        BindTemplate(query, changed);
        query.ExecSQL();
    });
}

// New ids follow the last one, so records left behind could attach themselves to a later template
// given the same number; hence both deletions share a transaction.
void DeleteRecurring(qint64 id) {
    RunInTransaction(DM->ADOConnection1, [id] {
        ExecWithId(sql::kDeleteOccurrencesOf, id);
        ExecWithId(sql::kDeleteRecurring, id);
    });
}

QList<DueOccurrence> DueOccurrences(QDate upTo) {
    const QList<RecurringTemplate> templates = RecurringTemplates();
    const QMap<qint64, QSet<QDate>> recorded = RecordedDays();
    QList<DueOccurrence> due;
    for (const RecurringTemplate& recurring : templates) {
        if (recurring.Paused) continue;
        // A template without records gets an empty set here, so all its days count as due.
        const QSet<QDate> done = recorded.value(recurring.Id);
        for (const QDate day : OccurrencesBetween(recurring.When, recurring.When.First, upTo))
            if (!done.contains(day))
                due.append({recurring.Id, day, recurring.Type, recurring.Item, recurring.Amount,
                            recurring.Remark});
    }
    // The list was gathered template by template; the stable sort puts it in order of day and
    // keeps the templates' order within a day.
    std::stable_sort(due.begin(), due.end(),
                     [](const DueOccurrence& a, const DueOccurrence& b) { return a.Due < b.Due; });
    return due;
}

PostingOutcome PostOccurrences(const QList<DueOccurrence>& occurrences) {
    // Checked before the transaction starts, so one bad occurrence refuses the whole list before
    // the balance row is taken.
    for (const DueOccurrence& occurrence : occurrences) {
        EntryTextsOf(occurrence.Type);
        CheckAmountInRange(occurrence.Amount);
    }
    PostingOutcome outcome;
    RunRetryingCollisions([&] {
        // A second attempt must not keep the postings and counts of the one that was undone.
        outcome = {};
        // The day's numbers and the records are read once the other writers
        // wait behind this one, so that none of them is taken meanwhile.
        HeldBalance balance = HoldBalance();
        const QList<DueOccurrence> fresh = Unrecorded(occurrences, outcome.AlreadyRecorded);
        QList<TSZItem> entries;
        entries.reserve(fresh.size());
        for (const DueOccurrence& occurrence : fresh)
            entries.append(EntryOf(occurrence));
        // Numbers are given to the batch before any entry is inserted, and ValidateEntry runs
        // afterwards because it checks the number too.
        NumberEntries(entries, QStringLiteral("记账"));
        for (const TSZItem& entry : entries)
            ValidateEntry(entry);
        // Entry i belongs to occurrence i, so nothing above may reorder or drop entries. The
        // record goes in first, so a collision on it shows before that entry is inserted.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            RecordOccurrence(fresh[i], kPosted, entries[i].DH);
            // PostEntry also moves the held balance, so each entry builds on the one before: from
            // 100, an income of 30 writes 130 and an expense of 50 then writes 80.
            PostEntry(entries[i], balance);
            outcome.Posted.append({fresh[i], entries[i].DH});
        }
    });
    return outcome;
}

int SkipOccurrences(const QList<DueOccurrence>& occurrences) {
    int skipped = 0;
    RunRetryingCollisions([&] {
        int recorded = 0;
        // No balance changes here; the row is held only so that skipping and posting the same days
        // wait for each other.
        HoldBalance();
        const QList<DueOccurrence> fresh = Unrecorded(occurrences, recorded);
        for (const DueOccurrence& occurrence : fresh)
            RecordOccurrence(occurrence, kSkipped, QString());
        // Assigned, not added up, so a retry does not count twice; days already recorded are not
        // included.
        skipped = int(fresh.size());
    });
    return skipped;
}

void RenameRecurringItem(const QString& srcItem, const QString& srcType, const QString& item,
                         const QString& type) {
    // Item and Type are the new pair, the Src parameters the old one.
    TADOQuery& query = PrepareShared({sql::kRenameRecurringItem});
    BindText(query, QStringLiteral("Item"), item);
    BindText(query, QStringLiteral("Type"), type);
    BindText(query, QStringLiteral("SrcSZItem"), srcItem);
    BindText(query, QStringLiteral("SrcSZType"), srcType);
    query.ExecSQL();
}

// Opens no transaction, so the caller needs one for both deletions to stand together. Records
// carry a template's id but no item, so they go first, while the templates that tie them to the
// item still exist.
void DeleteRecurringOfItem(const QString& item, const QString& type) {
    ExecWithItem(sql::kDeleteOccurrencesOfItem, item, type);
    ExecWithItem(sql::kDeleteRecurringOfItem, item, type);
}

// Empty when no template uses the item under this type; three of them give "定期收支 3 笔".
QString RecurringDependingOn(const QString& item, const QString& type) {
    TADOQuery& query = PrepareShared({sql::kRecurringOfItem});
    BindText(query, QStringLiteral("SZItem"), item);
    BindText(query, QStringLiteral("SZType"), type);
    query.Open();
    const int count = int(query.Fields(0).AsFloat());
    query.Close();
    return count == 0 ? QString() : QStringLiteral("定期收支 %1 笔").arg(count);
}

} // namespace purso
