// The balance row and the whole entry table.
#include "store/amount_range.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/entry_search.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "store/statements.h"

double GetYE() {
    return GetYE(DM->ADOQuery1);
}

double GetYE(TADOQuery& query) {
    Prepare(query, {purso::statements::kSelectBalance});
    query.Open();
    if (query.IsEmpty()) return 0;
    return query.FieldByName(QStringLiteral("JE")).AsFloat();
}

double LaterNet(TADOQuery& query, TDateTime day) {
    Prepare(query, {purso::statements::LaterNetSql(query.Connection->Dialect())});
    // Dates are bound as their stored "yyyy-MM-dd" text, so that the date index serves the range.
    BindText(query, QStringLiteral("LastDay"), FormatYMD(day));
    BindText(query, QStringLiteral("SZType"), purso::kIncomeType);
    query.Open();
    return query.FieldByName(QStringLiteral("JE")).AsFloat();
}

void SetYE(double value) {
    CheckAmountInRange(value);
    RunInTransaction(DM->ADOConnection1, [value] {
        HoldBalance();
        TADOQuery& query = PrepareShared({purso::statements::kSetBalance});
        BindFloat(query, QStringLiteral("JE"), value);
        query.ExecSQL();
    });
}

void ClearSZ() {
    RunInTransaction(DM->ADOConnection1, [] {
        HoldBalance();
        PrepareShared({purso::statements::kClearEntries}).ExecSQL();
        // The deletions kept go with the history (the backup before it holds them).
        PrepareShared({purso::statements::kClearKept}).ExecSQL();
        purso::RebuildEntryTextIndex(DM->ADOConnection1);
    });
}
