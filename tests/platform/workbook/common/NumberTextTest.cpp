/*
 * Checks that numberText writes a double with at most 15 significant digits and no trailing zeros.
 * A number that needs a sixteenth digit before the decimal point is rounded and takes an exponent,
 * so 1234567890123456 gives 1.23456789012346E+15.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/workbook/common/NumberText.h"

namespace {

TEST(NumberText, EveryDigitOfTheNumberUpToFifteen) {
  struct Case {
    double value;
    std::string_view text;
  };
  // Small values switch to an exponent too: 0.0001 stays plain and 0.0000123 becomes 1.23E-05.
  // Negative zero loses its sign, and NaN and infinity give #NUM!.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {1001234, "1001234"},
      {7891234567890, "7891234567890"},      // EAN-13
      {12345678000199, "12345678000199"},    // 14-digit registration number
      {999999999999999, "999999999999999"},  // 15 digits, the most a cell keeps
      {1e15, "1E+15"},
      {1234567890123456, "1.23456789012346E+15"},
      {1e20, "1E+20"},
      {-1e20, "-1E+20"},
      {1.5e100, "1.5E+100"},
      {12.5, "12.5"},
      {-12.5, "-12.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {-2.0 / 3, "-0.666666666666667"},
      {1234567.891234, "1234567.891234"},
      {12345678901.4, "12345678901.4"},
      {0.0001, "0.0001"},
      {0.0000123, "1.23E-05"},
      {1e-20, "1E-20"},
      {44197.5, "44197.5"},
      {3.14159265358979, "3.14159265358979"},
      {std::nan(""), "#NUM!"},
      {std::numeric_limits<double>::infinity(), "#NUM!"},
  };
  for (const auto& c : cases) EXPECT_EQ(workbook::numberText(c.value), c.text) << "value " << c.value;
}

}  // namespace
