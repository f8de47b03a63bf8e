#include "store/deleted_entries.h"

#include "common/core/errors.h"
#include "store/dm.h"
#include "store/entry_search.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "store/statements.h"
#include "store/voucher.h"

namespace purso {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString KeptSince() {
    return CurrentDateTime().addDays(-kKeptDeletionDays).toString(kTimeFormat);
}

void Keep(const TSZItem& entry) {
    TADOQuery& query = PrepareShared({statements::kKeepDeleted[0], statements::kKeepDeleted[1]});
    BindText(query, QStringLiteral("DeletedAt"), CurrentDateTime().toString(kTimeFormat));
    BindText(query, QStringLiteral("DH"), entry.DH);
    BindText(query, QStringLiteral("ZTName"), entry.ZTName);
    BindText(query, QStringLiteral("InDate"), FormatYMD(entry.InDate));
    BindText(query, QStringLiteral("SZType"), entry.SZType);
    BindText(query, QStringLiteral("SZItem"), entry.SZItem);
    BindFloat(query, QStringLiteral("JE"), entry.JE);
    BindText(query, QStringLiteral("Remark"), entry.Remark);
    query.ExecSQL();
}

// The number's own deletion just kept: no other can be made meanwhile, as
// the entry's row is this transaction's until it ends.
qint64 LastKeptOf(const QString& dh) {
    TADOQuery& query = PrepareShared({statements::kLastKeptOf});
    BindText(query, QStringLiteral("DH"), dh);
    query.Open();
    return qint64(query.FieldByName(QStringLiteral("autoid")).AsFloat());
}

void DeleteByNumber(const QString& table, const QString& dh) {
    TADOQuery& query = PrepareShared({statements::DeleteByNumberSql(table)});
    BindText(query, QStringLiteral("dh"), dh);
    query.ExecSQL();
}

// The entry is taken first: an edit or a deletion on another machine waits,
// and one that came first leaves what this one reads and keeps. A number
// that matches no entry deletes nothing and keeps nothing.
QList<qint64> DeleteOne(const QString& dh) {
    const QList<TSZItem> rows = LockedEntries(dh);
    for (const TSZItem& row : rows)
        Keep(row);
    const QList<qint64> kept = rows.isEmpty() ? QList<qint64>{} : QList<qint64>{LastKeptOf(dh)};
    // An entry that came from a bill file forgets its import record with it,
    // so that the same row can be imported again.
    DeleteByNumber(QStringLiteral("Base_Import"), dh);
    DeleteByNumber(QStringLiteral("Base_SZ"), dh);
    UpdateEntryTextIndex({dh});
    return kept;
}

void PurgeOldDeletions() {
    TADOQuery& query = PrepareShared({statements::kPurgeKept});
    BindText(query, QStringLiteral("Before"), KeptSince());
    query.ExecSQL();
}

DeletedEntry ReadKept(const TADOQuery& query) {
    DeletedEntry kept;
    kept.Id = qint64(query.FieldByName(QStringLiteral("autoid")).AsFloat());
    kept.DeletedAt = QDateTime::fromString(
        query.FieldByName(QStringLiteral("DeletedAt")).AsString(), kTimeFormat);
    kept.Entry = ReadEntryRow(query);
    return kept;
}

DeletedEntry LockKept(qint64 id) {
    TADOQuery& query = PrepareShared({statements::kLockKept});
    BindFloat(query, QStringLiteral("autoid"), double(id));
    query.Open();
    if (query.IsEmpty() || query.FieldByName(QStringLiteral("DeletedAt")).AsString() < KeptSince())
        throw EDatabaseError(QStringLiteral("这条已删除的记录已恢复或已超过 %1 天，无法恢复。")
                                 .arg(kKeptDeletionDays));
    return ReadKept(query);
}

bool NumberTaken(const QString& dh) {
    TADOQuery& query = PrepareShared({statements::kEntryNumbered});
    BindText(query, QStringLiteral("dh"), dh);
    query.Open();
    return !query.IsEmpty();
}

void Forget(qint64 id) {
    TADOQuery& query = PrepareShared({statements::kForgetKept});
    BindFloat(query, QStringLiteral("autoid"), double(id));
    query.ExecSQL();
}

// The balance is held first, as a save holds it: no save takes the number
// meanwhile.
QString RestoreOne(qint64 id) {
    TSZItem entry = LockKept(id).Entry;
    if (NumberTaken(entry.DH)) {
        QList<TSZItem> one{entry};
        NumberEntries(one, QStringLiteral("恢复"));
        entry.DH = one.front().DH;
    }
    InsertEntry(entry);
    Forget(id);
    return entry.DH;
}

} // namespace

QList<qint64> DeleteEntries(const QStringList& numbers) {
    QList<qint64> kept;
    RunInTransaction(DM->ADOConnection1, [&] {
        PurgeOldDeletions();
        for (const QString& dh : numbers)
            kept += DeleteOne(dh);
    });
    return kept;
}

QList<DeletedEntry> DeletedEntries() {
    TADOQuery& query = PrepareShared({statements::kKeptSince});
    BindText(query, QStringLiteral("Since"), KeptSince());
    query.Open();
    QList<DeletedEntry> kept;
    for (query.First(); !query.Eof(); query.Next())
        kept.append(ReadKept(query));
    return kept;
}

QStringList RestoreDeletedEntries(const QList<qint64>& ids) {
    QStringList numbers;
    RunInTransaction(DM->ADOConnection1, [&] {
        HoldBalance();
        for (const qint64 id : ids)
            numbers.append(RestoreOne(id));
    });
    return numbers;
}

QString RestoreDeleted(qint64 id) {
    return RestoreDeletedEntries({id}).front();
}

QStringList RestoreLastDeleted(int count) {
    QList<qint64> ids;
    for (const DeletedEntry& kept : DeletedEntries().mid(0, count))
        ids.append(kept.Id);
    return RestoreDeletedEntries(ids);
}

QString RestoreLatestDeletedOf(const QString& dh) {
    for (const DeletedEntry& kept : DeletedEntries())
        if (kept.Entry.DH == dh) return RestoreDeleted(kept.Id);
    throw EDatabaseError(QStringLiteral("没有单号为“%1”的已删除记录。").arg(dh));
}

} // namespace purso

void DeleteSZ(const QString& dh) {
    purso::DeleteEntries({dh});
}
