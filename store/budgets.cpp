/*
 * Stores budgets and sets them against what was spent. Reads each open a BudgetQuery, while writes
 * go through the shared query and replace whatever it held. A month's picture is merged in
 * MonthLines from the catalogue's expense items, the stored budget rows and the month's entries,
 * each of which finds its line by name or adds one. A row with an empty month is a standing
 * amount; one with a month key is an override and wins over it.
 */
#include "store/budgets.h"

#include "common/core/decimal_total.h"
#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "common/roundfloat.h"
#include "store/amount_range.h"
#include "store/dm.h"
#include "store/entry_rules.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace purso {

namespace {

namespace sql = statements;

// Exclusive upper bound, applied to typed amounts and again in SetBudget: 999999999999.99 is below
// it, 1e12 is refused.
constexpr double kBudgetLimit = 1e12;

// A query of the budgets' own on the ledger's connection, so that reading a
// budget beside the pages leaves the shared query as it is.
class BudgetQuery {
public:
    explicit BudgetQuery(std::initializer_list<QString> lines) { Prepare(query_, lines); }
    TADOQuery* operator->() { return &query_; }
    TADOQuery& operator*() { return query_; }

private:
    LedgerQuery query_;
};

// An empty month throws here too, so a caller that accepts the standing month has to test for it
// first, as SetBudget does.
QDate CheckedMonth(const QString& month) {
    const QDate first = MonthOfKey(month);
    if (!first.isValid()) throw EConvertError(QStringLiteral("月份“%1”无效").arg(month));
    return first;
}

void BindMonthDays(TADOQuery& query, const QString& month) {
    const QDate first = CheckedMonth(month);
    // Dates are bound as their stored "yyyy-MM-dd" text, so that the indexes serve the range.
    BindText(query, QStringLiteral("FirstDay"), FormatYMD(DateToDateTime(first)));
    // Both ends belong to the month: 2024-02 has 29 days, so 28 days are added to 2024-02-01 and
    // 2024-02-29 is bound.
    BindText(query, QStringLiteral("LastDay"),
             FormatYMD(DateToDateTime(first.addDays(first.daysInMonth() - 1))));
    BindText(query, QStringLiteral("SZType"), kIncomeType);
}

// Rounds once, on the finished sum: three amounts of 0.004 give 0.012 and so 0.01, where rounding
// each first would give 0.
double Cents(const DecimalTotal& total) {
    return RoundFloat(2, total.Value());
}

// Asks for the month's override and the standing amount in one read; the caller decides which of
// the rows counts.
void BindBudgetMonths(TADOQuery& query, const QString& month) {
    BindText(query, QStringLiteral("Month"), month);
    BindText(query, QStringLiteral("Standing"), kStandingMonth);
}

// Where an item's line stands among the month's lines, found by its name
// without regard to letter case, as the catalogue tells names apart.
class MonthLines {
public:
    // Keeps a reference, so the MonthBudgets has to outlive this object.
    explicit MonthLines(MonthBudgets& budgets) : budgets_(budgets) {
        budgets_.Total.Item = kTotalBudget;
    }
    // Finds the line of an item or appends a new one, so the order of first calls becomes the
    // order of Items. The index holds positions and not pointers, because an append may move the
    // lines; for the same reason a returned reference is good only until the next call. "Food" and
    // "food" give the same line, and an empty name gives the total.
    BudgetLine& Line(const QString& item) {
        if (item.isEmpty()) return budgets_.Total;
        const QString key = item.toCaseFolded();
        const auto found = index_.constFind(key);
        if (found != index_.cend()) return budgets_.Items[*found];
        index_.insert(key, budgets_.Items.size());
        budgets_.Items.append(BudgetLine{.Item = item});
        return budgets_.Items.back();
    }

private:
    MonthBudgets& budgets_;
    QHash<QString, qsizetype> index_;
};

// Gives the same result whichever row comes first. With a standing 500 and an override of 300, the
// override replaces an Amount of 500 already set, or its flag keeps a later 500 out of Amount;
// Standing is 500 either way.
void ApplyBudget(BudgetLine& line, const QString& month, double amount) {
    if (month.isEmpty()) {
        line.Standing = amount;
        if (!line.Override) line.Amount = amount;
    } else {
        line.Amount = amount;
        line.Override = true;
    }
}

void ReadSpending(const QString& month, MonthLines& lines) {
    BudgetQuery query({sql::kMonthSpent});
    BindMonthDays(*query, month);
    query->Open();
    // The sums keyed by the stored bytes: a month holds thousands of entries of a few items.
    QHash<QByteArray, DecimalTotal> byItem;
    // Adds up the entries themselves and not the rounded item sums, so the cents lost in rounding
    // items do not gather in the total.
    DecimalTotal all;
    const TField item = query->FieldByName(QStringLiteral("SZItem"));
    const TField amount = query->FieldByName(QStringLiteral("JE"));
    for (; !query->Eof(); query->Next()) {
        const double je = amount.AsFloat();
        const std::string_view name = item.Utf8();
        // The QByteArray copies the bytes, so the key outlives the row it was read from.
        byItem[QByteArray(name.data(), qsizetype(name.size()))].Add(je);
        all.Add(je);
    }
    query->Close();
    lines.Line(kTotalBudget).Spent = Cents(all);
    // An entry without an item name counts in the total but gets no line here. Line would hand
    // back the total for an empty name, and its Spent would be overwritten.
    for (auto it = byItem.cbegin(); it != byItem.cend(); ++it)
        if (!it.key().isEmpty()) lines.Line(QString::fromUtf8(it.key())).Spent = Cents(it.value());
}

// The catalogue's expense items in their order.
QStringList ExpenseItems() {
    BudgetQuery query({sql::kItemsOfType});
    BindText(*query, QStringLiteral("Type"), kExpenseType);
    query->Open();
    QStringList names;
    for (; !query->Eof(); query->Next())
        names << query->FieldByName(QStringLiteral("Item")).AsString();
    query->Close();
    return names;
}

} // namespace

