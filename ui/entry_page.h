#pragma once
// What tells the income page from its twin, the expense page: its controls,
// its voucher prefix and entry type, and its messages.
#include <QString>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDateTimePicker;

// What the page numbers, stores and says; purso-cli's "add" says the same.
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

struct EntryPage : EntryTexts {
    QGroupBox* groupBox;
    QLineEdit* dhEdit;
    TDateTimePicker* datePicker;
    QComboBox* itemBox;
    QLineEdit* amountEdit;
    QPlainTextEdit* remarkMemo;
    // Beside the empty item list: what is missing, and the way to the item page.
    QLabel* noItemLabel;
    QAbstractButton* noItemButton;
};
