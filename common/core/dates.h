#pragma once
// A date-time is a double counting days since 1899-12-30, the time of day as
// its fraction. The program writes dates as text only in fixed patterns.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

using TDateTime = double;

TDateTime DateToDateTime(const QDate& date);
TDateTime QDateTimeToDateTime(const QDateTime& dateTime);
QDate DateTimeToDate(TDateTime value); // the date part; the time of day is dropped
TDateTime Now();                       // the local date and time
QDateTime CurrentDateTime();           // the same, as the toolkit's date-time
TDateTime Date();                      // today at 00:00
// Tests pin the clock that Now() and Date() read; an empty function restores
// the system's.
void SetClockForTesting(std::function<QDateTime()> clock);

QString FormatYMD(TDateTime value);    // "yyyy-MM-dd", whatever the user's settings
QString FormatYYMMDD(TDateTime value); // "yymmdd", as in voucher numbers
QString FormatYM(TDateTime value);     // "yyyy-MM"
// Reads "yyyy-MM-dd" (year, month, day joined by "-"); fails with EConvertError.
TDateTime ParseYMD(const QString& text);
// The user's short date format, as date pickers and the statement show dates.
QString ShortDateText(TDateTime value);
