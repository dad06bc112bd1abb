/*
 * Converts between serial days, civil dates and ISO-8601 text, using a count of days from
 * 1970-01-01 as the common ground between the calendar and both date systems. Reading a serial
 * splits it into a whole day and milliseconds; writing one checks the fields first and adds the
 * time as a fraction of the day. ISO text is parsed into the same fields and takes the same way
 * out, except for a time alone, which needs no date. Input that is malformed or out of range gives
 * nullopt.
 */
#include "platform/workbook/common/DateSerial.h"

#include <cmath>

namespace workbook {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day falls at the very end. 1 March is then day 0 of its year and 1 January day 306.
  y -= m <= 2 ? 1 : 0;
  // Subtracting 399 first makes the division round down for negative years, which keeps yoe within
  // 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. On the last day of an era, doe
  // 146096, they give 146096 - 100 + 4 - 1 = 145999, so yoe is 399 and not 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), m, d};
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

const std::int64_t k1899_12_30 = daysFromCivil(1899, 12, 30);
const std::int64_t k1899_12_31 = daysFromCivil(1899, 12, 31);
const std::int64_t k1904_01_01 = daysFromCivil(1904, 1, 1);
const std::int64_t k9999_12_31 = daysFromCivil(9999, 12, 31);

// 2958465 in the 1900 system and 2957003 in the 1904 system, whose day 0 lies 1462 days later.
std::int64_t lastSerialDay(bool date1904) { return date1904 ? k9999_12_31 - k1904_01_01 : k9999_12_31 - k1899_12_30; }

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

}  // namespace

std::optional<CivilDate> civilFromSerialDay(std::int64_t day, bool date1904) {
  if (day < 0 || day > lastSerialDay(date1904)) return std::nullopt;
  if (date1904) return civilFromDays(k1904_01_01 + day);
  // The calendar arithmetic cannot produce this date, so it is answered directly. Its neighbours
  // come from different bases: 59 is 1900-02-28 and 61 is 1900-03-01.
  if (day == 60) return CivilDate{1900, 2, 29};
  if (day < 60) return civilFromDays(k1899_12_31 + day);
  return civilFromDays(k1899_12_30 + day);
}

std::optional<std::int64_t> serialDayFromCivil(const CivilDate& date, bool date1904) {
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.year < 1 || date.year > 9999) return std::nullopt;
  // Has to precede the month length test, which gives February 1900 only 28 days and would refuse
  // it.
  if (!date1904 && date.year == 1900 && date.month == 2 && date.day == 29) return 60;
  if (date.day > daysInMonth(date.year, date.month)) return std::nullopt;
  const std::int64_t days = daysFromCivil(date.year, date.month, date.day);
  std::int64_t serial = 0;
  if (date1904)
    serial = days - k1904_01_01;
  else if (days < daysFromCivil(1900, 3, 1))
    serial = days - k1899_12_31;
  else
    serial = days - k1899_12_30;
  // The 1900 system starts at 1 in this direction: day 0 reads as 1899-12-31, but that date does
  // not convert back to 0.
  if (serial < (date1904 ? 0 : 1)) return std::nullopt;
  return serial;
}

std::optional<DateTime> dateTimeFromSerial(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0) return std::nullopt;
  // Beyond the last day there is nothing to round; this also keeps the product below in range.
  if (serial >= static_cast<double>(lastSerialDay(date1904) + 1)) return std::nullopt;
  // The whole serial is rounded before it is split, so a carry reaches the day as well as the
  // time. 1.5 gives 129600000 ms, which is day 1 with 43200000 ms left, or 12:00.
  const auto ms = static_cast<std::int64_t>(std::llround(serial * static_cast<double>(kMillisecondsPerDay)));
  const std::int64_t day = ms / kMillisecondsPerDay;
  std::int64_t rest = ms % kMillisecondsPerDay;
  const auto date = civilFromSerialDay(day, date1904);
  // A serial less than half a millisecond before the end of 9999-12-31 passes the range check
  // above but can round up to the day after, which has no date.
  if (!date) return std::nullopt;
  DateTime result;
  result.date = *date;
  result.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  result.second = static_cast<int>(rest % 60);
  rest /= 60;
  result.minute = static_cast<int>(rest % 60);
  result.hour = static_cast<int>(rest / 60);
  return result;
}

