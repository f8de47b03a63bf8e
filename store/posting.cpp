// Posting an entry moves the balance (deleting one, store/deleted_entries.cpp,
// leaves it alone).
#include "common/core/decimal_sum.h"
#include "store/amount_range.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/entry_search.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <algorithm>

void BindEntry(TADOQuery& query, const TSZItem& item) {
    BindText(query, QStringLiteral("DH"), item.DH);
    BindText(query, QStringLiteral("ZTName"), item.ZTName);
    BindText(query, QStringLiteral("InDate"), FormatYMD(item.InDate));
    BindText(query, QStringLiteral("SZType"), item.SZType);
    BindText(query, QStringLiteral("SZItem"), item.SZItem);
    BindFloat(query, QStringLiteral("JE"), item.JE);
    BindText(query, QStringLiteral("Remark"), item.Remark);
}

void InsertEntry(const TSZItem& item) {
    TADOQuery& query =
        PrepareShared({purso::statements::kInsertEntry[0], purso::statements::kInsertEntry[1]});
    BindEntry(query, item);
    query.ExecSQL();
    purso::IndexAddedEntries();
}

TSZItem ReadEntryRow(const TADOQuery& query) {
    TSZItem entry;
    entry.DH = query.FieldByName(QStringLiteral("DH")).AsString();
    entry.ZTName = query.FieldByName(QStringLiteral("ZTName")).AsString();
    entry.InDate = query.FieldByName(QStringLiteral("InDate")).AsDateTime();
    entry.SZType = query.FieldByName(QStringLiteral("SZType")).AsString();
    entry.SZItem = query.FieldByName(QStringLiteral("SZItem")).AsString();
    entry.JE = query.FieldByName(QStringLiteral("JE")).AsFloat();
    entry.Remark = query.FieldByName(QStringLiteral("Remark")).AsString();
    return entry;
}

QList<TSZItem> LockedEntries(const QString& dh) {
    TADOQuery& query = PrepareShared({purso::statements::kLockEntry});
    BindText(query, QStringLiteral("dh"), dh);
    query.Open();
    QList<TSZItem> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows.append(ReadEntryRow(query));
    return rows;
}

namespace {

// The balance is written as its held value moved by the decimal sum, so
// that it reads as the sum of the entries however many there are; a double
// sum in the statement would gather binary noise with each one. A ledger
// whose balance rows differ (none of the program's making) moves each row by
// the amount, as a statement that adds it does.
void WriteBalanceMove(const HeldBalance& balance, double delta) {
    const bool oneValue = std::adjacent_find(balance.Rows.begin(), balance.Rows.end(),
                                             std::not_equal_to<>()) == balance.Rows.end();
    if (balance.Rows.empty() || !oneValue) {
        TADOQuery& query = PrepareShared({purso::statements::kRaiseBalance});
        BindFloat(query, QStringLiteral("JE"), delta);
        query.ExecSQL();
        return;
    }
    TADOQuery& query = PrepareShared({purso::statements::kSetBalance});
    BindFloat(query, QStringLiteral("JE"), purso::DecimalSum(balance.Rows.front(), delta));
    query.ExecSQL();
}

} // namespace

// One statement both takes the row and reads it: a save waits its turn once.
HeldBalance HoldBalance() {
    TADOQuery& query = PrepareShared({purso::statements::kHoldBalance});
    query.Open();
    HeldBalance held;
    for (query.First(); !query.Eof(); query.Next())
        held.Rows.push_back(query.FieldByName(QStringLiteral("JE")).AsFloat());
    return held;
}

void HeldBalance::CheckMove(double delta) const {
    for (const double row : Rows)
        CheckAmountInRange(purso::DecimalSum(row, delta));
}

void HeldBalance::Move(double delta) {
    for (double& row : Rows)
        row = purso::DecimalSum(row, delta);
}

void MoveBalance(HeldBalance& balance, double delta) {
    balance.CheckMove(delta);
    WriteBalanceMove(balance, delta);
    balance.Move(delta);
}

double SignedAmount(const TSZItem& item) {
    return purso::IsIncome(item.SZType) ? item.JE : -item.JE;
}

namespace {

// Refused before anything is written: a type other than income or expense,
// an amount, or a balance after it, that would not be a finite number.
void CheckEntry(const TSZItem& item, const HeldBalance& balance) {
    purso::EntryTextsOf(item.SZType);
    CheckAmountInRange(item.JE);
    balance.CheckMove(SignedAmount(item));
}

} // namespace

void PostEntry(const TSZItem& item, HeldBalance& balance) {
    CheckEntry(item, balance);
    InsertEntry(item);
    MoveBalance(balance, SignedAmount(item));
}

namespace {

// On the shared ledger the voucher number is unique: two machines that took
// the same number at the same moment both save, the second under the day's
// next number, looked up again inside its transaction. Saves queue on the
// balance row from their start, so the number looked up again is free: one
// further attempt is enough, and no machine can keep losing its number to a
// faster one. Only the insert is tried in a savepoint: the balance row stays
// the transaction's own (a row taken by the transaction and changed in a
// savepoint costs the server a shared lock record on every save).
constexpr int kNumberAttempts = 3;

void InsertUnderFreeNumber(TSZItem& entry) {
    for (int attempt = 1;; ++attempt) {
        try {
            RunInSavepoint(DM->ADOConnection1, [&entry] { InsertEntry(entry); });
            return;
        } catch (const EDuplicateKey&) {
            if (attempt == kNumberAttempts) throw;
            const QString next = NewDH(entry.DH.left(2), entry.InDate);
            if (next.isEmpty()) throw;
            entry.DH = next;
        }
    }
}

void PostUnderFreeNumber(TSZItem& entry) {
    const HeldBalance balance = HoldBalance();
    CheckEntry(entry, balance);
    InsertUnderFreeNumber(entry);
    WriteBalanceMove(balance, SignedAmount(entry));
}

} // namespace

QString SaveSZ(const TSZItem& item) {
    // An entry without its balance move (or the reverse) would leave the
    // balance wrong for good, so both statements stand or fall together; so
    // does a move that would take the balance beyond any finite number. An
    // entry is income or expense: of any other type it would move the balance
    // one way and the totals the other.
    purso::EntryTextsOf(item.SZType);
    CheckAmountInRange(item.JE);
    TSZItem entry = item;
    RunInTransaction(DM->ADOConnection1, [&entry] { PostUnderFreeNumber(entry); });
    return entry.DH;
}
