/*
 * Plans a bill's import and then carries it out. PlanImport takes over the parsed bill, drops rows
 * already brought in, held in the ledger or repeated, and gives the rest an item through
 * RowPlacer, which shares one ItemProposer and its cached catalogue names. StorePlannedImport lays
 * the user's choices over that plan, hands new items, remembered choices and entries to the store,
 * and returns the notice. A plan's Rows and Items run in parallel: index i means the same row in
 * both, and the overrides' RowItems use that index too.
 */
#include "exchange/bill_import.h"

#include "common/core/dates.h"
#include "common/core/decimal_total.h"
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
#include <algorithm>

namespace {

const QString kAlreadyImported = QStringLiteral("已导入过");
const QString kRepeatedInFile = QStringLiteral("文件中重复");
const QString kInLedger = QStringLiteral("已在账本中");
constexpr qsizetype kListedNumbers = 20; // the preview names this many renumbered rows

// What our own export's row says against the entry the ledger holds under its
// number, amounts compared as the program shows them.
bool SameEntry(const NumberedEntry& stored, const BillRows& rows, qsizetype row) {
    // The remark is not compared: a row whose remark alone differs from the ledger still counts as
    // the same entry and is left out.
    return stored.Day == rows.Day(row).toString(Qt::ISODate) && stored.Type == rows.Type(row) &&
           stored.Item == rows.Category(row) &&
           FloatToStr(stored.Amount) == FloatToStr(rows.Amount(row));
}

QHash<QString, NumberedEntry> StoredUnderNumbers(const Bill& bill) {
    // For the other sources the empty result makes each look-up in PlanImport miss, so none of
    // their rows is taken for held or renumbered.
    if (bill.Source != BillSource::Purso) return {};
    // Each number is copied into a string of its own, so the set does not depend on the bill's
    // pool.
    QSet<QString> numbers;
    for (qsizetype row = 0; row < bill.Entries.size(); ++row)
        if (const QString voucher = bill.Entries.Text(row, BillRowText::Voucher);
            !voucher.isEmpty())
            numbers.insert(QString(voucher.constData(), voucher.size()));
    return EntriesNumbered(numbers);
}

void AddSkip(QList<std::pair<QString, qsizetype>>& skipped, const QString& reason,
             qsizetype count) {
    // A count of zero adds no entry, which keeps a "已导入过 0" out of the summary.
    if (count > 0) skipped.append({reason, count});
}

// The catalogue's items of one type, found by name with letter case ignored
// (as the catalogue compares) in one look-up, however many a bill brings.
class ItemsOfType {
public:
    explicit ItemsOfType(const QString& type) : names_(SZItemNames(type)) {
        for (const QString& name : names_) {
            const QString folded = name.toCaseFolded();
            if (!byName_.contains(folded)) byName_.insert(folded, name); // the first of equal names
        }
    }
    const QStringList& Names() const { return names_; }
    // Gives the catalogue's own spelling, or "" when it has no such item: with "Food" in the
    // catalogue, "food" returns "Food".
    QString Existing(const QString& name) const {
        return name.isEmpty() ? QString() : byName_.value(name.toCaseFolded());
    }

private:
    QStringList names_;
    QHash<QString, QString> byName_;
};

// Suggests an item for a source category and keeps the catalogue's names by type, read when a type
// is first asked for. Items added to the catalogue afterwards are not seen, so a proposer should
// serve one plan and no longer.
class ItemProposer {
public:
    explicit ItemProposer(BillSource source) : source_(BillSourceKey(source)) {}

    ImportCategory Propose(const QString& type, const QString& category) {
        const ItemsOfType& items = Items(type);
        ImportCategory proposal{type, category, items.Names(), {}};
        // Both candidates pass through Existing, so an item chosen last time but since gone from
        // the catalogue yields "" and the item of the category's own name gets its turn. When
        // neither exists DefaultItem stays empty, which RowPlacer reads as unclassified.
        const QString remembered = items.Existing(MappedItem(source_, type, category));
        const QString sameName = items.Existing(NewItemName(category));
        proposal.DefaultItem = !remembered.isEmpty() ? remembered : sameName;
        return proposal;
    }

