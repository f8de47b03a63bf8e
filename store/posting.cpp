// Posting an entry moves the balance; deleting one leaves the balance alone.
#include "store/amount_range.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"

// Only the exact text lowers the balance; every other type raises it.
bool IsExpense(const QString& type) {
    return type == QStringLiteral("支出");
}

namespace {

void InsertEntry(const TSZItem& item) {
    TADOQuery& query = PrepareShared(
        {QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "),
         QStringLiteral("values(:DH,:ZTName,:InDate,:SZType,:SZItem,:JE,:Remark)")});
    BindText(query, QStringLiteral("DH"), item.DH);
    BindText(query, QStringLiteral("ZTName"), item.ZTName);
    BindText(query, QStringLiteral("InDate"), FormatYMD(item.InDate));
    BindText(query, QStringLiteral("SZType"), item.SZType);
    BindText(query, QStringLiteral("SZItem"), item.SZItem);
    BindFloat(query, QStringLiteral("JE"), item.JE);
    BindText(query, QStringLiteral("Remark"), item.Remark);
    query.ExecSQL();
}

void MoveBalance(const QString& type, double amount) {
    TADOQuery& query =
        PrepareShared({IsExpense(type) ? QStringLiteral("update Base_ZT set JE=JE-:JE")
                                       : QStringLiteral("update Base_ZT set JE=JE+:JE")});
    BindFloat(query, QStringLiteral("JE"), amount);
    query.ExecSQL();
}

void DeleteByNumber(const QString& table, const QString& dh) {
    TADOQuery& query = PrepareShared({QStringLiteral("delete from %1 where dh=:dh").arg(table)});
    BindText(query, QStringLiteral("dh"), dh);
    query.ExecSQL();
}

} // namespace

void HoldBalance() {
    PrepareShared({QStringLiteral("update Base_ZT set JE=JE")}).ExecSQL();
}

void PostEntry(const TSZItem& item) {
    CheckAmountInRange(item.JE);
    CheckBalanceMoveInRange(IsExpense(item.SZType) ? -item.JE : item.JE);
    InsertEntry(item);
    MoveBalance(item.SZType, item.JE);
}

// On the shared ledger the voucher number is unique: two machines that took
// the same number at the same moment both save, the second under the day's
// next number, looked up again inside its transaction. Saves queue on the
// balance row from their start (they would at their balance move anyway), so
// the number looked up again is free: one further attempt is enough, and no
// machine can keep losing its number to a faster one.
constexpr int kNumberAttempts = 3;

void PostUnderFreeNumber(TSZItem& entry) {
    HoldBalance();
    for (int attempt = 1;; ++attempt) {
        try {
            RunInSavepoint(DM->ADOConnection1, [&entry] { PostEntry(entry); });
            return;
        } catch (const EDuplicateKey&) {
            if (attempt == kNumberAttempts) throw;
            const QString next = NewDH(entry.DH.left(2), entry.InDate);
            if (next.isEmpty()) throw;
            entry.DH = next;
        }
    }
}

QString SaveSZ(const TSZItem& item) {
    // An entry without its balance move (or the reverse) would leave the
    // balance wrong for good, so both statements stand or fall together; so
    // does a move that would take the balance beyond any finite number.
    CheckAmountInRange(item.JE);
    TSZItem entry = item;
    RunInTransaction(DM->ADOConnection1, [&entry] { PostUnderFreeNumber(entry); });
    return entry.DH;
}

// An entry that came from a bill file forgets its import record with it, so
// that the same row can be imported again.
void DeleteSZ(const QString& dh) {
    RunInTransaction(DM->ADOConnection1, [&dh] {
        DeleteByNumber(QStringLiteral("Base_Import"), dh);
        DeleteByNumber(QStringLiteral("Base_SZ"), dh);
    });
}