std::optional<double> serialFromDateTime(const DateTime& dt, bool date1904) {
  if (dt.hour < 0 || dt.hour > 23 || dt.minute < 0 || dt.minute > 59 || dt.second < 0 || dt.second > 59 ||
      dt.millisecond < 0 || dt.millisecond > 999)
    return std::nullopt;
  const auto day = serialDayFromCivil(dt.date, date1904);
  if (!day) return std::nullopt;
  // At most 86399999, which fits an int. 12:30 gives 45000000 ms, about 0.520833 of a day.
  const std::int64_t ms = ((dt.hour * 60 + dt.minute) * 60 + dt.second) * 1000 + dt.millisecond;
  return static_cast<double>(*day) + static_cast<double>(ms) / static_cast<double>(kMillisecondsPerDay);
}

namespace {

// Reads exactly `count` digits at pos.
bool readDigits(std::string_view text, std::size_t& pos, int count, int& value) {
  // Too short a text fails before pos moves, but a wrong character leaves pos after it, so a
  // caller must give up on false and not try another form at pos.
  if (pos + static_cast<std::size_t>(count) > text.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[pos++];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool accept(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// hh:mm[:ss[.fff...]] followed by an optional zone; fills the time fields.
bool readTime(std::string_view text, std::size_t& pos, DateTime& dt) {
  if (!readDigits(text, pos, 2, dt.hour) || !accept(text, pos, ':') || !readDigits(text, pos, 2, dt.minute))
    return false;
  if (accept(text, pos, ':')) {
    if (!readDigits(text, pos, 2, dt.second)) return false;
    if (accept(text, pos, '.') || accept(text, pos, ',')) {
      int digits = 0;
      int ms = 0;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Digits after the third are read but dropped, not rounded: ".2509" gives 250 ms.
        if (digits < 3) ms = ms * 10 + (text[pos] - '0');
        ++digits;
        ++pos;
      }
      if (digits == 0) return false;
      // Pads a short fraction to milliseconds, so ".5" becomes 500.
      for (int d = digits; d < 3; ++d) ms *= 10;
      dt.millisecond = ms;
    }
  }
  if (accept(text, pos, 'Z')) return true;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    ++pos;
    int zh = 0;
    int zm = 0;
    if (!readDigits(text, pos, 2, zh)) return false;
    accept(text, pos, ':');
    // The minutes of an offset may be left out, as in "+03". The offset must be well formed, but
    // dt stays as it was read.
    if (pos < text.size() && !readDigits(text, pos, 2, zm)) return false;
    return zh <= 23 && zm <= 59;
  }
  return true;
}

}  // namespace

std::optional<double> serialFromIso8601(std::string_view text, bool date1904) {
  std::size_t pos = 0;
  DateTime dt;
  // A colon in third place marks a time, since a date has a digit of its year there.
  const bool timeOnly = text.size() >= 3 && (text[0] == 'T' || text[2] == ':');
  if (timeOnly) {
    accept(text, pos, 'T');
    if (!readTime(text, pos, dt) || pos != text.size()) return std::nullopt;
    // readTime checks digits and not ranges, so "25:00" gets this far. With a date,
    // serialFromDateTime makes this check.
    if (dt.hour > 23 || dt.minute > 59 || dt.second > 59) return std::nullopt;
    const std::int64_t ms = ((dt.hour * 60 + dt.minute) * 60 + dt.second) * 1000 + dt.millisecond;
    return static_cast<double>(ms) / static_cast<double>(kMillisecondsPerDay);
  }
  if (!readDigits(text, pos, 4, dt.date.year) || !accept(text, pos, '-') || !readDigits(text, pos, 2, dt.date.month) ||
      !accept(text, pos, '-') || !readDigits(text, pos, 2, dt.date.day))
    return std::nullopt;
  if (pos < text.size()) {
    if (!accept(text, pos, 'T') && !accept(text, pos, ' ')) return std::nullopt;
    if (!readTime(text, pos, dt) || pos != text.size()) return std::nullopt;
  }
  return serialFromDateTime(dt, date1904);
}

}  // namespace workbook
