// Renaming and deleting an item together with its templates and budgets.
#include "store/item_changes.h"

#include "platform/db/ado.h"
#include "store/budgets.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/recurring.h"

namespace purso {

void RenameItemWithDependents(const QString& srcItem, const QString& srcType, const QString& item,
                              const QString& type) {
    // The catalogue entry, templates and budgets change inside one lambda, so an exception from a
    // later step also undoes the earlier ones.
    RunInTransaction(DM->ADOConnection1, [&] {
        UpdateSZItem(srcItem, srcType, item, type);
        RenameRecurringItem(srcItem, srcType, item, type);
        // This return leaves only the lambda, normally and without an error, so the renamed item
        // and templates stand. Budgets are keyed by name alone and belong to expense items, so
        // renaming an income item must not touch them, even when it becomes an expense item.
        if (srcType != kExpenseType) return;
        if (type == kExpenseType)
            RenameItemBudgets(srcItem, item);
        else
            DeleteItemBudgets(srcItem);
    });
}

void DeleteItemWithDependents(const QString& item, const QString& type) {
    RunInTransaction(DM->ADOConnection1, [&] {
        DeleteRecurringOfItem(item, type);
        DeleteSZItem(item, type);
        if (type == kExpenseType) DeleteItemBudgets(item);
    });
}

QStringList ItemDependents(const QString& item, const QString& type) {
    QStringList dependents{RecurringDependingOn(item, type),
                           type == kExpenseType ? ItemBudgetsText(item) : QString()};
    // An empty QString equals a null one, so both kinds of "nothing" go and an item without
    // dependents gives an empty list.
    dependents.removeAll(QString());
    return dependents;
}

} // namespace purso