    // The reference points into the hash and holds only until another type is inserted; the
    // callers here are done with it before they ask for the next.
    const ItemsOfType& Items(const QString& type) {
        auto found = items_.find(type);
        if (found == items_.end()) found = items_.emplace(type, ItemsOfType(type));
        return *found;
    }

private:
    QString source_;
    QHash<QString, ItemsOfType> items_;
};

QString MappingKey(const QString& type, const QString& category) {
    // The line break keeps the two parts apart: joined without it, "ab" with "c" and "a" with "bc"
    // would give one key.
    return type + u'\n' + category;
}

// The texts a rule reads: the apps' category is Alipay's 交易分类, WeChat's
// 交易类型.
RuleTexts TextsOf(BillSource source, const BillRows& rows, qsizetype row) {
    const bool kind = source == BillSource::WeChat;
    const QString& category = rows.Category(row);
    return {rows.Text(row, BillRowText::Counterparty), rows.Text(row, BillRowText::Goods),
            kind ? QString() : category, kind ? category : QString()};
}

// Gives each row its item: the first rule that matches, else the category's
// own item, else the type's 其他 item.
class RowPlacer {
public:
    // The proposer is kept by reference and must outlive the placer, so PlanImport declares it
    // first.
    RowPlacer(BillSource source, const QList<purso::ClassifyRule>& rules, ItemProposer& items)
        : source_(source), matcher_(rules), items_(items) {}

    PlannedItem Place(const BillRows& rows, qsizetype row, const ImportCategory& category) {
        const QString& type = rows.Type(row);
        // Our own export's rows bypass the rules: their category already is the item's name, and
        // an empty one becomes 未分类.
        if (source_ == BillSource::Purso)
            return Resolved(type, {NewItemName(rows.Category(row)), ItemBasis::SourceCategory, {}});
        const int rank = matcher_.MatchRank(type, TextsOf(source_, rows, row));
        // A negative rank means that no rule matched. A rule that does match wins even over the
        // item chosen for the category last time.
        if (rank < 0) {
            if (!category.DefaultItem.isEmpty())
                return Resolved(type, {category.DefaultItem, ItemBasis::SourceCategory, {}});
            return Resolved(type, {UnclassifiedItem(type), ItemBasis::Unclassified, {}});
        }
        // A rule's item is looked up in the catalogue once, however many rows it places.
        auto byRule = byRule_.constFind(rank);
        // The rank alone is the key, which holds as long as a rule matches rows of one type.
        if (byRule == byRule_.cend()) {
            const purso::ClassifyRule& rule = matcher_.Rule(rank);
            byRule =
                byRule_.insert(rank, Resolved(type, {rule.Item, ItemBasis::Rule, rule.Pattern}));
        }
        return *byRule;
    }

private:
    // The item as the catalogue spells it, or marked new.
    PlannedItem Resolved(const QString& type, PlannedItem placed) {
        // An item found takes the catalogue's spelling, so that letter case cannot split it in
        // two; one not found keeps the name it would be created under.
        const QString existing = items_.Items(type).Existing(placed.Item);
        placed.New = existing.isEmpty();
        if (!placed.New) placed.Item = existing;
        return placed;
    }

    BillSource source_;
    RuleMatcher matcher_;
    ItemProposer& items_;
    QHash<int, PlannedItem> byRule_; // by the rule's rank
};

} // namespace

QString BasisText(const PlannedItem& item) {
    // With no default case a compiler can warn about a basis added later without a text; until it
    // gets one it would read 未分类.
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
    return Items.Count(ItemBasis::Unclassified);
}

qsizetype ImportPlan::Count(const QString& type) const {
    qsizetype count = 0;
    for (qsizetype row = 0; row < Rows.size(); ++row)
        count += Rows.Type(row) == type;
    return count;
}

// Added up as the query page will add the same entries once they are stored;
// the amounts are in cents, and so is their sum.
double ImportPlan::Sum(const QString& type) const {
    purso::DecimalTotal sum;
    for (qsizetype row = 0; row < Rows.size(); ++row)
        if (Rows.Type(row) == type) sum.Add(Rows.Amount(row));
    return sum.Value();
}

qsizetype ImportPlan::SkippedCount() const {
    // Unreadable rows have no entry in Skipped, so they are added here. A row must go into just
    // one of the two lists, or it is counted twice.
    qsizetype count = Unreadable.size();
    for (const auto& [reason, n] : Skipped)
        count += n;
    return count;
}

// The texts taken from the file go in with the last arg of their line: a "%1" inside a cell's text
// would otherwise be taken for a place marker by a later arg.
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
        // With 25 renumbered rows the sentence gives the full count, 25, but lists the first 20
        // numbers and ends in 等.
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

