#include "exchange/bill_import.h"

#include "common/core/dates.h"
#include "common/core/decimal_sum.h"
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "exchange/logging.h"
#include "store/backup.h"
#include "store/entry_rules.h"
#include "store/import_records.h"
#include "store/ledger.h"

#include <QHash>
#include <QSet>

namespace {

const QString kAlreadyImported = QStringLiteral("已导入过");
const QString kRepeatedInFile = QStringLiteral("文件中重复");

void AddSkip(QList<std::pair<QString, qsizetype>>& skipped, const QString& reason,
             qsizetype count) {
    if (count > 0) skipped.append({reason, count});
}

QString ExistingItem(const QStringList& items, const QString& name) {
    for (const QString& item : items)
        if (item.compare(name, Qt::CaseInsensitive) == 0) return item;
    return {};
}

ImportCategory ProposeItem(BillSource source, const QString& type, const QString& category) {
    ImportCategory proposal{type, category, SZItemNames(type), {}, false};
    const QString remembered =
        ExistingItem(proposal.Items, MappedItem(BillSourceKey(source), type, category));
    const QString sameName = ExistingItem(proposal.Items, NewItemName(category));
    proposal.DefaultItem = !remembered.isEmpty() ? remembered : sameName;
    if (proposal.DefaultItem.isEmpty()) {
        proposal.DefaultItem = NewItemName(category);
        proposal.CreateByDefault = true;
    }
    return proposal;
}

QString MappingKey(const QString& type, const QString& category) {
    return type + u'\n' + category;
}

} // namespace

qsizetype ImportPlan::Count(const QString& type) const {
    return std::count_if(Rows.begin(), Rows.end(),
                         [&](const BillEntry& row) { return row.Type == type; });
}

// Added as decimals: the amounts are in cents, and so is their sum, however
// many and however large.
double ImportPlan::Sum(const QString& type) const {
    double sum = 0;
    for (const BillEntry& row : Rows)
        if (row.Type == type) sum = purso::DecimalSum(sum, row.Amount);
    return sum;
}

qsizetype ImportPlan::SkippedCount() const {
    qsizetype count = Unreadable.size();
    for (const auto& [reason, n] : Skipped)
        count += n;
    return count;
}

QString ImportPlan::SkipSummary() const {
    QStringList parts;
    for (const auto& [reason, count] : Skipped)
        parts.append(QStringLiteral("%1 %2").arg(reason).arg(count));
    if (!Unreadable.isEmpty())
        parts.append(QStringLiteral("无法读取 %1 (%2)")
                         .arg(Unreadable.size())
                         .arg(Unreadable.join(QStringLiteral("；"))));
    return parts.join(QStringLiteral("，"));
}

QString PlanCountsText(const ImportPlan& plan) {
    const QString& income = purso::kIncomeType;
    const QString& expense = purso::kExpenseType;
    QString text = QStringLiteral("将导入 %1 条：收入 %2 条 %3 元，支出 %4 条 %5 元。")
                       .arg(plan.Rows.size())
                       .arg(plan.Count(income))
                       .arg(FloatToStr(plan.Sum(income)))
                       .arg(plan.Count(expense))
                       .arg(FloatToStr(plan.Sum(expense)));
    if (plan.SkippedCount() > 0)
        text +=
            QStringLiteral("\n跳过 %1 条：%2。").arg(plan.SkippedCount()).arg(plan.SkipSummary());
    if (plan.StrippedControls > 0)
        text += QStringLiteral("\n备注中的 %1 个控制字符将去掉。").arg(plan.StrippedControls);
    return text;
}

QString NewItemName(const QString& category) {
    return category.isEmpty() ? QStringLiteral("未分类") : category;
}

