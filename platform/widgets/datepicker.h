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

private:
    double timeOfDay_ = 0;
};
