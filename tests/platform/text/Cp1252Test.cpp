/*
 * Checks the Windows-1252 conversion in both directions. All 256 bytes go through decode and
 * encode, together and one at a time, and must come back unchanged. Two tables then pin exact
 * results, because a mistake made alike in both directions would cancel out in a round trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Cp1252.h"

namespace {

std::string allBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(Cp1252, EveryByteSurvivesDecodeThenEncode) {
  const std::string bytes = allBytes();
  const std::string utf8 = cp1252::decode(bytes);
  EXPECT_EQ(cp1252::encode(utf8), bytes);
  // Byte by byte too, so that a failure names the byte.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(cp1252::encode(cp1252::decode(one)), one) << "byte 0x" << std::hex << b;
    // The single-character functions must agree with each other as well; the optional is asserted
    // first because the next check dereferences it.
    const auto back = cp1252::fromUnicode(cp1252::toUnicode(static_cast<unsigned char>(b)));
    ASSERT_TRUE(back.has_value()) << "byte 0x" << std::hex << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp1252, DecodeGivesTheCodePageCharacters) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  // Bytes 81, 8D, 8F, 90 and 9D have no printable character and decode to the control with the
  // same number: 0x81 gives U+0081, in UTF-8 C2 81.
  const Case cases[] = {
      {0x41, "A"},        {0x80, "\u20AC"},   {0x81, "\xC2\x81"}, {0x8D, "\xC2\x8D"},
      {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x9D, "\xC2\x9D"}, {0x8A, "\u0160"},
      {0x93, "\u201C"},   {0x96, "\u2013"},   {0x99, "\u2122"},   {0x9F, "\u0178"},
      {0xA0, "\u00A0"},   {0xC7, "\u00C7"},   {0xE3, "\u00E3"},   {0xFF, "\u00FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252::decode(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << "byte 0x" << std::hex << int(c.byte);
  }
}

TEST(Cp1252, EncodeWritesQuestionMarksForWhatItCannotHold) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string bytes;
  };
  // A valid character that does not fit costs one mark. In malformed UTF-8, E2 82 is a proper
  // start of a three-byte sequence and costs one mark, while E0 80 can start nothing, so E0 80 AF
  // costs three.
  const Case cases[] = {
      {"ascii", "PARAFUSO 1/4", "PARAFUSO 1/4"},
      {"portuguese", "Região não cadastrada, ação", "Regi\xE3o n\xE3o cadastrada, a\xE7\xE3o"},
      {"euro and quotes", "\u20AC \u201Cx\u201D \u2026", "\x80 \x93x\x94 \x85"},
      {"outside the code page", "\u65E5\u672C \u0410", "?? ?"},
      {"beyond the BMP", "a\U0001F600b", "a?b"},
      {"C1 control held by the code page", "\xC2\x81\xC2\x9D", "\x81\x9D"},
      {"C1 control the code page lacks", "\xC2\x80\xC2\x9F", "??"},
      {"empty", "", ""},
      {"stray continuation byte", "a\x80z", "a?z"},
      {"two stray continuation bytes", "\x80\xBF", "??"},
      {"truncated two-byte sequence at end", "ab\xC3", "ab?"},
      {"truncated three-byte sequence then ascii", "\xE2\x82z", "?z"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three-byte", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"invalid lead bytes", "\xF5\xFF", "??"},
      {"lead byte followed by a new lead", "\xC3\xC3\xA7", "?\xE7"},
  };
  for (const auto& c : cases) EXPECT_EQ(cp1252::encode(c.utf8), c.bytes) << c.name;
}

}  // namespace
