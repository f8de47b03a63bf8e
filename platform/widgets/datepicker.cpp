#include "platform/widgets/datepicker.h"

#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// The smallest text a picker is set in; no format Qt knows needs it.
constexpr int kSmallestPixelSize = 7;
// A line edit keeps this much beside its text, and a pixel for the cursor.
constexpr int kLineEditMargins = 2 * 2 + 1;

// The widest text the format gives: the 28th of each month, every month's
// name and two-digit days.
int WidestDateWidth(const QFontMetrics& metrics, const QLocale& locale, const QString& format) {
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(
            widest, metrics.horizontalAdvance(locale.toString(QDate(2026, month, 28), format)));
    return widest;
}

} // namespace

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    connect(this, &QDateEdit::dateChanged, this, [this] { emit Change(); });
}

void TDateTimePicker::resizeEvent(QResizeEvent* event) {
    QDateEdit::resizeEvent(event); // places the line edit first
    FitTextToWidth();
}

void TDateTimePicker::changeEvent(QEvent* event) {
    QDateEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitTextToWidth();
}

void TDateTimePicker::FitTextToWidth() {
    QLineEdit* edit = lineEdit();
    const int room = edit->contentsRect().width() - kLineEditMargins;
    QFont font = this->font(); // the window's, as every other control's
    if (font.pixelSize() > 0)
        while (font.pixelSize() > kSmallestPixelSize &&
               WidestDateWidth(QFontMetrics(font), locale(), displayFormat()) > room)
            font.setPixelSize(font.pixelSize() - 1);
    edit->setFont(font);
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
