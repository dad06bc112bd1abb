#pragma once
// Serial days of the two date systems of a workbook, and civil dates.
//
// The 1900 system counts 1900-01-01 as day 1 and, like Excel, holds the day 1900-02-29
// that never was (day 60); from 1900-03-01 (day 61) on, day n is 1899-12-30 plus n days,
// and days 1 to 59 are 1899-12-31 plus n days. Day 0 is shown by Excel as "1900-01-00";
// here it is 1899-12-31, the day before day 1, so that a time of day alone keeps a date.
// The 1904 system counts 1904-01-01 as day 0 and has no such day. Both end on 9999-12-31;
// negative serials are not dates (Excel shows no date for them).

#include <cstdint>
#include <optional>
#include <string_view>

namespace workbook {

struct CivilDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31; 29 in February 1900 only for the 1900 system's day 60
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct DateTime {
  CivilDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// The civil date of a whole serial day; nullopt outside 0 .. 9999-12-31.
std::optional<CivilDate> civilFromSerialDay(std::int64_t day, bool date1904);

/// The serial day of a civil date; nullopt for a date that is not in the calendar
/// (1900-02-29 is, in the 1900 system), or outside the system's first day .. 9999-12-31.
std::optional<std::int64_t> serialDayFromCivil(const CivilDate& date, bool date1904);

/// The date and time of a serial, rounded to the nearest millisecond (a time that rounds
/// up to 24:00 moves to the next day); nullopt for NaN, infinities and days out of range.
std::optional<DateTime> dateTimeFromSerial(double serial, bool date1904);

/// The serial of a date and time (the time as a fraction of the day).
std::optional<double> serialFromDateTime(const DateTime& dateTime, bool date1904);

/// An ISO-8601 date or date-time as a cell stores it ("2021-01-01",
/// "2021-01-01T12:30", "2021-01-01T12:30:45.250", a trailing "Z" or "+03:00" offset is
/// ignored: workbook times have no zone) or a time alone ("12:30:45", "T12:30"), as a
/// serial; nullopt when the text is not such a date or falls outside the date system.
std::optional<double> serialFromIso8601(std::string_view text, bool date1904);

}  // namespace workbook