QString MonthKey(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM"));
}

// Read by hand: the expense page reads a month at every pick of an item, and
// the toolkit's date parser costs more than the budget's two reads.
QDate MonthOfKey(const QString& month) {
    // The length is tested first, so that month[4] and both digit reads stay inside the text.
    // "2024-7" fails here, "2024-13" at the range check below.
    if (month.size() != 7 || month[4] != u'-') return {};
    const int year = DigitsAt(month, 0, 4);
    const int number = DigitsAt(month, 5, 2);
    if (year < 1 || number < 1 || number > 12) return {};
    return {year, number, 1};
}

double ReadBudgetAmount(const QString& text) {
    // Typed budgets are read by the rules for an expense entry's amount, with only the amount
    // message replaced; the budget's own bounds are checked afterwards.
    EntryTexts texts = ExpenseEntryTexts();
    texts.amountMessage = QStringLiteral("请输入预算金额!");
    const double amount = ReadEntryAmount(text, texts);
    if (amount < 0) throw EConvertError(QStringLiteral("预算金额不能小于 0!"));
    if (amount >= kBudgetLimit) throw EConvertError(QStringLiteral("金额超出范围!"));
    return amount;
}

// All checks come before the shared query is prepared, so a refused budget leaves that query as it
// was.
void SetBudget(const QString& item, const QString& month, double amount) {
    CheckAmountInRange(amount);
    if (amount < 0 || amount >= kBudgetLimit)
        throw EConvertError(QStringLiteral("预算金额超出范围!"));
    // The standing budget has no month to check, and CheckedMonth would throw on its empty text.
    if (!month.isEmpty()) CheckedMonth(month);
    CheckItemName(item);
    TADOQuery& query = PrepareShared({sql::SetBudgetSql(DM->ADOConnection1.Dialect())});
    BindText(query, QStringLiteral("SZItem"), item);
    BindText(query, QStringLiteral("Month"), month);
    BindFloat(query, QStringLiteral("JE"), amount);
    query.ExecSQL();
}

void ClearBudget(const QString& item, const QString& month) {
    TADOQuery& query = PrepareShared({sql::kClearBudget});
    BindText(query, QStringLiteral("SZItem"), item);
    BindText(query, QStringLiteral("Month"), month);
    query.ExecSQL();
}

std::optional<Budget> BudgetOf(const QString& item, const QString& month) {
    BudgetQuery query({sql::kItemBudgets});
    BindText(*query, QStringLiteral("SZItem"), item);
    BindBudgetMonths(*query, month);
    query->Open();
    std::optional<Budget> budget;
    const TField monthField = query->FieldByName(QStringLiteral("Month"));
    const TField amount = query->FieldByName(QStringLiteral("JE"));
    for (; !query->Eof(); query->Next()) {
        // Once an override is held, later rows are passed over; a standing amount read first is
        // replaced by the override. Rows of 500 standing and 300 override give 300 in either
        // order.
        if (budget && budget->Override) continue;
        budget = Budget{amount.AsFloat(), !monthField.AsString().isEmpty()};
    }
    query->Close();
    return budget;
}

double SpentIn(const QString& item, const QString& month) {
    // The total takes the same path as the month's overview, so both show the same figure.
    if (item.isEmpty()) {
        MonthBudgets budgets;
        MonthLines lines(budgets);
        ReadSpending(month, lines);
        return budgets.Total.Spent;
    }
    BudgetQuery query({sql::kItemSpent});
    BindText(*query, QStringLiteral("SZItem"), item);
    BindMonthDays(*query, month);
    query->Open();
    DecimalTotal spent;
    const TField amount = query->FieldByName(QStringLiteral("JE"));
    for (; !query->Eof(); query->Next())
        spent.Add(amount.AsFloat());
    query->Close();
    return Cents(spent);
}

