/*
 * Checks the text helpers on small fixed inputs: zero-filling of digit codes, the blank test,
 * ASCII upper-casing, and the string list that reads a file into lines. The first three are plain
 * calls on literals. The list tests write a file into a temporary folder, close it so that its
 * bytes are on disk, and then load it into a list that already holds a line, which shows whether
 * loading replaces the old content or leaves it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/helpers/StringList.h"
#include "platform/helpers/TextHelpers.h"

namespace {

// Blanks around the text are trimmed before the width counts, so " 12 " at width 3 gives "012".
// Text is filled but not cut: "1234" stays whole. Blank text gives an empty string, not "000", and
// a text with anything but ASCII digits, such as "1-2" or the full-width digits, comes back
// without zeros.
TEST(Ajusta, FitsCodesOfDigitsToTheKeyWidth) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"12", 3, "012"},
      {"12", 5, "00012"},
      {" 12 ", 3, "012"},
      {"012", 3, "012"},
      {"1234", 3, "1234"},
      {"", 3, ""},
      {"   ", 3, ""},
      {"A1", 3, "A1"},
      {"COMPRAS01", 12, "COMPRAS01"},
      {"7", 12, "000000000007"},
      {"1-2", 5, "1-2"},
      {"１２", 3, "１２"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sup::Ajusta(QString::fromUtf8(c.text), c.width).toStdString(), c.expected)
        << "text '" << c.text << "' width " << c.width;
  }
}

TEST(EmptyString, BlankTextCountsAsEmpty) {
  EXPECT_TRUE(sup::EmptyString(QString()));
  EXPECT_TRUE(sup::EmptyString(QStringLiteral("")));
  EXPECT_TRUE(sup::EmptyString(QStringLiteral("  \t\r\n")));
  EXPECT_FALSE(sup::EmptyString(QStringLiteral(" x ")));
  EXPECT_FALSE(sup::EmptyString(QStringLiteral("0")));
}

// Accented letters keep their case while their ASCII neighbours change, so "ção" becomes "çãO".
TEST(UpperAscii, TouchesOnlyAToZ) {
  EXPECT_EQ(sup::UpperAscii(QStringLiteral("a.xlsx ção é")), QStringLiteral("A.XLSX çãO é"));
}

TEST(StringList, EveryLineEndingEndsALineAndTextEndsEachWithCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.cot"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // CR LF, LF alone, CR alone, a last line without an ending, and a byte of each upper range.
  file.write("one\r\ntwo\nthree\rfour\r\n\r\nsix \x81\xE7\xFF");
  file.close();

  sup::TStringList list;
  list.Add(QStringLiteral("old"));
  list.LoadFromFile(path);
  // "old" is gone, and the two CR LF after "four" make the empty line at index 4.
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Strings(0), QStringLiteral("one"));
  EXPECT_EQ(list.Strings(2), QStringLiteral("three"));
  EXPECT_EQ(list.Strings(3), QStringLiteral("four"));
  EXPECT_EQ(list.Strings(4), QString());
  EXPECT_EQ(list.Strings(5), QStringLiteral("six ") + QChar(0x81) + QChar(0xE7) + QChar(0xFF));
  EXPECT_EQ(list.Text(), QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\n\r\nsix ") + QChar(0x81) + QChar(0xE7) +
                             QChar(0xFF) + QStringLiteral("\r\n"));
}

TEST(StringList, MissingFileRaisesAndKeepsNothingHalfLoaded) {
  sup::TStringList list;
  list.Add(QStringLiteral("kept"));
  EXPECT_THROW(list.LoadFromFile(QStringLiteral("/nonexistent/a.cot")), std::exception);
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
