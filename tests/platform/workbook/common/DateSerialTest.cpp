/*
 * Checks the conversions between spreadsheet serial numbers and calendar dates, in both the 1900
 * and the 1904 date system. Whole days go through civilFromSerialDay and back through
 * serialDayFromCivil, serials with a fraction through dateTimeFromSerial, and ISO 8601 text
 * through serialFromIso8601. Each of the four reports a value it cannot convert by an empty
 * result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/workbook/common/DateSerial.h"

namespace {

using workbook::CivilDate;
using workbook::DateTime;

// The same date has a serial 1462 lower in the 1904 system: 2021-01-01 is 44197 or 42735. In the
// 1900 system 60 is the non-existent 29 February 1900, which puts the later dates one above the
// true day count.
struct DayCase {
  std::int64_t serial;
  bool date1904;
  CivilDate date;
};

// Serial days as Excel shows them.
const DayCase kDays[] = {
    {1, false, {1900, 1, 1}},        {31, false, {1900, 1, 31}},   {59, false, {1900, 2, 28}},
    {60, false, {1900, 2, 29}},      {61, false, {1900, 3, 1}},    {367, false, {1901, 1, 1}},
    {36526, false, {2000, 1, 1}},    {44197, false, {2021, 1, 1}}, {2958465, false, {9999, 12, 31}},
    {0, true, {1904, 1, 1}},         {1, true, {1904, 1, 2}},      {42735, true, {2021, 1, 1}},
    {2957003, true, {9999, 12, 31}},
};

TEST(DateSerial, SerialDaysToCivilAndBack) {
  for (const auto& c : kDays) {
    const auto date = workbook::civilFromSerialDay(c.serial, c.date1904);
    ASSERT_TRUE(date) << c.serial << (c.date1904 ? " (1904)" : "");
    EXPECT_EQ(*date, c.date) << c.serial << (c.date1904 ? " (1904)" : "");
    EXPECT_EQ(workbook::serialDayFromCivil(c.date, c.date1904), c.serial)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

// 2958465 and 2957003 are 9999-12-31 in the two systems, so one more is refused. Serial 0 reads as
// 1899-12-31, yet that date has no serial on the way back.
TEST(DateSerial, OutOfRange) {
  EXPECT_FALSE(workbook::civilFromSerialDay(-1, false));
  EXPECT_FALSE(workbook::civilFromSerialDay(-1, true));
  EXPECT_FALSE(workbook::civilFromSerialDay(2958466, false));
  EXPECT_FALSE(workbook::civilFromSerialDay(2957004, true));
  EXPECT_EQ(workbook::civilFromSerialDay(0, false), (CivilDate{1899, 12, 31}));

  const CivilDate notDates[] = {{1899, 12, 31}, {2021, 2, 29}, {2021, 13, 1},
                                {2021, 4, 31},  {2021, 1, 0},  {10000, 1, 1}};
  for (const auto& d : notDates)
    EXPECT_FALSE(workbook::serialDayFromCivil(d, false)) << d.year << "-" << d.month << "-" << d.day;
  // 29 February 1900 is accepted in the 1900 system alone; the 1904 one starts later, on
  // 1904-01-01.
  EXPECT_FALSE(workbook::serialDayFromCivil({1900, 2, 29}, true));
  EXPECT_FALSE(workbook::serialDayFromCivil({1903, 12, 31}, true));
  EXPECT_EQ(workbook::serialDayFromCivil({2000, 2, 29}, false), 36585);
}

// The fraction is the part of a day, so .75 is 18:00, and it is rounded to whole milliseconds. The
// carry has to reach the date: 86399.9996 s becomes 86400.000 s, which is 00:00 of 2 January.
TEST(DateSerial, SerialsWithTime) {
  struct Case {
    double serial;
    bool date1904;
    DateTime expected;
  };
  const Case cases[] = {
      {44197.5, false, {{2021, 1, 1}, 12, 0, 0, 0}},
      {44197.75, true, {{2025, 1, 2}, 18, 0, 0, 0}},
      {0.25, false, {{1899, 12, 31}, 6, 0, 0, 0}},
      // 10:37:30.123 and the millisecond rounding of a stored double
      {44197 + (10 * 3600 + 37 * 60 + 30.123) / 86400.0, false, {{2021, 1, 1}, 10, 37, 30, 123}},
      // 23:59:59.9996 rounds up into the next day
      {44197 + 86399.9996 / 86400.0, false, {{2021, 1, 2}, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto dt = workbook::dateTimeFromSerial(c.serial, c.date1904);
    ASSERT_TRUE(dt) << c.serial;
    EXPECT_EQ(*dt, c.expected) << c.serial;
  }
  EXPECT_FALSE(workbook::dateTimeFromSerial(-0.5, false));
  EXPECT_FALSE(workbook::dateTimeFromSerial(std::nan(""), false));
  EXPECT_FALSE(workbook::dateTimeFromSerial(std::numeric_limits<double>::infinity(), false));
  EXPECT_FALSE(workbook::dateTimeFromSerial(1e300, false));
  EXPECT_FALSE(workbook::dateTimeFromSerial(2958466.0, false));
}

// A time alone gives just the day fraction, so T06:00 is 0.25. A zone suffix does not shift the
// time: 06:00:00+03:00 still gives .25. Months and days need two digits, and a time needs its
// minutes.
TEST(DateSerial, Iso8601Text) {
  struct Case {
    std::string_view text;
    bool date1904;
    double serial;  // NaN: not a date
  };
  const double no = std::nan("");
  const Case cases[] = {
      {"2021-01-01", false, 44197},
      {"2021-01-01", true, 42735},
      {"2021-01-01T12:00", false, 44197.5},
      {"2021-01-01T12:00:00", false, 44197.5},
      {"2021-01-01T06:00:00Z", false, 44197.25},
      {"2021-01-01T06:00:00.000Z", false, 44197.25},
      {"2021-01-01T06:00:00+03:00", false, 44197.25},
      {"2021-01-01 18:00:00", false, 44197.75},
      {"2021-01-01T00:00:00.5", false, 44197 + 0.5 / 86400},
      {"1900-02-29", false, 60},
      {"1900-01-01", false, 1},
      {"12:00:00", false, 0.5},
      {"T06:00", false, 0.25},
      {"2021-02-29", false, no},
      {"1899-12-31", false, no},
      {"1903-12-31", true, no},
      {"2021-1-1", false, no},
      {"2021-01-01T25:00", false, no},
      {"2021-01-01T12:60", false, no},
      {"2021-01-01T12", false, no},
      {"2021-01-01x", false, no},
      {"2021-01-01T12:00:00.", false, no},
      {"", false, no},
      {"abc", false, no},
      {"24:00:00", false, no},
  };
  for (const auto& c : cases) {
    const auto serial = workbook::serialFromIso8601(c.text, c.date1904);
    if (std::isnan(c.serial)) {
      EXPECT_FALSE(serial) << "\"" << c.text << "\"";
    } else {
      ASSERT_TRUE(serial) << "\"" << c.text << "\"";
      // 1e-9 of a day is under 0.1 ms, so the tolerance absorbs floating-point noise but still
      // catches a lost half second.
      EXPECT_NEAR(*serial, c.serial, 1e-9) << "\"" << c.text << "\"";
    }
  }
}

}  // namespace
