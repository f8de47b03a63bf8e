// When recurring entries fall due: month ends, leap years, weeks across a
// year's end, every few months, first and last dates.
#include "store/schedule.h"

#include <QtTest>

namespace {

// Text that names no real date gives a null QDate rather than an error. The "no first date" row
// relies on this, so a typo in another row would quietly turn into a null date as well.
QDate D(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The expected days stay as text and are never parsed, so they must be written exactly as
// Qt::ISODate prints them, zeros included.
QStringList Days(std::initializer_list<const char*> texts) {
    QStringList days;
    for (const char* text : texts)
        days << QString::fromLatin1(text);
    return days;
}

// Keeps the order and any duplicates, so comparing with Days() also checks sequence and count.
QStringList Texts(const std::vector<QDate>& days) {
    QStringList texts;
    for (const QDate& day : days)
        texts << day.toString(Qt::ISODate);
    return texts;
}

// For weekly schedules day is the weekday, 1 for Monday to 7 for Sunday; otherwise it is the day
// of the month. Only the yearly rows pass month.
Schedule Make(ScheduleKind kind, int interval, int day, const char* first, const char* last = "",
              int month = 1) {
    Schedule s;
    s.Kind = kind;
    s.Interval = interval;
    s.Day = day;
    s.Month = month;
    s.First = D(first);
    // An empty last leaves Last null, which means the schedule has no end.
    s.Last = *last ? D(last) : QDate();
    return s;
}

} // namespace

// Lets QtTest carry a Schedule in its data tables. It has to stand outside the namespace and
// before the first addColumn<Schedule>.
Q_DECLARE_METATYPE(Schedule)

class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void occurrences_data();
    void occurrences();
    void nextOccurrence_data();
    void nextOccurrence();
    void refusesUnusableSchedules_data();
    void refusesUnusableSchedules();
    void longAgoCostsNothing();
};

void TestSchedule::occurrences_data() {
    QTest::addColumn<Schedule>("schedule");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    const auto m = ScheduleKind::Monthly;
    const auto w = ScheduleKind::Weekly;
    const auto y = ScheduleKind::Yearly;
    // The shortened day does not stick: after 29 February the next one is 31 March again.
    QTest::newRow("31st, short months take their last day")
        << Make(m, 1, 31, "2023-12-31") << D("2024-01-01") << D("2024-05-31")
        << Days({"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"});
    // The range runs on to 1 March, so a 31st that spilled over instead of being cut to the 28th
    // would show up.
    QTest::newRow("31st in February of a common year")
        << Make(m, 1, 31, "2023-01-01") << D("2023-02-01") << D("2023-03-01")
        << Days({"2023-02-28"});
    QTest::newRow("a day before the first date is not due")
        << Make(m, 1, 10, "2024-01-15") << D("2024-01-01") << D("2024-03-31")
        << Days({"2024-02-10", "2024-03-10"});
    QTest::newRow("the first date itself") << Make(m, 1, 15, "2024-01-15") << D("2024-01-01")
                                           << D("2024-02-14") << Days({"2024-01-15"});
    QTest::newRow("every 3 months from the first date's month")
        << Make(m, 3, 5, "2024-11-01") << D("2024-11-01") << D("2025-12-31")
        << Days({"2024-11-05", "2025-02-05", "2025-05-05", "2025-08-05", "2025-11-05"});
    QTest::newRow("up to the last date, inclusive")
        << Make(m, 1, 1, "2024-01-01", "2024-03-01") << D("2024-01-01") << D("2024-12-31")
        << Days({"2024-01-01", "2024-02-01", "2024-03-01"});
    QTest::newRow("weekly across a year's end")
        << Make(w, 1, 5, "2024-12-01") << D("2024-12-20") << D("2025-01-12")
        << Days({"2024-12-20", "2024-12-27", "2025-01-03", "2025-01-10"});
    // Weeks are counted from the one holding the first date, a Wednesday. Its Monday, 2024-12-30,
    // comes too early, and two weeks on is 13 January, not the 6th.
    QTest::newRow("every other week on Monday")
        << Make(w, 2, 1, "2025-01-01") << D("2025-01-01") << D("2025-02-10")
        << Days({"2025-01-13", "2025-01-27", "2025-02-10"});
    QTest::newRow("yearly on 29 February")
        << Make(y, 1, 29, "2024-01-01", "", 2) << D("2024-01-01") << D("2028-12-31")
        << Days({"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"});
    // 20 January is the day before the range and 20 February the day after it.
    QTest::newRow("nothing in the range")
        << Make(m, 1, 20, "2024-01-01") << D("2024-01-21") << D("2024-02-19") << QStringList();
}

