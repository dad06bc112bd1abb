// Outside texts as a terminal or a list shows them: every control character and every
// character that turns the text's direction is its visible escape, all else as it was.

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/text/ShownText.h"
#include "platform/ui/ShownTextDelegate.h"

namespace {

TEST(ShownText, ControlsAndDirectionOverridesAreEscapedEverythingElseKept) {
  const struct {
    QString text, shown;
  } cases[] = {
      {QStringLiteral("cotação.xlsx"), QStringLiteral("cotação.xlsx")},
      {QStringLiteral("Região 012 — São Paulo ★"), QStringLiteral("Região 012 — São Paulo ★")},
      {QStringLiteral("a\x1b[31mvermelho"), QStringLiteral("a\\x1b[31mvermelho")},
      {QStringLiteral("linha\r\nquebrada\n"), QStringLiteral("linha\\r\\nquebrada\\n")},
      {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
      {QString(QChar(0)) + QStringLiteral("x\x7f") + QChar(0x9B), QStringLiteral("\\x00x\\x7f\\x9b")},
      {QStringLiteral("fatura") + QChar(0x202E) + QStringLiteral("xslx.exe"), QStringLiteral("fatura\\u202exslx.exe")},
      {QString(QChar(0x2066)) + QChar(0x200F) + QChar(0x2028) + QChar(0x061C),
       QStringLiteral("\\u2066\\u200f\\u2028\\u061c")},
      {QStringLiteral("caminho\\com\\barras"), QStringLiteral("caminho\\com\\barras")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sup::shownText(c.text), c.shown) << c.text.toStdString();
    // What the list draws is the same, the item's own text unchanged.
    const sup::ShownTextDelegate delegate;
    EXPECT_EQ(delegate.displayText(c.text, QLocale::c()), c.shown) << c.text.toStdString();
  }
}

TEST(ShownText, AMessageKeepsItsOwnLinesAndNothingElse) {
  const QString message = QStringLiteral("Falhou:\nlinha\r\n\x1b[2J") + QChar(0x202E) + QStringLiteral("fim");
  EXPECT_EQ(sup::shownText(message, sup::LineBreaks::Kept), QStringLiteral("Falhou:\nlinha\\r\n\\x1b[2J\\u202efim"));
}

}  // namespace
