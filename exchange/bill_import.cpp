#include "exchange/bill_import.h"

#include "common/core/dates.h"
#include "common/core/decimal_sum.h"
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "exchange/logging.h"
#include "exchange/rule_matcher.h"
#include "store/backup.h"
#include "store/entries_by_number.h"
#include "store/entry_rules.h"
#include "store/import_records.h"
#include "store/ledger.h"

#include <QHash>
#include <QSet>

namespace {

const QString kAlreadyImported = QStringLiteral("已导入过");
const QString kRepeatedInFile = QStringLiteral("文件中重复");
const QString kInLedger = QStringLiteral("已在账本中");
constexpr qsizetype kListedNumbers = 20; // the preview names this many renumbered rows

// What our own export's row says against the entry the ledger holds under its
// number, amounts compared as the program shows them.
bool SameEntry(const NumberedEntry& stored, const BillEntry& row) {
    return stored.Day == row.Day.toString(Qt::ISODate) && stored.Type == row.Type &&
           stored.Item == row.Category && FloatToStr(stored.Amount) == FloatToStr(row.Amount);
}

QHash<QString, NumberedEntry> StoredUnderNumbers(const Bill& bill) {
    if (bill.Source != BillSource::Purso) return {};
    QSet<QString> numbers;
    for (const BillEntry& row : bill.Entries)
        if (!row.Voucher.isEmpty()) numbers.insert(row.Voucher);
    return EntriesNumbered(numbers);
}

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
    ImportCategory proposal{type, category, SZItemNames(type), {}};
    const QString remembered =
        ExistingItem(proposal.Items, MappedItem(BillSourceKey(source), type, category));
    const QString sameName = ExistingItem(proposal.Items, NewItemName(category));
    proposal.DefaultItem = !remembered.isEmpty() ? remembered : sameName;
    return proposal;
}

QString MappingKey(const QString& type, const QString& category) {
    return type + u'\n' + category;
}

// The texts a rule reads: the apps' category is Alipay's 交易分类, WeChat's
// 交易类型.
RuleTexts TextsOf(BillSource source, const BillEntry& row) {
    const bool kind = source == BillSource::WeChat;
    return {row.Counterparty, row.Goods, kind ? QString() : row.Category,
            kind ? row.Category : QString()};
}

// Gives each row its item: the first rule that matches, else the category's
// own item, else the type's 其他 item. The catalogue is read once per type.
class RowPlacer {
public:
    RowPlacer(BillSource source, const QList<purso::ClassifyRule>& rules)
        : source_(source), matcher_(rules) {}

    PlannedItem Place(const BillEntry& row, const ImportCategory& category) {
        PlannedItem placed;
        if (source_ == BillSource::Purso) {
            placed = {NewItemName(row.Category), ItemBasis::SourceCategory, {}};
        } else if (const purso::ClassifyRule* rule =
                       matcher_.Match(row.Type, TextsOf(source_, row))) {
            placed = {rule->Item, ItemBasis::Rule, rule->Pattern};
        } else if (!category.DefaultItem.isEmpty()) {
            placed = {category.DefaultItem, ItemBasis::SourceCategory, {}};
        } else {
            placed = {UnclassifiedItem(row.Type), ItemBasis::Unclassified, {}};
        }
        const QString existing = ExistingItem(Catalogue(row.Type), placed.Item);
        placed.New = existing.isEmpty();
        if (!placed.New) placed.Item = existing;
        return placed;
    }

private:
    const QStringList& Catalogue(const QString& type) {
        auto found = catalogue_.find(type);
        if (found == catalogue_.end()) found = catalogue_.insert(type, SZItemNames(type));
        return *found;
    }

    BillSource source_;
    RuleMatcher matcher_;
    QHash<QString, QStringList> catalogue_;
};

} // namespace

QString BasisText(const PlannedItem& item) {
    switch (item.Basis) {
    case ItemBasis::Rule:
        return QStringLiteral("规则 \"%1\"").arg(item.Rule);
    case ItemBasis::SourceCategory:
        return QStringLiteral("来源分类");
    case ItemBasis::ByHand:
        return QStringLiteral("手选");
    case ItemBasis::Unclassified:
        break;
    }
    return QStringLiteral("未分类");
}

QString UnclassifiedItem(const QString& type) {
    return purso::IsIncome(type) ? QStringLiteral("其他收入") : QStringLiteral("其他支出");
}

