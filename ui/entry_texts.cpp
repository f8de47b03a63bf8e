/*
 * Supplies one fixed set of texts for income and one for expense, each built on first call and
 * returned by reference; the strings are matched to the fields of EntryTexts by position.
 */
#include "ui/entry_page.h"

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