ImportPlan PlanImport(Bill bill) {
    // RowPlacer never asks the rules about our own export, so they are not loaded for it. The
    // source is read here, before the bill is moved away.
    const QList<purso::ClassifyRule> rules =
        bill.Source == BillSource::Purso ? QList<purso::ClassifyRule>() : RulesInForce();
    return PlanImport(std::move(bill), rules);
}

// The rows to import are kept where they stand in the bill, the others'
// room given back, so that a large bill's rows are never held twice. The
// keys are looked up as they stand in the bill's pool, without a copy.
ImportPlan PlanImport(Bill bill, const QList<purso::ClassifyRule>& rules) {
    ImportPlan plan;
    plan.Source = bill.Source;
    plan.Skipped = std::move(bill.Skipped);
    plan.Unreadable = std::move(bill.Unreadable);
    plan.SkippedRows = std::move(bill.SkippedRows);
    // The rows stay in the bill throughout the loop. Only the three lists above have been moved
    // out, so StoredUnderNumbers can still read the source and the entries.
    BillRows& rows = bill.Entries;
    std::vector<bool> keep(std::size_t(rows.size()), false);
    const auto leaveOut = [&](qsizetype row, const QString& reason) {
        plan.SkippedRows.append({rows.Line(row), rows.Day(row), rows.Amount(row), reason});
    };
    const QSet<QString> imported = ImportedKeys(BillSourceKey(bill.Source));
    const QHash<QString, NumberedEntry> stored = StoredUnderNumbers(bill);
    QSet<QString> seen;
    qsizetype already = 0;
    qsizetype inLedger = 0;
    qsizetype repeated = 0;
    QHash<QString, qsizetype> categories;
    ItemProposer proposer(bill.Source);
    RowPlacer placer(bill.Source, rules, proposer);
    // The order of the tests decides the reason a row is counted under: imported before, then held
    // in the ledger, then repeated. A new key standing on three lines keeps its first row and
    // makes repeated 2, while a key imported before counts under already all three times.
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString key = rows.Text(row, BillRowText::Key);
        if (imported.contains(key)) {
            ++already;
            leaveOut(row, kAlreadyImported);
            continue;
        }
        const QString voucher = rows.Text(row, BillRowText::Voucher);
        // A number found in the ledger leads two ways: with the same entry the row is left out,
        // with another entry the row goes on and is listed in Renumbered.
        const auto numbered = voucher.isEmpty() ? stored.cend() : stored.constFind(voucher);
        if (numbered != stored.cend() && SameEntry(*numbered, rows, row)) {
            ++inLedger;
            leaveOut(row, kInLedger);
            continue;
        }
        if (seen.contains(key)) {
            ++repeated;
            leaveOut(row, kRepeatedInFile);
            continue;
        }
        // The key counts as seen before the category is checked, so a second copy of a row refused
        // below is reported as a repeat and not as unreadable again.
        seen.insert(key);
        const QString& type = rows.Type(row);
        const QString& category = rows.Category(row);
        if (purso::HoldsStrayControls(category)) {
            const QString problem = QStringLiteral("分类含有控制字符，不能作为收支项目");
            plan.Unreadable.append(QStringLiteral("第 %1 行：%2").arg(rows.Line(row)).arg(problem));
            leaveOut(row, QStringLiteral("无法读取：") + problem);
            continue;
        }
        // Past this point no row is left out, so Renumbered and StrippedControls speak only of
        // rows that will be imported.
        if (numbered != stored.cend())
            plan.Renumbered.append(QString(voucher.constData(), voucher.size()));
        if (const QString remark = rows.Text(row, BillRowText::Remark);
            purso::HoldsStrayControls(remark)) {
            // The remark may read the pool directly, so it is stripped in a copy of its own and
            // then written back.
            QString stripped(remark.constData(), remark.size());
            plan.StrippedControls += purso::StripStrayControls(stripped);
            rows.ShrinkRemark(row, stripped);
        }
        const QString mappingKey = MappingKey(type, category);
        auto known = categories.constFind(mappingKey);
        // The hash holds an index and not a pointer, as plan.Categories may move while it grows. A
        // thousand rows in three categories ask the proposer three times.
        if (known == categories.cend()) {
            known = categories.insert(mappingKey, plan.Categories.size());
            plan.Categories.append(proposer.Propose(type, category));
        }
        // One item is appended for each row marked in keep, in the order of the rows. This is what
        // lines Items up with Rows once KeepOnly has closed the gaps; a way out of the loop
        // between these two steps would shift the items that follow.
        plan.Items.append(placer.Place(rows, row, plan.Categories[*known]));
        keep[std::size_t(row)] = true;
    }
    seen.clear(); // its keys read the pool, which moves now
    rows.KeepOnly(keep);
    plan.Rows = std::move(rows);
    AddSkip(plan.Skipped, kAlreadyImported, already);
    AddSkip(plan.Skipped, kInLedger, inLedger);
    AddSkip(plan.Skipped, kRepeatedInFile, repeated);
    std::stable_sort(plan.SkippedRows.begin(), plan.SkippedRows.end(),
                     [](const SkippedRow& a, const SkippedRow& b) { return a.Line < b.Line; });
    return plan;
}

