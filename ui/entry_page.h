#pragma once
// What tells the income page from its twin, the expense page: its controls,
// and the texts of its entry type.
#include "store/entry_rules.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class TDateTimePicker;

struct EntryPage : purso::EntryTexts {
    QGroupBox* groupBox;
    QLineEdit* dhEdit;
    TDateTimePicker* datePicker;
    QComboBox* itemBox;
    QLineEdit* amountEdit;
    QPlainTextEdit* remarkMemo;
};
