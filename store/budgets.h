#pragma once
// Budgets per expense item and month. An item has a standing monthly amount,
// and any month may have an override of its own, which counts in its place
// for that month; the total of all expense is budgeted the same way under the
// reserved item kTotalBudget. What an item has spent in a month is the sum of
// its expense entries dated in it, added up as the query page adds its totals.
// What is read runs on a query of its own (the expense page reads as an item
// is picked, the charts beside the query page's listing): the shared query is
// left as it is.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace purso {

// The budget of all expense together (no item is named "": the catalogue
// refuses an empty name).
inline const QString kTotalBudget;
// The month a budget is for: "yyyy-MM", or kStandingMonth for every month
// without an override.
inline const QString kStandingMonth;
QString MonthKey(const QDate& day);
// "yyyy-MM" read back; an invalid date for any other text.
QDate MonthOfKey(const QString& month);

// A budget amount as typed: a number from 0 below 10^12 (EConvertError in
// Chinese otherwise: none given, not a number, negative, out of range).
double ReadBudgetAmount(const QString& text);

// Sets or clears item's budget for month (kStandingMonth: the standing one).
void SetBudget(const QString& item, const QString& month, double amount);
void ClearBudget(const QString& item, const QString& month);

struct Budget {
    double Amount = 0;
    bool Override = false; // the month's own, not the standing amount
};
// The budget that counts for item in month: its override, else its standing
// amount; none when it has neither.
std::optional<Budget> BudgetOf(const QString& item, const QString& month);
// The sum of item's expense entries dated in month, rounded to the cent as
// the query page's totals; for kTotalBudget, of every expense entry.
double SpentIn(const QString& item, const QString& month);

// The two together, read from one state of the ledger: what the expense page
// shows as an item is picked.
struct ItemMonth {
    std::optional<Budget> Budgeted; // none without a budget
    double Spent = 0;
};
ItemMonth ReadItemMonth(const QString& item, const QString& month);

struct BudgetLine {
    QString Item; // kTotalBudget for the line of all expense
    std::optional<double> Amount{};
    bool Override = false;
    std::optional<double> Standing{}; // the standing amount, whether it counts or not
    double Spent = 0;
    double Left() const; // Amount less Spent, to the cent; 0 without a budget
    // Spent over Amount; none without a budget, or with a budget of 0.
    std::optional<double> Share() const;
};
struct MonthBudgets {
    QString Month;
    BudgetLine Total;
    // Every expense item of the catalogue in its order, then the items that
    // are not in it but spent in the month or hold a budget for it.
    QList<BudgetLine> Items;
};
MonthBudgets ReadMonthBudgets(const QString& month);

// Every stored budget, the standing ones first, then by month and item.
struct StoredBudget {
    QString Item;
    QString Month;
    double Amount = 0;
};
QList<StoredBudget> AllBudgets();

// The overrides of the month before month become month's own overrides
// (replacing those of the same items); returns how many were copied.
int CopyPreviousMonthBudgets(const QString& month);

// The catalogue's changes carried to the budgets: an item renamed keeps its
// budgets under its new name, a deleted one loses them. Both run within the
// item's own edit (store/item_changes.h), which holds the transaction.
void RenameItemBudgets(const QString& item, const QString& newName);
void DeleteItemBudgets(const QString& item);
// What goes with the item when it is deleted: "预算 N 条", or "" when it
// holds none.
QString ItemBudgetsText(const QString& item);

} // namespace purso
