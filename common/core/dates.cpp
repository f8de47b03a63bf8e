/*
 * Converts between calendar dates, text and TDateTime, a double that counts days from 1899-12-30
 * with the time of day as its fraction. Formatting goes through one integer routine that writes
 * into a small buffer, while the other conversions use QDate's Julian days. Now and Date both read
 * CurrentDateTime, so a clock set for testing changes them together.
 */
#include "common/core/dates.h"

#include "common/core/errors.h"

#include <QLocale>
#include <QTime>
#include <cmath>

namespace {

constexpr qint64 kMillisecondsPerDay = 86400000;

// Julian day number of 1899-12-30, day 0 of a date-time.
qint64 EpochJulianDay() {
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return epoch;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

// Days since 1970-01-01 to year/month/day in the proleptic Gregorian calendar,
// by integer arithmetic alone: the listing formats a date per row.
CivilDate CivilFromDays(qint64 days) {
    // Moves day 0 to 0000-03-01. With years that begin in March the leap day comes last, so month
    // lengths follow one formula. For 1970-01-01 the sum is 719468: era 4, day 135080 of the era,
    // year 369 of the era, day 306 of that year.
    days += 719468;
    // Eras are 400 years of 146097 days; the adjustment rounds down for negative days, where plain
    // division would round toward zero and make dayOfEra negative.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0: day 306 gives 10, which is January, day 1.
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February belong to the year that began the March before, so one is added: 369 +
    // 1600 + 1 = 1970.
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr qint64 kDaysFrom1899To1970 = 25569;

// The whole-day part: a TDateTime keeps the time of day as the fraction's
// magnitude, also before 1899-12-30, so the day is the value truncated toward zero.
qint64 DayNumber(TDateTime value) {
    // Converting such a value to an integer could be undefined, so NaN, infinities and huge
    // numbers become day 0, 1899-12-30.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return 0;
    return static_cast<qint64>(value);
}

// Fills the field from the right with leading zeros, 7 in width 2 becoming "07", and returns the
// position just after it for the next part.
char16_t* WriteDigits(char16_t* out, qint64 number, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char16_t>(u'0' + number % 10);
        number /= 10;
    }
    return out + width;
}

// Writes the date of value as year (yearDigits wide), month and, if wanted, day.
QString FormatDate(TDateTime value, int yearDigits, bool withDashes, bool withDay) {
    const CivilDate date = CivilFromDays(DayNumber(value) - kDaysFrom1899To1970);
    const qint64 year = yearDigits == 2 ? date.year % 100 : date.year;
    // The longest form, yyyy-mm-dd, takes 10 of the 16 places; no terminator is written, as the
    // length is passed on.
    char16_t buffer[16];
    char16_t* out = WriteDigits(buffer, year < 0 ? 0 : year, yearDigits);
    if (withDashes) *out++ = u'-';
    out = WriteDigits(out, date.month, 2);
    if (withDay) {
        if (withDashes) *out++ = u'-';
        out = WriteDigits(out, date.day, 2);
    }
    return QString(reinterpret_cast<const QChar*>(buffer), out - buffer);
}

} // namespace

TDateTime DateToDateTime(const QDate& date) {
    return static_cast<TDateTime>(date.toJulianDay() - EpochJulianDay());
}

TDateTime QDateTimeToDateTime(const QDateTime& dateTime) {
    const TDateTime day = DateToDateTime(dateTime.date());
    // 18:00 is 64,800,000 of 86,400,000 milliseconds and adds 0.75.
    return day + static_cast<double>(dateTime.time().msecsSinceStartOfDay()) / kMillisecondsPerDay;
}

QDate DateTimeToDate(TDateTime value) {
    return QDate::fromJulianDay(DayNumber(value) + EpochJulianDay());
}

namespace {

// Empty until a test sets it, which means the system clock; as a function's static it is ready
// even for calls during static initialization.
std::function<QDateTime()>& TestClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime CurrentDateTime() {
    return TestClock() ? TestClock()() : QDateTime::currentDateTime();
}

void SetClockForTesting(std::function<QDateTime()> clock) {
    TestClock() = std::move(clock);
}

TDateTime Now() {
    return QDateTimeToDateTime(CurrentDateTime());
}

TDateTime Date() {
    return DateToDateTime(CurrentDateTime().date());
}

QString FormatYMD(TDateTime value) {
    return FormatDate(value, 4, true, true);
}

QString FormatYYMMDD(TDateTime value) {
    return FormatDate(value, 2, false, true);
}

QString FormatYM(TDateTime value) {
    return FormatDate(value, 4, true, false);
}

TDateTime ParseYMD(const QString& text) {
    // Exactly "dddd-dd-dd": the fixed form the program itself writes.
    bool shape = text.size() == 10 && text[4] == u'-' && text[7] == u'-';
    // Accepts ASCII digits only, which the subtraction of u'0' below relies on.
    for (qsizetype i = 0; shape && i < text.size(); ++i)
        shape = i == 4 || i == 7 || (text[i] >= u'0' && text[i] <= u'9');
    if (shape) {
        const auto number = [&text](qsizetype from, qsizetype length) {
            int n = 0;
            for (qsizetype i = from; i < from + length; ++i)
                n = n * 10 + (text[i].unicode() - u'0');
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        // The right shape can still name no day: 2023-02-29 fails here and throws like malformed
        // text.
        if (date.isValid()) return DateToDateTime(date);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

// The form follows the default locale, so this text is for showing; ParseYMD reads only what
// FormatYMD writes.
QString ShortDateText(TDateTime value) {
    return QLocale().toString(DateTimeToDate(value), QLocale::ShortFormat);
}