qsizetype ImportPlan::Unclassified() const {
    return std::count_if(Items.begin(), Items.end(), [](const PlannedItem& item) {
        return item.Basis == ItemBasis::Unclassified;
    });
}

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
    if (!plan.Renumbered.isEmpty()) {
        QString numbers = plan.Renumbered.mid(0, kListedNumbers).join(QStringLiteral("、"));
        if (plan.Renumbered.size() > kListedNumbers) numbers += QStringLiteral(" 等");
        text += QStringLiteral("\n其中 %1 条的收支单号已在账本中、内容不同，将以新单号导入：%2。")
                    .arg(plan.Renumbered.size())
                    .arg(numbers);
    }
    if (plan.Unclassified() > 0)
        text += QStringLiteral("\n未分类 %1 条。").arg(plan.Unclassified());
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
    return PlanImport(bill, bill.Source == BillSource::Purso ? QList<purso::ClassifyRule>()
                                                             : RulesInForce());
}

ImportPlan PlanImport(const Bill& bill, const QList<purso::ClassifyRule>& rules) {
    ImportPlan plan;
    RowPlacer placer(bill.Source, rules);
    plan.Source = bill.Source;
    plan.Skipped = bill.Skipped;
    plan.Unreadable = bill.Unreadable;
    const QSet<QString> imported = ImportedKeys(BillSourceKey(bill.Source));
    const QHash<QString, NumberedEntry> stored = StoredUnderNumbers(bill);
    QSet<QString> seen;
    qsizetype already = 0;
    qsizetype inLedger = 0;
    qsizetype repeated = 0;
    QHash<QString, qsizetype> categories;
    for (const BillEntry& row : bill.Entries) {
        if (imported.contains(row.Key)) {
            ++already;
            continue;
        }
        const auto numbered = stored.constFind(row.Voucher);
        if (numbered != stored.cend() && SameEntry(*numbered, row)) {
            ++inLedger;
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
        if (numbered != stored.cend()) plan.Renumbered.append(row.Voucher);
        plan.Rows.append(row);
        plan.StrippedControls += purso::StripStrayControls(plan.Rows.back().Remark);
        const QString key = MappingKey(row.Type, row.Category);
        auto category = categories.constFind(key);
        if (category == categories.cend()) {
            category = categories.insert(key, plan.Categories.size());
            plan.Categories.append(ProposeItem(bill.Source, row.Type, row.Category));
        }
        plan.Items.append(placer.Place(row, plan.Categories[*category]));
    }
    AddSkip(plan.Skipped, kAlreadyImported, already);
    AddSkip(plan.Skipped, kInLedger, inLedger);
    AddSkip(plan.Skipped, kRepeatedInFile, repeated);
    return plan;
}

QList<ImportMapping> DefaultMapping(const ImportPlan& plan) {
    QList<ImportMapping> mapping;
    for (const ImportCategory& category : plan.Categories)
        mapping.append({category.Type, category.Category, {}, false});
    return mapping;
}

QString RunImport(const ImportPlan& plan, const QList<ImportMapping>& mapping,
                  const ImportOverrides& overrides) {
    BackupLedger();
    return StorePlannedImport(plan, mapping, overrides);
}

QString StorePlannedImport(const ImportPlan& plan, const QList<ImportMapping>& mapping,
                           const ImportOverrides& overrides) {
    const QString source = BillSourceKey(plan.Source);
    QHash<QString, QString> itemOf;
    QList<CategoryChoice> choices;
    for (const ImportMapping& choice : mapping) {
        if (choice.Item.isEmpty()) continue;
        itemOf.insert(MappingKey(choice.Type, choice.Category), choice.Item);
        choices.append({source, choice.Type, choice.Category, choice.Item});
    }
    QList<ImportedItem> newItems;
    QSet<QString> known;
    QList<ImportedEntry> entries;
    entries.reserve(plan.Rows.size());
    for (qsizetype i = 0; i < plan.Rows.size(); ++i) {
        const BillEntry& row = plan.Rows[i];
        TSZItem item;
        item.ZTName = QStringLiteral("A");
        item.InDate = DateToDateTime(row.Day);
        item.SZType = row.Type;
        item.SZItem = overrides.RowItems.value(
            i, itemOf.value(MappingKey(row.Type, row.Category), plan.Items[i].Item));
        item.JE = row.Amount;
        item.Remark = row.Remark;
        const QString itemKey = MappingKey(row.Type, item.SZItem.toCaseFolded());
        if (!known.contains(itemKey)) {
            known.insert(itemKey);
            if (!SZItemExists(item.SZItem, row.Type)) newItems.append({item.SZItem, row.Type});
        }
        entries.append({item, source, row.Key});
    }
    StoreImport(entries, newItems, choices);
    purso::AddFamilyRules(overrides.Learned);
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
