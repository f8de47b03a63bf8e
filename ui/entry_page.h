#pragma once
// What tells the income page from its twin, the expense page: its controls,
// its voucher prefix and entry type, and its messages.
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class TDateTimePicker;

struct EntryPage {
    QString prefix;        // "SR" / "ZC"
    QString type;          // "收入" / "支出"
    QString amountMessage; // no amount
    QString itemMessage;   // no item
    QString savedMessage;  // after a save
    QString usedUpMessage; // the day's voucher numbers are used up
    QGroupBox* groupBox;
    QLineEdit* dhEdit;
    TDateTimePicker* datePicker;
    QComboBox* itemBox;
    QLineEdit* amountEdit;
    QPlainTextEdit* remarkMemo;
};
