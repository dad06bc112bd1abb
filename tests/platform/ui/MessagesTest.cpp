/*
 * Checks the message table, the filling of placeholders, the message boxes and the general
 * handling of exceptions. Boxes are read back from sup::messageSink(), which lists what was shown.
 * MensErro records a box and may then throw EAbort; guarded() catches what escapes from an action
 * and passes it to the application, which announces it through exceptionHandled. An abort is
 * marked as silent there, so that its message is not shown twice.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"

namespace {

class MessagesTest : public ::testing::Test {
 protected:
  // The sink keeps its list between tests, so it is emptied first; otherwise the counts below
  // would include boxes of earlier tests.
  void SetUp() override { sup::messageSink().clearShown(); }
  const QList<sup::ShownMessage>& shown() { return sup::messageSink().shown(); }
};

TEST_F(MessagesTest, KeyIsEverythingBeforeTheFirstBar) {
  sup::TMessages messages;
  // Only the first bar separates, so "B|x|y" gives "x|y". The key A is listed twice and the first
  // entry wins.
  messages.setMessages({QStringLiteral("A|one"), QStringLiteral("Erro_Arquivo|%s, com erro: %s."),
                        QStringLiteral("B|x|y"), QStringLiteral("no bar"), QStringLiteral("A|second")});
  EXPECT_EQ(messages.Msg(QStringLiteral("A")), QStringLiteral("one"));
  EXPECT_EQ(messages.Msg(QStringLiteral("B")), QStringLiteral("x|y"));
  EXPECT_EQ(messages.Msg(QStringLiteral("Erro_Arquivo")), QStringLiteral("%s, com erro: %s."));
  // A key that is not there gives its own name, never an empty text or a failure.
  EXPECT_EQ(messages.Msg(QStringLiteral("missing")), QStringLiteral("missing"));
  EXPECT_FALSE(messages.contains(QStringLiteral("missing")));
}

TEST_F(MessagesTest, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(sup::FormatMsg(QStringLiteral("%s, com erro: %s."), {QStringLiteral("/d/a.cot"), QStringLiteral("\"x\"")}),
            QStringLiteral("/d/a.cot, com erro: \"x\"."));
  // FormatMsg also turns a doubled percent sign into one, as in printf, without using up an
  // argument.
  EXPECT_EQ(sup::FormatMsg(QStringLiteral("100%% %s"), {QStringLiteral("a")}), QStringLiteral("100%% a"));
  EXPECT_EQ(sup::FormatMsg(QStringLiteral("sem"), {}), QStringLiteral("sem"));
}

TEST_F(MessagesTest, ShowMsgShowsTheKeysText) {
  sup::TMessages messages;
  messages.setMessages({QStringLiteral("Importa|A importação foi realizada com sucesso.")});
  messages.ShowMsg(QStringLiteral("Importa"), sup::TMsgDlgType::mtInformation, sup::mbOK, 0);
  ASSERT_EQ(shown().size(), 1);
  EXPECT_EQ(shown()[0].type, sup::TMsgDlgType::mtInformation);
  EXPECT_EQ(shown()[0].text, QStringLiteral("A importação foi realizada com sucesso."));
}

TEST_F(MessagesTest, MensErroShowsThenAbortsWithTheSameText) {
  bool after = false;
  try {
    sup::MensErro(QStringLiteral("Diretório não encontrado."), true);
    // Reached only if MensErro returns, which it must not do when its second argument is true.
    after = true;
  } catch (const sup::EAbort& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Diretório não encontrado."));
  }
  EXPECT_FALSE(after);
  ASSERT_EQ(shown().size(), 1);
  EXPECT_EQ(shown()[0].type, sup::TMsgDlgType::mtError);

  // With false the box is shown and the call returns normally, so the count rises to two.
  sup::MensErro(QStringLiteral("only shown"), false);
  EXPECT_EQ(shown().size(), 2);
}

TEST_F(MessagesTest, GuardHandsEscapingErrorsToTheGeneralHandling) {
  QSignalSpy handled(sup::Application(), &sup::TApplication::exceptionHandled);
  sup::guarded([] { throw sup::EDatabaseError(QStringLiteral("banco fora do ar")); });
  sup::guarded([] { sup::MensErro(QStringLiteral("já mostrado"), true); });
  // An int has no exception base class, so guarded() has to catch every type and use a fixed text
  // for it.
  sup::guarded([] { throw 42; });

  // Asserted because the lines below index three entries. In each, the first argument is the
  // message and the second tells whether the error was silent.
  ASSERT_EQ(handled.size(), 3);
  EXPECT_EQ(handled[0][0].toString(), QStringLiteral("banco fora do ar"));
  EXPECT_FALSE(handled[0][1].toBool());
  EXPECT_TRUE(handled[1][1].toBool());  // the abort after MensErro is silent
  EXPECT_FALSE(handled[2][1].toBool());
  // The database error and the unknown one got an error box; the abort only its own.
  QStringList texts;
  for (const auto& m : shown()) texts << m.text;
  EXPECT_EQ(texts, (QStringList{QStringLiteral("banco fora do ar"), QStringLiteral("já mostrado"),
                                QStringLiteral("Erro inesperado.")}));
}

}  // namespace
