// Every command of sup-headless as a script meets it: its own --help, an option it does not
// take refused as a usage error, and each exit code the README gives, on a demo database and
// the scripted import service.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "tests/conversion/spreadsheet/SupplierSheet.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/headless/HeadlessRun.h"
#include "tests/support/rpcserver/RecordedRequest.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tools/demo/DemoDatabase.h"

namespace {

using sup::test::HeadlessOutcome;
using sup::test::Reply;

const char* const kImport = "Sup03300.rdmImportPedCol.ImportarPedCol";
const char* const kCheck = "Sup03300.rdmImportPedCol.VerificarPedCol";
const QString kServerDown = QStringLiteral("verifique se o servidor de aplicação está no ar");

class HeadlessCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    folder = work.filePath("cotacoes");
    ASSERT_TRUE(QDir().mkpath(folder));
    demo::createDemoDatabase(work.filePath("compras.sqlite"));
    writeSettings(server.port());
  }

  void writeSettings(int port) const {
    QFile ini(settings());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[database]\ndriver=sqlite\npath=%1\n[server]\nhost=127.0.0.1\nport=%2\ntimeout=5\n"
                             "[session]\nbranch=0002\n"
                             "[regional]\ndecimal=,\nthousands=.\ndateSeparator=/\ndateOrder=DMY\n"
                             "[host]\nmodules=%3\n[journal]\npath=%4\n")
                  .arg(work.filePath("compras.sqlite"))
                  .arg(port)
                  .arg(QStringLiteral(SUP_BINARY_DIR "/modules"), work.filePath("importacoes.jsonl"))
                  .toUtf8());
  }
  QString settings() const { return work.filePath("client.ini"); }

  HeadlessOutcome run(const QString& command, const QStringList& arguments) const {
    return sup::test::runHeadless(QStringList{command, "--settings", settings()} + arguments, work.path());
  }

  QString write(const QString& name, const QByteArray& bytes = "LINHA\r\n") const {
    QFile file(QDir(folder).filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QString workbook(const QString& name, const std::vector<conversion_test::Values>& rows) const {
    const QString path = QDir(folder).filePath(name);
    sup::test::xlsx::writeXlsx(path.toStdString(), {conversion_test::supplierSheet(rows)});
    return path;
  }
  QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir work;
  QString folder;
  sup::test::RpcServer server;
};

const char* const kCommands[] = {"award",  "check",   "compare",  "convert", "import",
                                 "orders", "request", "requests", "restore"};

// Each command's help is its own: its usage, what it does and its exit codes, on standard
// output with exit code 0, before any settings or database are needed.
TEST_F(HeadlessCommands, EachCommandsHelpDescribesThatCommand) {
  struct Case {
    const char* command;
    const char* says;  // a piece of what the command does
  };
  const Case cases[] = {
      {"award", "adjudica cada\nproduto"},
      {"check", "Verifica sem importar"},
      {"compare", "O mapa de cotação sem tela"},
      {"convert", "Converte uma planilha"},
      {"import", "Importa sem tela"},
      {"orders", "Os pedidos de compra sem tela"},
      {"request", "planilha de pedido"},
      {"requests", "Lista os pedidos de cotação"},
      {"restore", "Restaura o texto substituído"},
  };
  QSet<QString> helps;
  for (const Case& c : cases) {
    for (const char* option : {"--help", "-h"}) {
      const HeadlessOutcome o = sup::test::runHeadless({c.command, option});
      SCOPED_TRACE(std::string(c.command) + " " + option);
      EXPECT_EQ(o.exitCode, 0) << o.describe();
      EXPECT_TRUE(o.out.startsWith(QStringLiteral("usage: sup-headless %1 ").arg(c.command))) << o.describe();
      EXPECT_TRUE(o.out.contains(QString::fromUtf8(c.says))) << o.describe();
      EXPECT_TRUE(o.out.contains(QStringLiteral("Códigos de saída: 0 "))) << o.describe();
      EXPECT_TRUE(o.out.contains(QStringLiteral("64 argumentos errados"))) << o.describe();
      helps.insert(o.out);
    }
  }
  EXPECT_EQ(helps.size(), std::size(cases)) << "two commands print the same help";

  // The front end's own help lists every command and says how to ask for one's.
  const HeadlessOutcome all = sup::test::runHeadless({"--help"});
  EXPECT_EQ(all.exitCode, 0) << all.describe();
  // Every command it lists is one of these tables' (a new command has its rows here too).
  QSet<QString> listed, known;
  for (const QString& line : all.outLines()) {
    if (line.startsWith(QLatin1String("  sup-headless "))) listed.insert(line.section(u' ', 3, 3));
  }
  for (const char* command : kCommands) known.insert(QString::fromLatin1(command));
  EXPECT_EQ(listed, known) << all.describe();
  EXPECT_TRUE(all.out.contains(QStringLiteral("sup-headless COMANDO --help"))) << all.describe();
}

// An option a command does not take is a usage error (64, named, and the command's usage),
// never a folder or a file; nothing is imported or written.
TEST_F(HeadlessCommands, AnOptionACommandDoesNotTakeIsAUsageError) {
  write("a.cot");
  server.answerAlways(kImport, Reply::errorRows({}));
  const std::pair<const char*, QStringList> cases[] = {
      {"import", {"--nada", folder}},
      {"import", {folder, "--nada"}},
      {"check", {"--nada", folder}},
      {"convert", {"--nada", QDir(folder).filePath("a.xlsx")}},
      {"request", {"--nada", "x"}},
      {"requests", {"--nada"}},
      {"compare", {"--region", "012", "--nada"}},
      {"award", {"--region", "012", "--best", "--nada"}},
      {"orders", {"--nada"}},
      {"restore", {"--nada", "1", "2"}},
  };
  for (const auto& [command, arguments] : cases) {
    SCOPED_TRACE(std::string(command) + " " + arguments.join(u' ').toStdString());
    const HeadlessOutcome o = run(command, arguments);
    EXPECT_EQ(o.exitCode, 64) << o.describe();
    const QStringList messages = o.messages();
    ASSERT_EQ(messages.size(), 2) << o.describe();
    EXPECT_EQ(messages[0], QStringLiteral("error: opção desconhecida: --nada"));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("usage: sup-headless %1 ").arg(command))) << o.describe();
    EXPECT_TRUE(o.out.isEmpty()) << o.describe();
  }
  EXPECT_EQ(files(), QStringList{"a.cot"});
  EXPECT_EQ(server.requests(kImport).size(), 0u);

  // An unknown command, and --settings without its file.
  HeadlessOutcome o = sup::test::runHeadless({"importa", folder});
  EXPECT_EQ(o.exitCode, 64) << o.describe();
  EXPECT_EQ(o.messages().value(0), QStringLiteral("error: comando desconhecido: importa")) << o.describe();
  o = sup::test::runHeadless({"import", folder, "--settings"});
  EXPECT_EQ(o.exitCode, 64) << o.describe();

  // After "--" a name that starts with "-" is a folder like any other.
  const QString dashed = work.filePath("-respostas");
  ASSERT_TRUE(QDir().mkpath(dashed));
  o = sup::test::runHeadless({"import", "--settings", settings(), "--", "-respostas"}, work.path());
  EXPECT_EQ(o.exitCode, 2) << o.describe();  // a folder with no file to import
  EXPECT_FALSE(o.err.contains(QStringLiteral("opção desconhecida"))) << o.describe();
}

