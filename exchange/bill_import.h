#pragma once
// From a bill to entries: which rows are new, which item each source
// category gets, and the import itself. The window's import dialog and the
// command line both work through these.
#include "exchange/bill.h"
#include "exchange/planned_items.h"
#include "store/classify_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// One source category of one type, and the items it can be mapped to.
struct ImportCategory {
    QString Type;
    QString Category;
    QStringList Items; // the catalogue's items of the type
    // The item chosen for the category last time while it exists, else an
    // existing item of its name; "" when none: its rows no rule places are
    // then unclassified.
    QString DefaultItem;
};

// "规则 "美团"", "来源分类", "手选", "未分类".
QString BasisText(const PlannedItem& item);
// The type's item for rows no rule places: 其他收入 or 其他支出.
QString UnclassifiedItem(const QString& type);

struct ImportPlan {
    BillSource Source = BillSource::Purso;
    BillRows Rows;      // the rows to import, in the file's order
    PlannedItems Items; // each row's item, by the rules
    QList<ImportCategory> Categories;
    QList<std::pair<QString, qsizetype>> Skipped; // by reason, "已导入过" among them
    QStringList Unreadable;
    // Our own export's voucher numbers that the ledger holds for another
    // entry: those rows come in under new numbers, as every imported row does.
    QStringList Renumbered;
    QList<SkippedRow> SkippedRows;  // every row left out, unreadable ones too, by line
    qsizetype StrippedControls = 0; // stray control characters taken out of the rows' remarks

    qsizetype Unclassified() const; // rows no rule and no category placed

    qsizetype Count(const QString& type) const;
    double Sum(const QString& type) const; // the decimal sum of the amounts
    qsizetype SkippedCount() const;
    // "不计收支 12，交易关闭 3，已导入过 40，无法读取 1 (第 57 行：金额“abc”不是数字)"
    QString SkipSummary() const;
};

// What the plan would import and what it leaves out, as the import dialog
// shows it: "将导入 N 条：收入 a 条 x 元，支出 b 条 y 元。", the rows that get a
// new number in place of one the ledger holds, "未分类 n 条。" when rows fall
// into the types' 其他 items, the skipped rows, and "备注中的 K 个控制字符将去掉。"
// when there are any.
QString PlanCountsText(const ImportPlan& plan);

// The name of a new item made from a source category.
QString NewItemName(const QString& category);

// Leaves out the rows this source has already brought in (and repeats
// within the file), and of our own export the entries the ledger holds under
// their number with the same date, type, item and amount ("已在账本中"),
// refuses a row whose category holds a stray control character (it would
// become an item name no catalogue takes), takes such characters out of the
// remarks, and gives every row an item: the first of the rules that
// matches (the family's before the shipped ones), else its category's item
// (the one chosen last time while it exists, else an existing item of the
// category's name, letter case ignored as the catalogue compares), else the
// type's 其他 item. Our own export's rows keep their item.
ImportPlan PlanImport(Bill bill);
// The same with the rules given, in their order.
ImportPlan PlanImport(Bill bill, const QList<purso::ClassifyRule>& rules);

// An item for every row of a category that was not set by hand; an empty
// Item leaves the rows their planned items.
struct ImportMapping {
    QString Type;
    QString Category;
    QString Item;
    bool Create = false; // Item is not in the catalogue
};

// What the user chose beyond the categories: an item for single rows (by
// their index in the plan's rows), and the rules to remember.
struct ImportOverrides {
    QHash<qsizetype, QString> RowItems;
    QList<purso::ClassifyRule> Learned;
};

// The plan's own proposals: every row keeps its planned item.
QList<ImportMapping> DefaultMapping(const ImportPlan& plan);

// A verified backup, then the whole import in one transaction. Returns the
// notice "已导入 N 条记录（收入 a 条 x 元，支出 b 条 y 元），跳过 M 条。",
// followed by "备注中的 K 个控制字符已去掉。" when there were any. Every item
// a row gets that the catalogue lacks is added; the learned rules are kept
// as the family's.
QString RunImport(const ImportPlan& plan, const QList<ImportMapping>& mapping,
                  const ImportOverrides& overrides = {});
// The same without the backup, for a caller that has just taken one.
QString StorePlannedImport(const ImportPlan& plan, const QList<ImportMapping>& mapping,
                           const ImportOverrides& overrides = {});
