#include "store/import_records.h"

#include "common/core/errors.h"
#include "store/dm.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <QHash>
#include <map>

namespace {

constexpr int kLastSequence = 999;
constexpr qsizetype kDayKeySize = 8; // prefix and yymmdd

QString PrefixOf(const QString& type) {
    return IsExpense(type) ? QStringLiteral("ZC") : QStringLiteral("SR");
}

// The first number each (type, day) of the import takes, checked up front
// against the day's remaining numbers: the import holds the write lock from
// here on, so the day's numbers then follow one by one.
QHash<QString, int> FirstSequences(const QList<ImportedEntry>& entries) {
    std::map<std::pair<QString, TDateTime>, qsizetype> counts;
    for (const ImportedEntry& entry : entries)
        ++counts[{entry.Item.SZType, entry.Item.InDate}];
    QHash<QString, int> first;
    for (const auto& [day, count] : counts) {
        const QString prefix = PrefixOf(day.first);
        const QString next = NewDH(prefix, day.second);
        const int sequence = next.isEmpty() ? kLastSequence + 1 : next.mid(kDayKeySize).toInt();
        if (sequence + count - 1 > kLastSequence)
            throw EDatabaseError(
                QStringLiteral("%1 的%2单号不够：当天还能编 %3 个，要导入 %4 条，没有导入任何记录")
                    .arg(FormatYMD(day.second), day.first)
                    .arg(kLastSequence + 1 - sequence)
                    .arg(count));
        first.insert(prefix + FormatYYMMDD(day.second), sequence);
    }
    return first;
}

void RecordImport(const ImportedEntry& entry, const QString& dh) {
    TADOQuery& query = PrepareShared({purso::statements::kRecordImportedRow});
    BindText(query, QStringLiteral("Source"), entry.Source);
    BindText(query, QStringLiteral("RowKey"), entry.Key);
    BindText(query, QStringLiteral("DH"), dh);
    query.ExecSQL();
}

void RememberChoice(const CategoryChoice& choice) {
    TADOConnection& ledger = DM->ADOConnection1;
    // The dialect of the engine the ledger is on spells the upsert.
    if (!ledger.Connected()) ledger.Open();
    TADOQuery& query = PrepareShared({purso::statements::RememberChoiceSql(ledger.Dialect())});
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
    RunInTransaction(DM->ADOConnection1, [&] {
        // The day's numbers are looked up once the other saves wait behind
        // this one, so that on the shared ledger none of them is taken meanwhile.
        HeldBalance balance = HoldBalance();
        QHash<QString, int> next = FirstSequences(entries);
        for (const ImportedItem& item : newItems)
            AddSZItem(item.Item, item.Type);
        for (const ImportedEntry& entry : entries) {
            TSZItem item = entry.Item;
            const QString dayKey = PrefixOf(item.SZType) + FormatYYMMDD(item.InDate);
            int& sequence = next[dayKey];
            item.DH = dayKey + QString::number(sequence++).rightJustified(3, u'0');
            PostEntry(item, balance);
            RecordImport(entry, item.DH);
        }
        for (const CategoryChoice& choice : choices)
            RememberChoice(choice);
    });
}
