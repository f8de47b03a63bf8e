#pragma once
// When a recurring entry falls due: every N months on a day of the month
// (the month's last day when it is shorter), every N weeks on a weekday, or
// every N years on a date (28 February in a year without a 29th), from a
// first date and up to an optional last one.
#include <QDate>
#include <vector>

enum class ScheduleKind { Monthly, Weekly, Yearly };

struct Schedule {
    ScheduleKind Kind = ScheduleKind::Monthly;
    int Interval = 1; // months, weeks or years between two occurrences
    int Day = 1;      // Monthly: 1-31; Weekly: 1 (Monday) - 7 (Sunday); Yearly: 1-31
    int Month = 1;    // Yearly only: 1-12
    QDate First;      // no occurrence before it; the cycle counts from here
    QDate Last;       // none after it; null for no end

    // Empty when the schedule can be used, else why not (in Chinese, for the user).
    QString Problem() const;
};

// The occurrences on the days from..to (both included), oldest first. A
// schedule with a problem has none.
std::vector<QDate> OccurrencesBetween(const Schedule& schedule, QDate from, QDate to);

// The first occurrence on or after the day, or a null date when there is none.
QDate NextOccurrence(const Schedule& schedule, QDate from);
