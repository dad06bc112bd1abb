/*
 * Loads the screen module and checks its message catalogue from both sides: the entries against a
 * fixed list of keys and a few full texts, then the sources of three folders against the
 * catalogue. The download address is set through the context guard before the screen is created,
 * because one expected text contains it. The source scan reads the .cpp files under SUP_SOURCE_DIR
 * at run time, so the source tree has to be present where the test runs.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "ScreenHarness.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Messages.h"
#include "tests/support/ClientContextGuard.h"

namespace {

TEST(Catalogue, TwentyEntriesInOrderAndEveryKeyInUseResolves) {
  sup::test::ClientContextGuard context;
  context.changeSettings(
      [](sup::ClientSettings& s) { s.xlsxDownloadUrl = QStringLiteral("https://exemplo.test/driver"); });
  ScreenModule module;
  module.IniProc();
  const auto* messages = module.screen()->msgPadrao;
  ASSERT_NE(messages, nullptr);

  QStringList keys;
  // An entry is "key|text", and section 0 is the part before the first bar. The comparison is of
  // whole lists, so a moved, added or repeated key fails as well as a missing one.
  for (const QString& line : messages->Messages()) keys << line.section(u'|', 0, 0);
  EXPECT_EQ(keys, (QStringList{"Arq_N_Exist",
                               "Arq_Inf",
                               "Importa",
                               "NProd_Cot",
                               "N_arq_inf",
                               "Erro_Forn",
                               "Erro_Arquivo",
                               "Erro_Regiao",
                               "Erro_Marca",
                               "Erro_Comp",
                               "Erro_DtIni",
                               "Erro_DtFin",
                               "stErro_XLSX1",
                               "Erro_Prod",
                               "Erro_VR",
                               "1",
                               "2",
                               "3",
                               "4",
                               "5"}));
  // Exactly one bar: a second one inside a text would make it unclear where the text ends.
  for (const QString& line : messages->Messages()) EXPECT_EQ(line.count(u'|'), 1) << line.toStdString();

  EXPECT_EQ(messages->Msg("Erro_DtIni"), QStringLiteral("Data inicial não é uma data válida"));
  EXPECT_EQ(messages->Msg("4"), QStringLiteral("Produto %s não cadastrado e ou não qualificado para o fornecedor %s."));
  EXPECT_EQ(
      messages->Msg("stErro_XLSX1"),
      QStringLiteral("Não foi possível acessar \"Microsoft.ACE.OLEDB.12.0\" o arquivo \"AccessDatabaseEngine.exe\" "
                     "precisa estar devidamente instalado. Link para download \"https://exemplo.test/driver\"."));

  // An error line: the file, ", com erro: ", the quoted message and a full stop.
  const QString quoted = u'"' + messages->Msg("1") + u'"';
  // The arguments fill the placeholders in order, the path and then the message. The inner quotes
  // come from the argument, not from the catalogue text.
  EXPECT_EQ(sup::FormatMsg(messages->Msg("Erro_Arquivo"), {QStringLiteral("/dados/b.Cot"), quoted}),
            QStringLiteral("/dados/b.Cot, com erro: \"Não foi possível gerar cotação para nenhum item.\"."));
  // Message 1 is quoted above without being formatted first, so a placeholder in it would reach
  // the user as it stands.
  EXPECT_FALSE(messages->Msg("1").contains(QStringLiteral("%s")));

  // Every key named in the screen's code is in the catalogue.
  QStringList used;
  for (const char* folder : {"shell", "import", "conversion"}) {
    QDirIterator it(QStringLiteral(SUP_SOURCE_DIR) + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    // Matches a key written as a literal, either Msg("1") or Msg(QStringLiteral("1")), and
    // captures what is between the quotes. A key built at run time or held in a variable is not
    // found.
    const QRegularExpression msg(QStringLiteral(R"re(Msg\(\s*(?:QStringLiteral\()?"([^"]+)")re"));
    while (it.hasNext()) {
      QFile source(it.next());
      ASSERT_TRUE(source.open(QIODevice::ReadOnly));
      auto matches = msg.globalMatch(QString::fromUtf8(source.readAll()));
      while (matches.hasNext()) used << matches.next().captured(1);
    }
  }
  // With no key found, the loop below would pass without checking anything.
  EXPECT_FALSE(used.isEmpty());
  for (const QString& key : used) EXPECT_TRUE(messages->contains(key)) << key.toStdString();
  module.closeScreen();
}

}  // namespace
