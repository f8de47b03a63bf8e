#pragma once
// Deleted entries are kept for 90 days (Base_Deleted), so that a deletion can
// be undone: the query page's "删除", purso-cli delete and the entries
// window all delete through DeleteEntries (DeleteSZ, store/ledger.h, is one
// number of it). A deletion leaves the balance alone, as the query page's
// always has, so putting an entry back leaves it alone too: the balance
// after a deletion and its undoing is the balance before both.
#include "store/szitem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace purso {

// How long a deletion is kept. The older ones are purged at each deletion,
// and are no longer listed or restored even before that.
inline constexpr int kKeptDeletionDays = 90;

struct DeletedEntry {
    qint64 Id = 0;       // the kept deletion's identity
    QDateTime DeletedAt; // local time, to the second
    TSZItem Entry;
};

// Deletes the entries of the numbers, and what import record brought each,
// in one transaction, keeping each entry; returns the kept deletions'
// identities in the numbers' order (a number that matches no entry adds
// none). The deletions older than kKeptDeletionDays are purged in the same
// transaction.
QList<qint64> DeleteEntries(const QStringList& numbers);

// Every kept deletion of the last kKeptDeletionDays, newest first.
QList<DeletedEntry> DeletedEntries();

// Puts the kept deletions back in one transaction, each under its old number
// when no entry holds that number, else under the next number of its type and
// day (as purso::NumberEntries gives it), and forgets them; returns the
// numbers in the order of ids. An id not kept (restored meanwhile, or
// older than kKeptDeletionDays) is refused, and nothing is restored.
QStringList RestoreDeletedEntries(const QList<qint64>& ids);
QString RestoreDeleted(qint64 id);
// The count deletions made last (undoing them one step at a time in the
// order they were made), newest first; the numbers they were restored under.
QStringList RestoreLastDeleted(int count);
// The most recent kept deletion of the number (purso-cli undelete): the
// number restored under; refused when none is kept.
QString RestoreLatestDeletedOf(const QString& dh);

} // namespace purso