void TestSchedule::occurrences() {
    QFETCH(Schedule, schedule);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    QCOMPARE(Texts(OccurrencesBetween(schedule, from, to)), expected);
}

void TestSchedule::nextOccurrence_data() {
    QTest::addColumn<Schedule>("schedule");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("expected");
    QTest::newRow("later this month") << Make(ScheduleKind::Monthly, 1, 25, "2024-01-01")
                                      << D("2024-03-10") << QStringLiteral("2024-03-25");
    QTest::newRow("next month's last day") << Make(ScheduleKind::Monthly, 1, 31, "2024-01-01")
                                           << D("2024-04-01") << QStringLiteral("2024-04-30");
    // 31 January 2024 is a Wednesday and the last one allowed; the search starts a day later.
    QTest::newRow("past the last date: none")
        << Make(ScheduleKind::Weekly, 1, 3, "2024-01-01", "2024-01-31") << D("2024-02-01")
        << QString();
}

void TestSchedule::nextOccurrence() {
    QFETCH(Schedule, schedule);
    QFETCH(QDate, from);
    QFETCH(QString, expected);
    // A null date prints as an empty string, which is how a row expects no occurrence.
    QCOMPARE(NextOccurrence(schedule, from).toString(Qt::ISODate), expected);
}

void TestSchedule::refusesUnusableSchedules_data() {
    QTest::addColumn<Schedule>("schedule");
    QTest::newRow("no first date") << Make(ScheduleKind::Monthly, 1, 1, "2024-13-01");
    QTest::newRow("last before first")
        << Make(ScheduleKind::Monthly, 1, 1, "2024-03-01", "2024-02-01");
    QTest::newRow("day 32") << Make(ScheduleKind::Monthly, 1, 32, "2024-01-01");
    QTest::newRow("weekday 8") << Make(ScheduleKind::Weekly, 1, 8, "2024-01-01");
    QTest::newRow("interval 0") << Make(ScheduleKind::Monthly, 0, 1, "2024-01-01");
    // Monthly schedules accept day 31 and shorten it, but a yearly one names its month, and
    // February never has a 30th.
    QTest::newRow("30 February") << Make(ScheduleKind::Yearly, 1, 30, "2024-01-01", "", 2);
}

// The range spans the dates used in the rows, so an empty result comes from the refusal, not from
// looking in the wrong years.
void TestSchedule::refusesUnusableSchedules() {
    QFETCH(Schedule, schedule);
    QVERIFY(!schedule.Problem().isEmpty());
    QVERIFY(OccurrencesBetween(schedule, D("2000-01-01"), D("2030-12-31")).empty());
    QVERIFY(NextOccurrence(schedule, D("2024-01-01")).isNull());
}

// A schedule that started decades ago is walked from near the range, not
// from its first date.
void TestSchedule::longAgoCostsNothing() {
    const Schedule mondays = Make(ScheduleKind::Weekly, 1, 1, "1900-01-01");
    QCOMPARE(Texts(OccurrencesBetween(mondays, D("2026-12-01"), D("2026-12-31"))),
             Days({"2026-12-07", "2026-12-14", "2026-12-21", "2026-12-28"}));
    // 2100 is divisible by 100 but not by 400, so its February has 28 days.
    const Schedule monthly = Make(ScheduleKind::Monthly, 1, 31, "1900-01-31");
    QCOMPARE(Texts(OccurrencesBetween(monthly, D("2100-02-01"), D("2100-02-28"))),
             Days({"2100-02-28"}));
}

QTEST_GUILESS_MAIN(TestSchedule)
#include "test_schedule.moc"
