#include <gtest/gtest.h>

#include <string>

#include "platform/workbook/xlsx/Package.h"

namespace {

TEST(XmlText, XstringEscapesAreUndone) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"sem escape", "sem escape"},
      {"a_x000D_b", "a\rb"},
      {"_x000D__x000A_", "\r\n"},
      {"_x0009_tab", "\ttab"},
      {"_x00e9_ _x00E9_", "é é"},
      {"_x005F_x000D_", "_x000D_"},  // an escaped underscore keeps the rest literal
      {"_xD83D__xDE00_", "😀"},
      {"_xD83D_ só", "\xEF\xBF\xBD só"},                                   // a high surrogate alone
      {"_xDE00_", "\xEF\xBF\xBD"},                                         // a low surrogate alone
      {"_x00D_ _x00GG_ _X000D_ _x000D", "_x00D_ _x00GG_ _X000D_ _x000D"},  // not escapes
      {"__x0041__", "_A_"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = "keep:" + c.in;
    workbook::xlsx::undoXstringEscapes(text, 5);
    EXPECT_EQ(text, "keep:" + c.out) << c.in;
  }
  std::string prefixKept = "_x0041_|_x0041_";
  workbook::xlsx::undoXstringEscapes(prefixKept, 8);
  EXPECT_EQ(prefixKept, "_x0041_|A");
}

}  // namespace
