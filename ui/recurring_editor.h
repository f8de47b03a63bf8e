#pragma once
// "添加定期收支" / "修改定期收支": one template's type, item (from the
// catalogue), amount, remark and schedule, checked as the entry pages check
// an entry when "确定" is pressed.
#include "store/recurring.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

class TRecurringEditor : public QDialog {
    Q_OBJECT
public:
    TRecurringEditor(const purso::RecurringTemplate& start, bool adding, QWidget* parent = nullptr);

    // The template as accepted (its id and pause as given).
    const purso::RecurringTemplate& Result() const { return result_; }
    void accept() override;

private:
    void LoadItems();
    void ShowKind();
    Schedule ScheduleShown() const;

    purso::RecurringTemplate result_;
    QComboBox* type_ = nullptr;
    QComboBox* item_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QComboBox* kind_ = nullptr;
    QSpinBox* every_ = nullptr;
    QSpinBox* day_ = nullptr;
    QComboBox* weekday_ = nullptr;
    QSpinBox* month_ = nullptr;
    QDateEdit* first_ = nullptr;
    QCheckBox* hasLast_ = nullptr;
    QDateEdit* last_ = nullptr;
};
