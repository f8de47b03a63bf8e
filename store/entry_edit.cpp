#include "store/entry_edit.h"

#include "common/core/decimal_sum.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/entry_search.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "store/statements.h"
#include "store/voucher.h"

namespace purso {

namespace {

TSZItem Changed(TSZItem entry, const EntryChange& change) {
    entry.SZType = change.Type;
    entry.InDate = change.Date;
    entry.SZItem = change.Item;
    entry.JE = change.Amount;
    entry.Remark = change.Remark;
    return entry;
}

bool KeepsNumber(const TSZItem& before, const TSZItem& after) {
    return before.SZType == after.SZType && FormatYMD(before.InDate) == FormatYMD(after.InDate);
}

bool ChangesAmountOnly(const TSZItem& before, const TSZItem& after) {
    return before.DH == after.DH && before.ZTName == after.ZTName &&
           before.SZType == after.SZType && before.InDate == after.InDate &&
           before.SZItem == after.SZItem && before.Remark == after.Remark;
}

// A change of the amount alone writes the amount alone, so that the indexes
// on the other columns (the date, the number by day, the item) are not written.
void WriteChange(const QString& dh, const TSZItem& before, const TSZItem& after) {
    const bool amountOnly = ChangesAmountOnly(before, after);
    TADOQuery& query =
        PrepareShared({amountOnly ? statements::kChangeAmount : statements::kChangeEntry});
    if (amountOnly)
        BindFloat(query, QStringLiteral("JE"), after.JE);
    else
        BindEntry(query, after);
    BindText(query, QStringLiteral("OldDH"), dh);
    query.ExecSQL();
}

// A change of type is two moves, the old entry's undone and the new one's
// made, so that each is the decimal the entries show.
void MoveBalanceFor(HeldBalance& balance, const TSZItem& before, const TSZItem& after) {
    if (before.SZType != after.SZType) {
        MoveBalance(balance, -SignedAmount(before));
        MoveBalance(balance, SignedAmount(after));
        return;
    }
    const double difference = DecimalSum(SignedAmount(after), -SignedAmount(before));
    if (difference != 0) MoveBalance(balance, difference);
}

EditResult Edit(const QString& dh, const EntryChange& change) {
    HeldBalance balance = HoldBalance();
    const QList<TSZItem> rows = LockedEntries(dh);
    if (rows.isEmpty()) throw EEntryGone();
    const TSZItem& before = rows.front();
    TSZItem after = Changed(before, change);
    EditResult result{dh, !KeepsNumber(before, after)};
    if (result.Renumbered) {
        QList<TSZItem> one{after};
        NumberEntries(one, QStringLiteral("修改"));
        after.DH = result.DH = one.front().DH;
    }
    ValidateEntry(after);
    WriteChange(dh, before, after);
    // The text index holds the number, the item and the remark: a change of
    // the amount alone leaves it as it is.
    if (result.Renumbered)
        UpdateEntryTextIndex({dh, after.DH});
    else if (before.SZItem != after.SZItem || before.Remark != after.Remark)
        UpdateEntryTextIndex({dh});
    MoveBalanceFor(balance, before, after);
    return result;
}

} // namespace

TSZItem StoredEntry(const QString& dh) {
    TADOQuery& query = PrepareShared({statements::kEntryNumbered});
    BindText(query, QStringLiteral("dh"), dh);
    query.Open();
    if (query.IsEmpty()) throw EEntryGone();
    return ReadEntryRow(query);
}

EditResult EditSZ(const QString& dh, const EntryChange& change) {
    // The rules first, so that a refusal needs no transaction at all.
    TSZItem checked;
    checked.DH = dh;
    checked = Changed(checked, change);
    ValidateEntry(checked);
    EditResult result;
    RunInTransaction(DM->ADOConnection1, [&] { result = Edit(dh, change); });
    return result;
}

} // namespace purso
