#pragma once
// From a bill to entries: which rows are new, which item each source
// category gets, and the import itself. The window's import dialog and the
// command line both work through these.
#include "exchange/bill.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// One source category of one type, and the items it can be mapped to.
struct ImportCategory {
    QString Type;
    QString Category;
    QStringList Items;            // the catalogue's items of the type
    QString DefaultItem;          // the item it gets unless the user chooses another
    bool CreateByDefault = false; // DefaultItem is new: no item of that name exists
};

struct ImportPlan {
    BillSource Source = BillSource::Purso;
    QList<BillEntry> Rows; // the rows to import, in the file's order
    QList<ImportCategory> Categories;
    QList<std::pair<QString, qsizetype>> Skipped; // by reason, "已导入过" among them
    QStringList Unreadable;
    qsizetype StrippedControls = 0; // stray control characters taken out of the rows' remarks

    qsizetype Count(const QString& type) const;
    double Sum(const QString& type) const; // the decimal sum of the amounts
    qsizetype SkippedCount() const;
    // "不计收支 12，交易关闭 3，已导入过 40，无法读取 1 (第 57 行：金额“abc”不是数字)"
    QString SkipSummary() const;
};

// What the plan would import and what it leaves out, as the import dialog
// shows it: "将导入 N 条：收入 a 条 x 元，支出 b 条 y 元。", the skipped rows,
// and "备注中的 K 个控制字符将去掉。" when there are any.
QString PlanCountsText(const ImportPlan& plan);

// The name of a new item made from a source category.
QString NewItemName(const QString& category);

// Leaves out the rows this source has already brought in (and repeats
// within the file), refuses a row whose category holds a stray control
// character (it would become an item name no catalogue takes), takes such
// characters out of the remarks, and proposes an item for every category: the one chosen
// last time while it exists, else an existing item of the category's name
// (letter case ignored, as the catalogue compares), else a new one.
ImportPlan PlanImport(const Bill& bill);

struct ImportMapping {
    QString Type;
    QString Category;
    QString Item;
    bool Create = false;
};

// The plan's own proposals.
QList<ImportMapping> DefaultMapping(const ImportPlan& plan);

// A verified backup, then the whole import in one transaction. Returns the
// notice "已导入 N 条记录（收入 a 条 x 元，支出 b 条 y 元），跳过 M 条。",
// followed by "备注中的 K 个控制字符已去掉。" when there were any.
QString RunImport(const ImportPlan& plan, const QList<ImportMapping>& mapping);
// The same without the backup, for a caller that has just taken one.
QString StorePlannedImport(const ImportPlan& plan, const QList<ImportMapping>& mapping);
