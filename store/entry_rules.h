#pragma once
// The rules of an entry, one place for every way an entry comes in: the entry
// pages, purso-cli add and the bill import. An entry is income ("收入") or
// expense ("支出") and nothing else; its amount is one a double holds as the
// decimal it was given as; it names an item and carries a voucher number.
#include "common/core/errors.h"
#include "store/szitem.h"

#include <QString>
#include <QStringView>
#include <string_view>

namespace purso {

inline const QString kIncomeType = QStringLiteral("收入");
inline const QString kExpenseType = QStringLiteral("支出");

// The one reading of an entry's type wherever entries are counted (the
// balance, the query page's totals, the charts, the copy's check): exactly
// "收入" is income and every other text expense, as the query page totals its
// rows. The store takes no entry of another type, so all of them agree.
bool IsIncome(QStringView type);
bool IsIncome(std::string_view utf8Type);

// What the entry pages, purso-cli add and the import say about an entry of
// one type, and its voucher prefix.
struct EntryTexts {
    QString prefix;        // "SR" / "ZC"
    QString type;          // "收入" / "支出"
    QString amountMessage; // no amount
    QString itemMessage;   // no item
    QString savedMessage;  // after a save
    QString usedUpMessage; // the day's voucher numbers are used up
};
const EntryTexts& IncomeEntryTexts();
const EntryTexts& ExpenseEntryTexts();

// The fact of an entry that a refusal is about, so that a page can put the
// focus there.
enum class EntryField { Type, Amount, Item, Number };

// An entry its rules refuse: the message the user is told, and the field.
class EEntryRefused : public EConvertError {
public:
    EEntryRefused(EntryField field, QString message)
        : EConvertError(std::move(message)), field_(field) {}
    EntryField Field() const { return field_; }

private:
    EntryField field_;
};

// The texts of the type "收入" or "支出"; any other type is refused
// (EEntryRefused "收支类型只能是“收入”或“支出”，不能是“TYPE”").
const EntryTexts& EntryTextsOf(const QString& type);

// An amount as the user typed it, for an entry of the type: blank or a lone
// "." is refused with the type's amountMessage; a text that is no number
// fails as StrToFloat fails ("'%s' is not a valid floating point value");
// more than 15 significant digits, or 10^12 and beyond, is refused with
// "金额超出范围!", since no double holds it as typed.
double ReadEntryAmount(const QString& text, const EntryTexts& texts);

// The rules of an entry about to be stored, in the order the pages check
// them: its type, its amount (finite, below 10^12 either way), its item
// (given, without stray control characters) and its voucher number (given).
// The first rule broken throws EEntryRefused.
void ValidateEntry(const TSZItem& entry);

// A name the catalogue may hold: one with stray control characters is
// refused (EConvertError "收支项目名称不能含有控制字符!").
void CheckItemName(const QString& name);

} // namespace purso
