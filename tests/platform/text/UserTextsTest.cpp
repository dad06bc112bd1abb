/*
 * Checks the texts a buyer reads: the table of texts by key and the Portuguese reasons for failed
 * file operations. One test scans the program's sources for key literals and looks them up in the
 * table; others compare filled-in texts, some through both sup::userText and usertexts::text. What
 * a missing key does is a switch for the whole process, so the test that changes it sets it back.
 * The file tests pass in errno values or provoke real failures, and look for English system words
 * that slipped through.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/text/FileErrorText.h"
#include "platform/text/UserTextTable.h"
#include "platform/text/UserTexts.h"

namespace {

using sup::FileAction;

// The words of the operating system's own (English) texts that must never reach the buyer.
void expectNoSystemEnglish(const QString& text) {
  // Case is ignored, so "error" also finds "Error". The Portuguese "erro de leitura" does not
  // contain it and passes.
  for (const char* english : {"No such", "denied", "Unknown", "error", "space left", "Read-only"}) {
    EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive)) << text.toStdString();
  }
}

TEST(UserTexts, EveryKeyNamedInTheCodeIsInTheTable) {
  const QStringList keys = sup::userTextKeys();
  const QSet<QString> known(keys.begin(), keys.end());
  ASSERT_FALSE(known.isEmpty());
  // The set drops repeated keys, so a smaller set means a duplicate in the table.
  EXPECT_EQ(known.size(), keys.size()) << "a key is in the table twice";
  // Keys ("part.name") reach userText() as literals, at the call or through a table of
  // keys: every literal in the code that starts with the part of a table key is a key.
  QStringList prefixes;
  for (const QString& key : keys) {
    // The prefix is what stands before the first point: "arquivo.naoRenomeado" gives "arquivo".
    if (!prefixes.contains(key.section(u'.', 0, 0))) prefixes.append(key.section(u'.', 0, 0));
  }
  // Matches a whole quoted literal made of a known prefix, a point and one word. Any such literal
  // in the scanned folders counts as a key, so a file name like "arquivo.txt" would fail the test
  // too. The prefixes enter the expression unescaped and must stay free of special characters.
  const QRegularExpression named(QStringLiteral("\"((?:%1)\\.\\w+)\"").arg(prefixes.join(u'|')));
  int found = 0;
  for (const char* folder :
       {"platform", "rules", "conversion", "import", "shell", "tools", "roundtrip", "host", "map", "server"}) {
    // A folder that does not exist yields no files and no error, so a renamed folder has to be
    // renamed in this list as well or it drops out of the check.
    QDirIterator it(QStringLiteral(SUP_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QString source = QString::fromUtf8(file.readAll());
      for (const auto& m : named.globalMatch(source)) {
        ++found;
        EXPECT_TRUE(known.contains(m.captured(1)))
            << m.captured(1).toStdString() << " in " << file.fileName().toStdString();
      }
    }
  }
  // Without this, a wrong source path or a broken expression would find nothing and the test would
  // still pass.
  EXPECT_GT(found, 10);
}

// The first argument itself contains "%2". It must come out unchanged, which filling in one
// argument after another, as chained QString::arg calls do, would not give: the second would land
// inside the first.
TEST(UserTexts, ArgumentsFillInOrderOnce) {
  EXPECT_EQ(sup::userText("arquivo.naoRenomeado", {"a%2.cot", "b.cot", "motivo"}),
            QStringLiteral("Não foi possível renomear o arquivo a%2.cot para b.cot: motivo"));
  EXPECT_EQ(usertexts::text("arquivo.naoRenomeado", {"a%2.cot", "b.cot", "motivo"}),
            "Não foi possível renomear o arquivo a%2.cot para b.cot: motivo");
  // A "%n" past the arguments stays as written.
  EXPECT_EQ(usertexts::text("arquivo.naoRenomeado", {"a.cot"}),
            "Não foi possível renomear o arquivo a.cot para %2: %3");
}

// A key the table lacks: in use the buyer reads the key and its arguments, never an empty
// text; in a test run (SUP_STRICT_USER_TEXTS=1) the program stops with the key.
TEST(UserTexts, AKeyTheTableLacksIsShownInUseAndStopsATestRun) {
  ASSERT_EQ(usertexts::onMissingKey(), usertexts::MissingKey::Stops) << "the test run sets SUP_STRICT_USER_TEXTS=1";
  // EXPECT_DEATH runs the call in a child process, so this one goes on. The last argument is a
  // regular expression looked for in what the child writes to stderr.
  EXPECT_DEATH(sup::userText("chave.inexistente", {"x"}), "chave.inexistente");
  EXPECT_DEATH(usertexts::text("servidor.inexistente"), "servidor.inexistente");
  usertexts::setOnMissingKey(usertexts::MissingKey::ShownAsKey);
  EXPECT_EQ(sup::userText("chave.inexistente", {"x"}), QStringLiteral("chave.inexistente x"));
  EXPECT_EQ(usertexts::text("chave.inexistente", {"x", "y"}), "chave.inexistente x y");
  // Later tests in this process count on a missing key stopping the run.
  usertexts::setOnMissingKey(usertexts::MissingKey::Stops);
}

// A text of several lines goes on in lines starting with "|": its empty lines and indents kept,
// no line end after its last line.
TEST(UserTexts, ATextOfSeveralLinesKeepsItsLines) {
  EXPECT_EQ(sup::userText("headless.emailDoPedido", {"7", "02/01/2027", "3", "R$ 10,00", "12", "Compras"}),
            QStringLiteral("Prezados,\n\nSegue o pedido de compra nº 7, de 02/01/2027, com 3 item(ns) no total de "
                           "R$ 10,00 (cotação nº 12).\nPedimos confirmar o recebimento respondendo a esta "
                           "mensagem.\n\nAtenciosamente,\nCompras"));
  EXPECT_TRUE(sup::userText("headless.ajudaConvert").contains(QStringLiteral("\n\n  --settings FILE  o arquivo")));
}

TEST(FileErrorText, EveryCauseIsToldInPortuguese) {
  struct Case {
    int errorNumber;
    FileAction action;
    const char* expected;
  };
  const QString path = QStringLiteral("/dados/cotacoes/b.Cot");
  const Case cases[] = {
      {ENOENT, FileAction::Read, "o arquivo ou a pasta não existe (/dados/cotacoes/b.Cot); confira o nome e a pasta"},
      {EACCES, FileAction::Read, "sem permissão de leitura do arquivo /dados/cotacoes/b.Cot"},
      {EACCES, FileAction::Create, "sem permissão de escrita na pasta /dados/cotacoes;"},
      {EPERM, FileAction::Delete, "sem permissão de escrita na pasta /dados/cotacoes;"},
      {ENOSPC, FileAction::Write, "disco cheio na pasta /dados/cotacoes; libere espaço"},
      {EDQUOT, FileAction::Write, "disco cheio na pasta /dados/cotacoes"},
      {EROFS, FileAction::Create, "a pasta /dados/cotacoes está num disco só de leitura"},
      {EEXIST, FileAction::Create, "já existe um arquivo /dados/cotacoes/b.Cot"},
      {ETXTBSY, FileAction::Write, "está em uso por outro programa"},
      {ENAMETOOLONG, FileAction::Create, "é longo demais"},
      {EIO, FileAction::Read, "erro de leitura ou gravação no disco ou na rede em /dados/cotacoes"},
      {EXDEV, FileAction::Write, "está em outro disco"},
      {EINVAL, FileAction::Write, "o sistema não informou a causa"},
  };
  for (const Case& c : cases) {
    const QString reason = sup::systemErrorReason(c.action, path, c.errorNumber);
    EXPECT_TRUE(reason.contains(QString::fromUtf8(c.expected))) << c.errorNumber << ": " << reason.toStdString();
    expectNoSystemEnglish(reason);
  }
}

TEST(FileErrorText, RealFailuresOfFilesAreTranslated) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    // The folder "falta" is never created, so the open fails because the path does not exist, not
    // for lack of permission.
    const QString missing = dir.filePath(QStringLiteral("falta/b.Cot"));
    QFile file(missing);
    ASSERT_FALSE(file.open(QIODevice::WriteOnly));
    // The QFile is handed over right after its failed open, as it carries the error the text is
    // made from.
    const QString text = sup::fileFailureText(FileAction::Create, missing, file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Não foi possível criar o arquivo ") + missing +
                                ": o arquivo ou a pasta não existe"))
        << text.toStdString();
    expectNoSystemEnglish(text);
  }
  {
    QFile folder(dir.path());
    ASSERT_FALSE(folder.open(QIODevice::WriteOnly));
    const QString text = sup::fileFailureText(FileAction::Create, dir.path(), folder);
    EXPECT_TRUE(text.contains(QStringLiteral("é uma pasta, não um arquivo"))) << text.toStdString();
  }
  {
    // Every write to this device fails as on a full disk.
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered matters: with a buffer, write() would accept the byte and the failure would come
    // only at the flush, so the -1 below would not be seen.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(full.write("x", 1), -1);
    const QString text = sup::fileFailureText(FileAction::Write, full.fileName(), full);
    EXPECT_EQ(text, QStringLiteral("Não foi possível gravar o arquivo /dev/full: disco cheio na pasta /dev; libere "
                                   "espaço no disco e tente de novo"));
  }
}

}  // namespace
