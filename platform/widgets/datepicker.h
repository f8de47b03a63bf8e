#pragma once
// A date picker: date only, the user's short date format, a drop-down calendar.
// It keeps the whole date-time it was given, as the pages set "now" into it;
// only the date part is shown and edited.
#include "common/core/dates.h"

#include <QDateEdit>

class TDateTimePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    TDateTime DateTime() const;
    void SetDateTime(TDateTime value);
    TDateTime Date() const; // the date part only

signals:
    // The user (or the program) changed the date.
    void Change();

protected:
    // Tab leaves the picker, as it leaves every other control; the arrow keys
    // move between day, month and year. QDateTimeEdit's own override would
    // keep Tab inside, stepping through the sections, so it is passed over.
    bool focusNextPrevChild(bool next) override {
        return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call)
    }
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A short date format in words ("21 Dec 2026") is wider than the picker
    // was drawn for: its text is then set smaller, as small as it takes for
    // the widest date of the format to show whole.
    void FitTextToWidth();

    double timeOfDay_ = 0;
};
