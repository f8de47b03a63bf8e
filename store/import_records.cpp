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

namespace {

// An import's changed pages are written out a few MiB at a time, so that a
// bill of many rows takes no more memory than a small one; the cache has its
// usual size again afterwards, whatever the import's end.
constexpr int kImportPageCacheKib = 4096;

class ImportPageCache {
public:
    explicit ImportPageCache(TADOConnection& ledger) : ledger_(ledger) {
        ledger_.LimitPageCache(kImportPageCacheKib);
    }
    ~ImportPageCache() {
        try {
            ledger_.LimitPageCache(0);
        } catch (const std::exception&) { // the connection's failure shows on its next use
        }
    }
    ImportPageCache(const ImportPageCache&) = delete;
    ImportPageCache& operator=(const ImportPageCache&) = delete;

private:
    TADOConnection& ledger_;
};

} // namespace

void StoreImport(const ImportedEntries& entries, const QList<ImportedItem>& newItems,
                 const QList<CategoryChoice>& choices) {
    TADOConnection& ledger = DM->ADOConnection1;
    if (!ledger.Connected()) ledger.Open();
    const ImportPageCache cache(ledger);
    RunInTransaction(ledger, [&] {
        // The day's numbers are looked up once the other saves wait behind
        // this one, so that on the shared ledger none of them is taken meanwhile.
        HeldBalance balance = HoldBalance();
        purso::EntryNumbers numbers;
        for (qsizetype i = 0; i < entries.Count; ++i) {
            const auto [type, day] = entries.DayOf(i);
            numbers.Add(type, day);
        }
        numbers.Allocate(QStringLiteral("导入"));
        for (const ImportedItem& item : newItems)
            AddSZItem(item.Item, item.Type);
        for (qsizetype i = 0; i < entries.Count; ++i) {
            ImportedEntry entry = entries.At(i);
            entry.Item.DH = numbers.Number(i);
            purso::ValidateEntry(entry.Item);
            PostEntry(entry.Item, balance);
            RecordImport(entry, entry.Item.DH);
        }
        for (const CategoryChoice& choice : choices)
            RememberChoice(choice);
    });
}
