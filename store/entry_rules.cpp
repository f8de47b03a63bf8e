#include "store/entry_rules.h"

#include "common/core/numbers.h"
#include "common/core/text.h"

#include <QRegularExpression>
#include <cmath>

namespace purso {

namespace {

constexpr int kHeldDigits = 15;         // what a double gives back as it was typed
constexpr double kLargestAmount = 1e12; // exclusive: 12 whole digits leave 3 for the decimals

const QString kOutOfRange = QStringLiteral("金额超出范围!");
const QString kControlsInName = QStringLiteral("收支项目名称不能含有控制字符!");

// The digits of a number's text from its first to its last non-zero one, the
// point and any exponent aside: "0012.3400" has 4.
int SignificantDigits(const QString& number) {
    int count = 0;
    int pendingZeros = 0;
    bool started = false;
    for (const QChar c : number) {
        if (c == u'e' || c == u'E') break;
        if (!c.isDigit()) continue;
        if (c == u'0') {
            if (started) ++pendingZeros;
            continue;
        }
        started = true;
        count += pendingZeros + 1;
        pendingZeros = 0;
    }
    return count;
}

// Written as a number, whether or not a double reaches it: 400 digits are an
// amount too large, not a text that is no number.
bool WrittenAsNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool HeldAsGiven(double amount) {
    return std::isfinite(amount) && std::fabs(amount) < kLargestAmount;
}

} // namespace

bool IsIncome(QStringView type) {
    return type == kIncomeType;
}

bool IsIncome(std::string_view utf8Type) {
    return utf8Type == std::string_view("收入");
}

const EntryTexts& IncomeEntryTexts() {
    static const EntryTexts texts{
        QStringLiteral("SR"),
        QStringLiteral("收入"),
        QStringLiteral("请输入收入金额!"),
        QStringLiteral("请输入或选择收入项目!"),
        QStringLiteral("保存成功，可继续输入下一笔收入记录或进行其它操作!"),
        QStringLiteral("当日收入单号已用完，不能再保存收入记录!")};
    return texts;
}

const EntryTexts& ExpenseEntryTexts() {
    static const EntryTexts texts{
        QStringLiteral("ZC"),
        QStringLiteral("支出"),
        QStringLiteral("请输入支出金额!"),
        QStringLiteral("请输入或选择支出项目!"),
        QStringLiteral("保存成功，可继续输入下一笔支出记录或进行其它操作!"),
        QStringLiteral("当日支出单号已用完，不能再保存支出记录!")};
    return texts;
}

const EntryTexts& EntryTextsOf(const QString& type) {
    if (type == kIncomeType) return IncomeEntryTexts();
    if (type == kExpenseType) return ExpenseEntryTexts();
    throw EEntryRefused(EntryField::Type,
                        QStringLiteral("收支类型只能是“收入”或“支出”，不能是“%1”").arg(type));
}

double ReadEntryAmount(const QString& text, const EntryTexts& texts) {
    const QString trimmed = Trim(text);
    if (trimmed.isEmpty() || trimmed == QStringLiteral("."))
        throw EEntryRefused(EntryField::Amount, texts.amountMessage);
    double amount = 0;
    const bool read = TryStrToFloat(text, amount);
    if (!read && !WrittenAsNumber(trimmed)) StrToFloat(text); // fails as the conversion fails
    if (!read || SignificantDigits(trimmed) > kHeldDigits || !HeldAsGiven(amount))
        throw EEntryRefused(EntryField::Amount, kOutOfRange);
    return amount;
}

void ValidateEntry(const TSZItem& entry) {
    const EntryTexts& texts = EntryTextsOf(entry.SZType);
    if (!HeldAsGiven(entry.JE)) throw EEntryRefused(EntryField::Amount, kOutOfRange);
    if (entry.SZItem.isEmpty()) throw EEntryRefused(EntryField::Item, texts.itemMessage);
    if (HoldsStrayControls(entry.SZItem)) throw EEntryRefused(EntryField::Item, kControlsInName);
    if (entry.DH.isEmpty()) throw EEntryRefused(EntryField::Number, texts.usedUpMessage);
}

void CheckItemName(const QString& name) {
    if (HoldsStrayControls(name)) throw EConvertError(kControlsInName);
}

} // namespace purso
