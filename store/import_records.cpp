#include "store/import_records.h"

#include "common/core/errors.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "store/statements.h"
#include "store/voucher.h"

namespace {

void RecordImport(const ImportedEntry& entry, const QString& dh) {
    TADOQuery& query = PrepareShared({purso::statements::kRecordImportedRow});
    BindText(query, QStringLiteral("Source"), entry.Source);
    BindText(query, QStringLiteral("RowKey"), entry.Key);
    BindText(query, QStringLiteral("DH"), dh);
    query.ExecSQL();
}

void RememberChoice(const CategoryChoice& choice) {
    TADOQuery& query = PrepareInLedgerDialect(purso::statements::RememberChoiceSql);
    BindText(query, QStringLiteral("Source"), choice.Source);
    BindText(query, QStringLiteral("SZType"), choice.Type);
    BindText(query, QStringLiteral("Category"), choice.Category);
    BindText(query, QStringLiteral("SZItem"), choice.Item);
    query.ExecSQL();
}

} // namespace

QSet<QString> ImportedKeys(const QString& source) {
    TADOQuery& query = PrepareShared({purso::statements::kImportedKeys});
    BindText(query, QStringLiteral("Source"), source);
    query.Open();
    QSet<QString> keys;
    for (; !query.Eof(); query.Next())
        keys.insert(query.Fields(0).AsString());
    query.Close();
    return keys;
}

QString MappedItem(const QString& source, const QString& type, const QString& category) {
    TADOQuery& query =
        PrepareShared({purso::statements::kMappedItem[0], purso::statements::kMappedItem[1]});
    BindText(query, QStringLiteral("Source"), source);
    BindText(query, QStringLiteral("SZType"), type);
    BindText(query, QStringLiteral("Category"), category);
    query.Open();
    QString item = query.IsEmpty() ? QString() : query.Fields(0).AsString();
    query.Close();
    return item;
}

void StoreImport(const QList<ImportedEntry>& entries, const QList<ImportedItem>& newItems,
                 const QList<CategoryChoice>& choices) {
    QList<TSZItem> items;
    items.reserve(entries.size());
    for (const ImportedEntry& entry : entries)
        items.append(entry.Item);
    RunInTransaction(DM->ADOConnection1, [&] {
        // The day's numbers are looked up once the other saves wait behind
        // this one, so that on the shared ledger none of them is taken meanwhile.
        HeldBalance balance = HoldBalance();
        purso::NumberEntries(items, QStringLiteral("导入"));
        for (const TSZItem& item : items)
            purso::ValidateEntry(item);
        for (const ImportedItem& item : newItems)
            AddSZItem(item.Item, item.Type);
        for (qsizetype i = 0; i < items.size(); ++i) {
            PostEntry(items[i], balance);
            RecordImport(entries[i], items[i].DH);
        }
        for (const CategoryChoice& choice : choices)
            RememberChoice(choice);
    });
}