// The exit codes of the README, command by command.
TEST_F(HeadlessCommands, EachCommandGivesTheExitCodesTheReadmeGives) {
  // import: 0 after the success message, 1 with error lines, 2 when an error broke it off.
  write("limpa.cot");
  server.answerNext(kImport, Reply::errorRows({}));
  HeadlessOutcome o = run("import", {folder, "limpa.cot"});
  EXPECT_EQ(o.exitCode, 0) << o.describe();
  EXPECT_EQ(HeadlessOutcome::lines(o.err).last(), QStringLiteral("1 arquivo: 1 importado")) << o.describe();

  write("errada.cot");
  server.answerNext(kImport, Reply::errorRows({{{"CDARVPROD", "1001234"}, {"DSERRO", "X1"}}}));
  o = run("import", {folder, "errada.cot"});
  EXPECT_EQ(o.exitCode, 1) << o.describe();
  EXPECT_EQ(HeadlessOutcome::lines(o.err).last(), QStringLiteral("1 arquivo: 1 com erro")) << o.describe();

  // check: 0 without problems, 1 with, 2 when a file could not be checked.
  server.answerAlways(kCheck, Reply::errorRows({}));
  const QString good = workbook("boa.xlsx", conversion_test::workedExample());
  o = run("check", {folder, "boa.xlsx"});
  EXPECT_EQ(o.exitCode, 0) << o.describe();
  EXPECT_EQ(HeadlessOutcome::lines(o.err).last(),
            QStringLiteral("1 arquivo: 1 sem problemas, 0 com problemas, 0 não verificados"))
      << o.describe();
  auto rows = conversion_test::workedExample();
  rows[1]["VRUN"] = "0.350";
  workbook("ruim.xlsx", rows);
  o = run("check", {folder, "ruim.xlsx"});
  EXPECT_EQ(o.exitCode, 1) << o.describe();
  o = run("check", {folder, "nao-existe.xlsx", "boa.xlsx"});
  EXPECT_EQ(o.exitCode, 2) << o.describe();
  EXPECT_EQ(HeadlessOutcome::lines(o.err).last(),
            QStringLiteral("2 arquivos: 1 sem problemas, 0 com problemas, 1 não verificado"))
      << o.describe();
  o = run("check", {work.filePath("nao-existe")});
  EXPECT_EQ(o.exitCode, 2) << o.describe();

  // convert: 0 written, 1 refused, 2 not converted at all.
  EXPECT_EQ(run("convert", {good}).exitCode, 0);
  EXPECT_EQ(run("convert", {QDir(folder).filePath("ruim.xlsx")}).exitCode, 1);
  EXPECT_EQ(run("convert", {QDir(folder).filePath("nao-existe.xlsx")}).exitCode, 2);

  // 64 for arguments that do not read (listing orders and requests needs none).
  for (const char* command : kCommands) {
    if (QLatin1String(command) == "orders" || QLatin1String(command) == "requests") continue;
    EXPECT_EQ(run(command, {}).exitCode, 64) << command;
  }
}

// A server that is down: the commands that need it end with 2 and a message that says what to do
// and names no method of the service.
TEST_F(HeadlessCommands, AServerThatIsDownIsToldInTheBuyersWords) {
  writeSettings(sup::test::unusedPort());
  write("a.cot");
  const std::pair<const char*, QStringList> cases[] = {
      {"import", {folder}},
      {"requests", {}},
      {"compare", {"--region", "012"}},
      {"restore", {"12", "31"}},
  };
  for (const auto& [command, arguments] : cases) {
    SCOPED_TRACE(command);
    const HeadlessOutcome o = run(command, arguments);
    EXPECT_EQ(o.exitCode, 2) << o.describe();
    EXPECT_TRUE(o.err.contains(kServerDown)) << o.describe();
    EXPECT_FALSE(o.err.contains(QStringLiteral("ImportarPedCol")) || o.err.contains(QStringLiteral("system.")))
        << o.describe();
  }
  EXPECT_EQ(files(), QStringList{"a.cot"});
}

}  // namespace
