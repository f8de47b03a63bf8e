#include "platform/widgets/datepicker.h"

#include <QLocale>
#include <cmath>

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    connect(this, &QDateEdit::dateChanged, this, [this] { emit Change(); });
}

TDateTime TDateTimePicker::DateTime() const {
    return Date() + timeOfDay_;
}

void TDateTimePicker::SetDateTime(TDateTime value) {
    const double day = std::floor(value);
    timeOfDay_ = value - day;
    setDate(DateTimeToDate(day));
}

TDateTime TDateTimePicker::Date() const {
    return DateToDateTime(date());
}