ImportPlan PlanImport(const Bill& bill) {
    ImportPlan plan;
    plan.Source = bill.Source;
    plan.Skipped = bill.Skipped;
    plan.Unreadable = bill.Unreadable;
    const QSet<QString> imported = ImportedKeys(BillSourceKey(bill.Source));
    QSet<QString> seen;
    qsizetype already = 0;
    qsizetype repeated = 0;
    QSet<QString> categories;
    for (const BillEntry& row : bill.Entries) {
        if (imported.contains(row.Key)) {
            ++already;
            continue;
        }
        if (seen.contains(row.Key)) {
            ++repeated;
            continue;
        }
        seen.insert(row.Key);
        if (purso::HoldsStrayControls(row.Category)) {
            plan.Unreadable.append(
                QStringLiteral("第 %1 行：分类含有控制字符，不能作为收支项目").arg(row.Line));
            continue;
        }
        plan.Rows.append(row);
        plan.StrippedControls += purso::StripStrayControls(plan.Rows.back().Remark);
        if (!categories.contains(MappingKey(row.Type, row.Category))) {
            categories.insert(MappingKey(row.Type, row.Category));
            plan.Categories.append(ProposeItem(bill.Source, row.Type, row.Category));
        }
    }
    AddSkip(plan.Skipped, kAlreadyImported, already);
    AddSkip(plan.Skipped, kRepeatedInFile, repeated);
    return plan;
}

QList<ImportMapping> DefaultMapping(const ImportPlan& plan) {
    QList<ImportMapping> mapping;
    for (const ImportCategory& category : plan.Categories)
        mapping.append(
            {category.Type, category.Category, category.DefaultItem, category.CreateByDefault});
    return mapping;
}

QString RunImport(const ImportPlan& plan, const QList<ImportMapping>& mapping) {
    BackupLedger();
    return StorePlannedImport(plan, mapping);
}

QString StorePlannedImport(const ImportPlan& plan, const QList<ImportMapping>& mapping) {
    const QString source = BillSourceKey(plan.Source);
    QHash<QString, QString> itemOf;
    QList<ImportedItem> newItems;
    QList<CategoryChoice> choices;
    for (const ImportMapping& choice : mapping) {
        itemOf.insert(MappingKey(choice.Type, choice.Category), choice.Item);
        choices.append({source, choice.Type, choice.Category, choice.Item});
        const bool known = std::any_of(newItems.begin(), newItems.end(), [&](const auto& item) {
            return item.Type == choice.Type &&
                   item.Item.compare(choice.Item, Qt::CaseInsensitive) == 0;
        });
        if (choice.Create && !known && !SZItemExists(choice.Item, choice.Type))
            newItems.append({choice.Item, choice.Type});
    }
    QList<ImportedEntry> entries;
    entries.reserve(plan.Rows.size());
    for (const BillEntry& row : plan.Rows) {
        TSZItem item;
        item.ZTName = QStringLiteral("A");
        item.InDate = DateToDateTime(row.Day);
        item.SZType = row.Type;
        item.SZItem = itemOf.value(MappingKey(row.Type, row.Category), NewItemName(row.Category));
        item.JE = row.Amount;
        item.Remark = row.Remark;
        entries.append({item, source, row.Key});
    }
    StoreImport(entries, newItems, choices);
    qCInfo(purso::lcExchange).noquote()
        << "imported" << entries.size() << "entries and" << newItems.size() << "new items from a"
        << source << "bill";
    const QString& income = purso::kIncomeType;
    const QString& expense = purso::kExpenseType;
    QString notice =
        QStringLiteral("已导入 %1 条记录（收入 %2 条 %3 元，支出 %4 条 %5 元），跳过 %6 条。")
            .arg(plan.Rows.size())
            .arg(plan.Count(income))
            .arg(FloatToStr(plan.Sum(income)))
            .arg(plan.Count(expense))
            .arg(FloatToStr(plan.Sum(expense)))
            .arg(plan.SkippedCount());
    if (plan.StrippedControls > 0)
        notice += QStringLiteral("备注中的 %1 个控制字符已去掉。").arg(plan.StrippedControls);
    return notice;
}
