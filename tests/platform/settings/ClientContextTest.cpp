/*
 * Changes every part of the client context inside a scope, through the context itself and through
 * the older global names, then checks that both agree and that leaving the scope restores the
 * earlier values.
 */
#include <gtest/gtest.h>

#include "platform/data/DBGeral.h"
#include "platform/settings/ClientContext.h"
#include "platform/ui/MessageSink.h"

namespace {

// The legacy names are views of the one context, and a scoped context puts every part back,
// the installed message sink included.
TEST(ClientContext, TheLegacyNamesReadThroughItAndAScopePutsAllOfItBack) {
  // Installs a known sink first, so that there is a definite object whose address can be compared
  // after the scope.
  sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(false));
  sup::MessageSink* const sinkBefore = &sup::messageSink();
  const QString hostBefore = sup::WebURL();
  const int portBefore = sup::WebPort();
  const QString branchBefore = sup::FiliProc();
  const QChar decimalBefore = sup::formatSettings().decimalSeparator;
  sup::TdtmDBGeral* const databaseBefore = sup::dtmDBGeral;
  // Declared outside the scope, so the module outlives the time the global pointer refers to it.
  sup::TdtmDBGeral module;
  {
    sup::ScopedClientContext scope;
    sup::clientContext().settings.serverHost = QStringLiteral("servidor.exemplo");
    sup::clientContext().settings.serverPort = 9999;
    sup::clientContext().settings.branch = QStringLiteral("0099");
    // Takes whichever separator is not in use, so the change is real under any starting format.
    // The thousands separator is cleared below so that it cannot coincide with the new decimal
    // one.
    const QChar otherDecimal = decimalBefore == u'.' ? u',' : u'.';
    sup::FormatSettings other = sup::formatSettings();
    other.decimalSeparator = otherDecimal;
    other.thousandSeparator = QChar();
    sup::clientContext().setFormats(other);
    sup::dtmDBGeral = &module;
    sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(false));

    EXPECT_EQ(sup::WebURL(), QStringLiteral("servidor.exemplo"));
    EXPECT_EQ(sup::WebPort(), 9999);
    EXPECT_EQ(sup::FiliProc(), QStringLiteral("0099"));
    EXPECT_EQ(sup::formatSettings().decimalSeparator, otherDecimal);
    EXPECT_EQ(sup::clientContext().database, &module);
    EXPECT_EQ(sup::clientContext().messages.get(), &sup::messageSink());
    EXPECT_NE(&sup::messageSink(), sinkBefore);
  }
  EXPECT_EQ(sup::WebURL(), hostBefore);
  EXPECT_EQ(sup::WebPort(), portBefore);
  EXPECT_EQ(sup::FiliProc(), branchBefore);
  EXPECT_EQ(sup::formatSettings().decimalSeparator, decimalBefore);
  EXPECT_EQ(sup::dtmDBGeral, databaseBefore);
  // Comparing addresses shows that the very same sink is back, not just one of the same kind.
  EXPECT_EQ(&sup::messageSink(), sinkBefore);
}

}  // namespace
