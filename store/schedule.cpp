#include "store/schedule.h"

#include <QString>
#include <algorithm>

namespace {

constexpr int kMaxInterval = 120;

// The day in the month, or the month's last day when it has fewer.
QDate ClampedDay(int year, int month, int day) {
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

// The n-th cycle's occurrence counted from the first date's cycle (n >= 0).
QDate MonthlyOccurrence(const Schedule& s, int n) {
    const int months = s.First.year() * 12 + (s.First.month() - 1) + n * s.Interval;
    return ClampedDay(months / 12, months % 12 + 1, s.Day);
}

QDate YearlyOccurrence(const Schedule& s, int n) {
    return ClampedDay(s.First.year() + n * s.Interval, s.Month, s.Day);
}

QDate WeeklyOccurrence(const Schedule& s, int n) {
    // The weekday in the first date's week (weeks start on Monday).
    const QDate weekStart = s.First.addDays(1 - s.First.dayOfWeek());
    return weekStart.addDays(s.Day - 1 + qint64(n) * 7 * s.Interval);
}

QDate Occurrence(const Schedule& s, int n) {
    switch (s.Kind) {
    case ScheduleKind::Monthly:
        return MonthlyOccurrence(s, n);
    case ScheduleKind::Weekly:
        return WeeklyOccurrence(s, n);
    case ScheduleKind::Yearly:
        return YearlyOccurrence(s, n);
    }
    return {};
}

// A cycle index whose occurrence is not after the day: the walk starts there
// instead of at the first date, so a schedule from long ago costs nothing.
int CycleNear(const Schedule& s, QDate day) {
    if (day <= s.First) return 0;
    switch (s.Kind) {
    case ScheduleKind::Monthly: {
        const int months = (day.year() - s.First.year()) * 12 + day.month() - s.First.month();
        return std::max(0, months / s.Interval - 1);
    }
    case ScheduleKind::Weekly:
        return std::max<int>(0, int(s.First.daysTo(day) / (7 * s.Interval)) - 1);
    case ScheduleKind::Yearly:
        return std::max(0, (day.year() - s.First.year()) / s.Interval - 1);
    }
    return 0;
}

} // namespace

QString Schedule::Problem() const {
    if (!First.isValid()) return QStringLiteral("请填写开始日期");
    if (Last.isValid() && Last < First) return QStringLiteral("结束日期不能早于开始日期");
    if (Interval < 1 || Interval > kMaxInterval)
        return QStringLiteral("间隔应为 1 到 %1").arg(kMaxInterval);
    const int lastDay = Kind == ScheduleKind::Weekly ? 7 : 31;
    if (Day < 1 || Day > lastDay) return QStringLiteral("日期应为 1 到 %1").arg(lastDay);
    if (Kind == ScheduleKind::Yearly &&
        (Month < 1 || Month > 12 || Day > QDate(2000, Month, 1).daysInMonth()))
        return QStringLiteral("每年的日期无效");
    return {};
}

std::vector<QDate> OccurrencesBetween(const Schedule& schedule, QDate from, QDate to) {
    std::vector<QDate> days;
    if (!schedule.Problem().isEmpty() || !from.isValid() || !to.isValid()) return days;
    if (schedule.Last.isValid()) to = std::min(to, schedule.Last);
    from = std::max(from, schedule.First);
    for (int n = CycleNear(schedule, from);; ++n) {
        const QDate day = Occurrence(schedule, n);
        if (day > to) break;
        if (day >= from) days.push_back(day);
    }
    return days;
}

QDate NextOccurrence(const Schedule& schedule, QDate from) {
    if (!schedule.Problem().isEmpty() || !from.isValid()) return {};
    from = std::max(from, schedule.First);
    for (int n = CycleNear(schedule, from);; ++n) {
        const QDate day = Occurrence(schedule, n);
        if (schedule.Last.isValid() && day > schedule.Last) return {};
        if (day >= from) return day;
    }
}
