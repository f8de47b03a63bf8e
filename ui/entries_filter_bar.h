#pragma once
// The filters above the "收支明细" table: the range of days (quick choices or
// two dates of the user's), the type, the items, a text that the remark, the
// item or the voucher number contains, and the amounts from … to. Whatever
// the user changes is told once the typing has paused (FilterChanged).
#include "store/entry_search.h"

#include <QTimer>
#include <QWidget>

class ItemChoiceBox;
class QComboBox;
class QLineEdit;
class TDateTimePicker;

class EntriesFilterBar : public QWidget {
    Q_OBJECT
public:
    // The pause after the last change before the filter is told.
    static constexpr int kSettleMsecs = 250;

    explicit EntriesFilterBar(QWidget* parent = nullptr);

    purso::EntryFilter Filter() const;
    // The range becomes "自定义" with these days, told at once, without the pause.
    void ShowRange(const QDate& from, const QDate& to);
    // The items offered, read again from the catalogue.
    void LoadItems();

    QComboBox* RangeComboBox;
    TDateTimePicker* FromDatePicker;
    TDateTimePicker* ToDatePicker;
    QComboBox* TypeComboBox;
    ItemChoiceBox* ItemsComboBox;
    QLineEdit* TextEdit;
    QLineEdit* MinAmountEdit;
    QLineEdit* MaxAmountEdit;

signals:
    void FilterChanged();

private:
    void LayOut();
    void ConnectChanges();
    void RangeChosen();
    void DateTyped();
    void TypeChosen();

    QTimer settle_;
    bool settingDates_ = false; // the pickers set by a quick choice, not typed
};