ItemMonth ReadItemMonth(const QString& item, const QString& month) {
    ItemMonth read;
    // One read lock for both on the file, one snapshot on the server.
    RunInSnapshot(DM->ADOConnection1, [&] {
        read.Budgeted = BudgetOf(item, month);
        // Without a budget the entries are not read at all, so a Spent of 0 then says nothing
        // about what was spent.
        if (read.Budgeted) read.Spent = SpentIn(item, month);
    });
    return read;
}

double BudgetLine::Left() const {
    // Tests whether there is a budget, not whether it is above 0: a budget of 0 with 20 spent
    // leaves -20. An overspent budget gives a negative number.
    return Amount ? RoundFloat(2, *Amount - Spent) : 0;
}

std::optional<double> BudgetLine::Share() const {
    // Keeps the division below away from 0. The share is not capped: 150 spent of 100 gives 1.5.
    if (!Amount || *Amount <= 0) return std::nullopt;
    return Spent / *Amount;
}

MonthBudgets ReadMonthBudgets(const QString& month) {
    MonthBudgets budgets;
    budgets.Month = month;
    MonthLines lines(budgets);
    // Called only to create the lines in catalogue order. This has to come before the budgets and
    // the spending are read, as their unknown items are appended behind.
    for (const QString& item : ExpenseItems())
        lines.Line(item);
    BudgetQuery query({sql::kMonthBudgets});
    BindBudgetMonths(*query, month);
    query->Open();
    for (; !query->Eof(); query->Next())
        ApplyBudget(lines.Line(query->FieldByName(QStringLiteral("SZItem")).AsString()),
                    query->FieldByName(QStringLiteral("Month")).AsString(),
                    query->FieldByName(QStringLiteral("JE")).AsFloat());
    query->Close();
    ReadSpending(month, lines);
    return budgets;
}

QList<StoredBudget> AllBudgets() {
    BudgetQuery query({sql::kAllBudgets});
    query->Open();
    QList<StoredBudget> budgets;
    for (; !query->Eof(); query->Next())
        budgets.append({query->FieldByName(QStringLiteral("SZItem")).AsString(),
                        query->FieldByName(QStringLiteral("Month")).AsString(),
                        query->FieldByName(QStringLiteral("JE")).AsFloat()});
    query->Close();
    // The file orders case-free names its own way: the same order on both engines.
    std::stable_sort(budgets.begin(), budgets.end(),
                     [](const StoredBudget& a, const StoredBudget& b) {
                         // Month keys have a fixed width with the year first, so comparing them as
                         // text puts them in order of time.
                         return a.Month != b.Month ? a.Month < b.Month : a.Item < b.Item;
                     });
    return budgets;
}

int CopyPreviousMonthBudgets(const QString& month) {
    const QDate first = CheckedMonth(month);
    QList<StoredBudget> previous;
    // Starting from the first of the month, the step back cannot land on a missing day, and it
    // crosses the year: 2025-01 copies from 2024-12.
    const QString previousMonth = MonthKey(first.addMonths(-1));
    // Standing amounts never match, as their month is empty. The rows are gathered before the
    // transaction starts, so it holds only the writes.
    for (const StoredBudget& budget : AllBudgets())
        if (budget.Month == previousMonth) previous.append(budget);
    RunInTransaction(DM->ADOConnection1, [&] {
        for (const StoredBudget& budget : previous)
            SetBudget(budget.Item, month, budget.Amount);
    });
    return int(previous.size());
}

void RenameItemBudgets(const QString& item, const QString& newName) {
    // Budgets left under the new name by an item deleted before would collide.
    if (item.compare(newName, Qt::CaseInsensitive) != 0) DeleteItemBudgets(newName);
    // Prepared only after the delete above, which uses the same shared query and would replace
    // this statement. A change of letter case alone, such as "food" to "Food", skips that delete,
    // so that it cannot take the budgets about to be renamed.
    TADOQuery& query = PrepareShared({sql::kRenameItemBudgets});
    BindText(query, QStringLiteral("Item"), newName);
    BindText(query, QStringLiteral("SrcSZItem"), item);
    query.ExecSQL();
}

void DeleteItemBudgets(const QString& item) {
    TADOQuery& query = PrepareShared({sql::kDeleteItemBudgets});
    BindText(query, QStringLiteral("SZItem"), item);
    query.ExecSQL();
}

QString ItemBudgetsText(const QString& item) {
    BudgetQuery query({sql::kCountItemBudgets});
    BindText(*query, QStringLiteral("SZItem"), item);
    query->Open();
    const int count = int(query->FieldByName(QStringLiteral("N")).AsFloat());
    query->Close();
    return count > 0 ? QStringLiteral("预算 %1 条").arg(count) : QString();
}

} // namespace purso
