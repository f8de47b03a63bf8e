#pragma once
// Recurring entries (rent, salary): templates that fall due on the days of
// their schedule (store/schedule.h), and each due day's occurrence, posted
// as an entry or skipped, recorded once per template and day. The record's
// unique key is what keeps an occurrence from being posted twice: by two
// processes on one server ledger at the same moment, or after a crash half-way
// (the entries and the records are written in one transaction).
#include "store/schedule.h"

#include <QDate>
#include <QList>
#include <QString>

namespace purso {

struct RecurringTemplate {
    qint64 Id = 0; // given by AddRecurring
    QString Type;  // "收入" or "支出"
    QString Item;
    double Amount = 0;
    QString Remark;
    Schedule When;
    bool Paused = false;
};

// One due day of a template, neither posted nor skipped yet. Amount starts as
// the template's; the due dialog lets the user change it before posting.
struct DueOccurrence {
    qint64 RecurringId = 0;
    QDate Due;
    QString Type;
    QString Item;
    double Amount = 0;
    QString Remark;
};

struct PostedOccurrence {
    DueOccurrence Occurrence;
    QString DH; // the voucher number it was posted under
};

struct PostingOutcome {
    QList<PostedOccurrence> Posted;
    // Occurrences another process posted or skipped meanwhile: left alone.
    int AlreadyRecorded = 0;
};

// The schedule's kind as stored ("monthly", "weekly", "yearly") and read back.
QString ScheduleKindKey(ScheduleKind kind);
// How the schedule reads: "每月 31 日", "每 3 个月的 15 日", "每周 星期一",
// "每年 2 月 29 日", with "，至 yyyy-MM-dd" when it ends.
QString ScheduleText(const Schedule& schedule);

// Every template, in the order they were added.
QList<RecurringTemplate> RecurringTemplates();

// The template's rules, as the entry pages check an entry (its type, amount
// and item, purso::ValidateEntry, with their messages), then its schedule
// (Schedule::Problem); the first one broken throws EEntryRefused for the
// entry's facts, EConvertError for the schedule.
void CheckRecurring(const RecurringTemplate& recurring);
// Stores a new template; returns its id.
qint64 AddRecurring(const RecurringTemplate& recurring);
// Stores the template's facts under its id (its pause as it stands).
void UpdateRecurring(const RecurringTemplate& recurring);
// Pausing leaves a template without due days; resuming skips the days it
// fell due while paused (before today) in the same transaction, so that the
// pause is not caught up with afterwards.
void SetRecurringPaused(qint64 id, bool paused, QDate today);
// The template and the record of its occurrences (the entries stay).
void DeleteRecurring(qint64 id);

// The due days up to upTo (included) of every template not paused, neither
// posted nor skipped, oldest first: after months away, every one missed.
QList<DueOccurrence> DueOccurrences(QDate upTo);

// Posts the occurrences in one transaction: each as an entry on its due day
// under that day's next voucher number (purso::NumberEntries), the balance
// moved, and its record kept. One already recorded (by another process a
// moment before) is left out and counted. Anything refused (a day without
// voucher numbers, an entry's rules) fails the whole posting before anything
// is written: "2026-11-15 的支出单号不够：…，没有记账任何记录".
PostingOutcome PostOccurrences(const QList<DueOccurrence>& occurrences);
// Records the occurrences as skipped, in one transaction; returns how many
// were recorded (one already recorded is left alone).
int SkipOccurrences(const QList<DueOccurrence>& occurrences);

// The item settings' edits: a renamed item (and type) carries its templates;
// a deleted one takes them, with their records, along. Both run within the
// item's own edit (store/item_changes.h), which holds the transaction.
void RenameRecurringItem(const QString& srcItem, const QString& srcType, const QString& item,
                         const QString& type);
void DeleteRecurringOfItem(const QString& item, const QString& type);
// What goes with the item when it is deleted: "定期收支 2 笔", or an empty
// text when nothing does.
QString RecurringDependingOn(const QString& item, const QString& type);

} // namespace purso