QList<ImportMapping> DefaultMapping(const ImportPlan& plan) {
    // The empty Item makes StorePlannedImport pass over each of these, so nothing is stored as a
    // choice for next time either.
    QList<ImportMapping> mapping;
    for (const ImportCategory& category : plan.Categories)
        mapping.append({category.Type, category.Category, {}, false});
    return mapping;
}

QString RunImport(const ImportPlan& plan, const QList<ImportMapping>& mapping,
                  const ImportOverrides& overrides) {
    // The backup comes first, so that an exception from it leaves the ledger without any of the
    // import.
    BackupLedger();
    return StorePlannedImport(plan, mapping, overrides);
}

QString StorePlannedImport(const ImportPlan& plan, const QList<ImportMapping>& mapping,
                           const ImportOverrides& overrides) {
    const QString source = BillSourceKey(plan.Source);
    QHash<QString, QString> itemOf;
    QList<CategoryChoice> choices;
    for (const ImportMapping& choice : mapping) {
        // An empty Item means the category was left alone: it must not enter itemOf, where it
        // would replace the planned items with an empty name.
        if (choice.Item.isEmpty()) continue;
        itemOf.insert(MappingKey(choice.Type, choice.Category), choice.Item);
        choices.append({source, choice.Type, choice.Category, choice.Item});
    }
    const BillRows& rows = plan.Rows;
    // The narrowest choice wins: the item set for the single row, else the one for its category,
    // else the planned one. With 餐饮 planned, 外卖 chosen for the category and 午餐 for row 3, row 3
    // gets 午餐 and the category's other rows 外卖.
    const auto itemOfRow = [&](qsizetype i) {
        return overrides.RowItems.value(
            i, itemOf.value(MappingKey(rows.Type(i), rows.Category(i)), plan.Items[i].Item));
    };
    QList<ImportedItem> newItems;
    QSet<QString> known;
    // Gathers the items to create, each once per type with letter case ignored: if "Food" and
    // "food" are both missing, only the spelling met first is added. Items replaced by a choice on
    // every row are not created, since the final item of each row is what counts.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& type = rows.Type(i);
        const QString item = itemOfRow(i);
        const QString itemKey = MappingKey(type, item.toCaseFolded());
        if (known.contains(itemKey)) continue;
        known.insert(itemKey);
        if (!SZItemExists(item, type)) newItems.append({item, type});
    }
    // Each row becomes an entry only as it is stored, so that the store holds
    // no second copy of the bill.
    ImportedEntries entries;
    entries.Count = rows.size();
    // Both functions capture this function's locals by reference, so they may be called only while
    // StoreImport runs and must not be kept beyond it.
    entries.DayOf = [&](qsizetype i) {
        return std::pair{rows.Type(i), DateToDateTime(rows.Day(i))};
    };
    entries.At = [&](qsizetype i) {
        const BillEntry row = rows[i];
        TSZItem item;
        item.ZTName = QStringLiteral("A");
        item.InDate = DateToDateTime(row.Day);
        item.SZType = row.Type;
        item.SZItem = itemOfRow(i);
        item.JE = row.Amount;
        item.Remark = row.Remark;
        return ImportedEntry{item, source, row.Key};
    };
    // An exception from the store leaves here before the rules are learned and the notice is
    // built, so a failed import teaches no rules.
    StoreImport(entries, newItems, choices);
    purso::AddFamilyRules(overrides.Learned);
    qCInfo(purso::lcExchange).noquote()
        << "imported" << entries.Count << "entries and" << newItems.size() << "new items from a"
        << source << "bill";
    const QString& income = purso::kIncomeType;
    const QString& expense = purso::kExpenseType;
    // The figures are the plan's own, not counted again from the store, and so agree with what
    // PlanCountsText showed.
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
