/*
 * Checks the conversion between QString and Windows-1252 bytes, which must keep all 256 byte
 * values and give the same text as cp1252::decode.
 */
#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"
#include "platform/text/TextCodec.h"

namespace {

TEST(TextCodec, EveryByteSurvivesAndAgreesWithTheCodec) {
  QByteArray bytes;
  for (int b = 0; b < 256; ++b) bytes.append(static_cast<char>(b));
  const QString text = sup::fromCp1252(bytes);
  // Each byte becomes exactly one UTF-16 unit, so no byte may turn into a surrogate pair or
  // vanish.
  EXPECT_EQ(text.size(), 256);
  EXPECT_EQ(sup::toCp1252(text), bytes);
  EXPECT_EQ(text.toStdString(), cp1252::decode(bytes.toStdString()));
}

TEST(TextCodec, CharactersOutsideTheCodePage) {
  struct Case {
    const char* name;
    QString text;
    QByteArray bytes;
  };
  // A letter and its combining accent are joined before encoding: A with U+0301 becomes the single
  // byte C1. Where no joined letter exists, as for x, the accent alone becomes a mark. A full
  // surrogate pair costs one mark, not two.
  const Case cases[] = {
      {"portuguese", QStringLiteral("Açúcar € 1/4"),
       QByteArray("A\xE7\xFA"
                  "car \x80 1/4")},
      {"cyrillic", QStringLiteral("Д"), QByteArray("?")},
      {"surrogate pair", QString::fromUtf8("x\U0001F600y"), QByteArray("x?y")},
      {"lone high surrogate", QString(QChar(0xD800)) + u'a', QByteArray("?a")},
      {"lone low surrogate", QString(QChar(0xDC00)), QByteArray("?")},
      {"decomposed accent", QString::fromUtf8("INOXIDA\u0301VEL a\u0303o"), QByteArray("INOXID\xC1VEL \xE3o")},
      {"mark without a composed letter", QString::fromUtf8("x\u0301"), QByteArray("x?")},
  };
  for (const auto& c : cases) EXPECT_EQ(sup::toCp1252(c.text), c.bytes) << c.name;
}

}  // namespace
