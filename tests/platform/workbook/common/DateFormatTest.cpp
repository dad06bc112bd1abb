/*
 * Checks how isDateFormat decides whether a cell's number format shows a date or a time. Each case
 * pairs a format id with a format code and the expected answer. The first table leaves the code
 * empty, so the id alone decides; in the second the code decides, even where the id says
 * otherwise.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/workbook/common/DateFormat.h"

namespace {

struct FormatCase {
  int id;
  std::string_view code;
  bool date;
};

// The ids probe the edges of the date ranges: 13 is no date and 14 is, 22 is and 23 is not, 47 is
// and 48 is not.
TEST(DateFormat, BuiltInIdsWithoutCode) {
  const FormatCase cases[] = {
      {0, "", false},  {1, "", false},  {2, "", false},  {9, "", false},  {10, "", false}, {11, "", false},
      {12, "", false}, {13, "", false}, {14, "", true},  {15, "", true},  {17, "", true},  {18, "", true},
      {20, "", true},  {22, "", true},  {23, "", false}, {26, "", false}, {27, "", true},  {31, "", true},
      {36, "", true},  {37, "", false}, {44, "", false}, {45, "", true},  {46, "", true},  {47, "", true},
      {48, "", false}, {49, "", false}, {50, "", true},  {58, "", true},  {59, "", false}, {164, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(workbook::isDateFormat(c.id, c.code), c.date) << "id " << c.id;
}

// Date letters count only where they would be shown as date parts. The d in [Red], the escaped h
// in 0\h and the quoted dd do not count, while [h] and [MM] are elapsed time and do. In
// 0;dd/mm/yyyy the first section decides.
TEST(DateFormat, CustomCodes) {
  const FormatCase cases[] = {
      // dates and times
      {164, "yyyy\\-mm\\-dd", true},
      {164, "dd/mm/yyyy", true},
      {164, "M/d/yyyy H:mm:ss", true},
      {164, "[$-416]d\\ mmmm\\ yyyy", true},
      {164, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
      {164, "[Red]dd/mm/yy", true},
      {164, "h:mm AM/PM", true},
      {164, "mm:ss.0", true},
      {164, "[h]:mm:ss", true},
      {164, "[hh]:mm:ss", true},
      {164, "[MM]:ss", true},
      {164, "[s]", true},
      {164, "\"Data: \"dd/mm", true},
      {164, "yy;@", true},
      // not dates
      {164, "General", false},
      {164, "general", false},
      {164, "0.00", false},
      {164, "#,##0", false},
      {164, "\"$\"#,##0.00", false},
      {164, "[$R$-416]\\ #,##0.00", false},
      {164, "[$-409]#,##0.00", false},
      {164, "[Red]#,##0.00", false},
      {164, "[Color10]0.00", false},
      {164, "[>=100]0;[Red]0", false},
      {164, "0.00%", false},
      {164, "0.00E+00", false},
      {164, "@", false},
      {164, "\"dias: \"0", false},
      {164, "0\\h", false},
      {164, "0.00_h", false},
      {164, "*m0", false},
      {164, "#,##0_);[Red](#,##0);\"dd\"", false},
      {164, "0;dd/mm/yyyy", false},  // date only in a later section
      {164, "[Blue]General", false},
      {164, "\"unterminated", false},
      {164, "[unterminated", false},
      // a code given for a built-in id decides over the id
      {14, "General", false},
      {0, "dd/mm/yyyy", true},
      {14, "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(workbook::isDateFormat(c.id, c.code), c.date) << "code " << c.code;
}

}  // namespace
