#pragma once
// What tells the income page from its twin, the expense page: its controls,
// and the texts of its entry type. "修改收支记录" (ui/edit_entry_dialog.h)
// has the same controls, and reads and checks them by the same code.
#include "store/entry_rules.h"

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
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
    // Beside the empty item list: what is missing, and the way to the item page.
    QLabel* noItemLabel;
    QAbstractButton* noItemButton;
};

// The entry the page's controls hold, checked by the rules of an entry
// (purso::ValidateEntry): true with item filled; otherwise the refusal is
// told (ShowMessage) and the focus put on its field, and false.
bool ReadEntryPage(const EntryPage& page, TSZItem& item);
// The amount box's keys: Enter moves on to the remark, and only what an
// amount holds is typed (EditKeyFilter).
void FilterAmountKey(const EntryPage& page, char& key);
