#pragma once
// The item settings' edits with what names the item: its recurring templates
// and, of an expense item, its budgets. Each edit is one transaction, so a
// failure part-way leaves the item and all that goes with it as they were
// (no template left naming an item the catalogue lost).
#include <QString>
#include <QStringList>

namespace purso {

// The item (and its type) renamed; its templates follow. Its budgets follow
// while it stays an expense item and go when it becomes an income item.
void RenameItemWithDependents(const QString& srcItem, const QString& srcType, const QString& item,
                              const QString& type);
// The item deleted, its templates (with their records) and budgets with it.
void DeleteItemWithDependents(const QString& item, const QString& type);
// What goes with the item when it is deleted, one text each ("定期收支 2 笔",
// "预算 3 条"); empty when nothing does.
QStringList ItemDependents(const QString& item, const QString& type);

} // namespace purso
