// sup-headless import, run as a program: what it prints and its exit code.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/support/QtCoreTestApp.h"
#include "tests/support/headless/HeadlessRun.h"
#include "tests/support/rpcserver/RecordedRequest.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tests/support/tls/TlsServer.h"
#include "tools/demo/DemoDatabase.h"

namespace {

using sup::test::Reply;

// Used both to set the server's answers and to look up the recorded requests, so the two always
// speak of the same method.
const std::string kImportar = "Sup03300.rdmImportPedCol.ImportarPedCol";

// One finished run, split into lines for comparison. err holds only what messages() lets through,
// while lastErr comes from the unfiltered lines, so the closing line with the counts can be
// checked even though it is not a message.
struct Outcome {
  int exitCode = -1;
  QStringList out;  // standard output, line by line
  QStringList err;
  QString lastErr;  // the last line of standard error, whatever it is
};

// Gives each test a folder of quotation files, a demo database, a settings file and a server in
// the test process that answers the import. Tests fill the folder, queue answers, call run and
// then check the printed lines, the recorded requests and the names left in the folder, because a
// rename is the visible mark of an import.
class HeadlessImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QDir(work.path()).mkdir("cotacoes"));
    folder = work.filePath("cotacoes");
    demo::createDemoDatabase(work.filePath("compras.sqlite"));
    writeSettings(1);
    // An empty list of error rows means the service accepted the file. This is the standing
    // answer; answerNext puts another one in front of it for a single call.
    server.answerAlways(kImportar, Reply::errorRows({}));
  }

  // Writes the whole file anew, so nothing from an earlier call remains. An empty database stands
  // for the demo database and port 0 for the fixture's own server. The serverLines land at the end
  // of the [server] section, so they have to end with a line break or the [session] header would
  // be joined to them.
  void writeSettings(int timeoutSeconds, const QString& database = QString(), const QString& serverLines = QString(),
                     int port = 0) {
    QFile ini(work.filePath("client.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each single arg() call fills the lowest marker left, so %1 to %3 go in order; the last call
    // fills %4, %5 and %6 together. The order of the arguments therefore follows the numbers, not
    // the places in the text: %5 stands before %4.
    const QString text =
        QStringLiteral(
            "[database]\ndriver=sqlite\npath=%1\n"
            "[server]\nhost=127.0.0.1\nport=%2\ntimeout=%3\n%5"
            "[session]\nbranch=0002\n"
            "[regional]\ndecimal=,\nthousands=.\ndateSeparator=/\ndateOrder=DMY\n"
            "[host]\nmodules=%4\n"
            "[journal]\npath=%6\n")
            .arg(database.isEmpty() ? work.filePath("compras.sqlite") : database)
            .arg(port ? port : server.port())
            .arg(timeoutSeconds)
            .arg(QStringLiteral(SUP_BINARY_DIR "/modules"), serverLines, work.filePath("historico/importacoes.jsonl"));
    ini.write(text.toUtf8());
  }

  // Returns the full path, which is how the program names a file in its error lines. EXPECT is
  // used because ASSERT cannot be used in a function that returns a value.
  QString write(const QString& name, const QByteArray& bytes = "LINHA\r\n") const {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
  }
  bool exists(const QString& name) const { return QFile::exists(QDir(folder).filePath(name)); }

  // The settings come before the test's arguments, so a test can decide what stands last on the
  // command line, such as an option without its value.
  Outcome run(const QStringList& arguments) const {
    const sup::test::HeadlessOutcome o =
        sup::test::runHeadless(QStringList{"import", "--settings", work.filePath("client.ini")} + arguments);
    // Qt's own notes about the offscreen platform are not messages of the screen.
    const QStringList errLines = sup::test::HeadlessOutcome::lines(o.err);
    return {o.exitCode, o.outLines(), o.messages(), errLines.isEmpty() ? QString() : errLines.last()};
  }

  QTemporaryDir work;
  QString folder;
  sup::test::RpcServer server;
};

// Added to the checks so that a failure shows the whole run and not only the value that differed.
std::string describe(const Outcome& o) {
  return ("exit " + QString::number(o.exitCode) + "\nstdout:\n" + o.out.join('\n') + "\nstderr:\n" + o.err.join('\n'))
      .toStdString();
}

TEST_F(HeadlessImport, ACleanImportExitsZeroAfterTheSuccessMessage) {
  write("a.cot");
  write("b.COT");
  const Outcome o = run({folder});
  // The success message goes to standard error; standard output is kept for problems, so an empty
  // one goes with exit code 0.
  EXPECT_EQ(o.exitCode, 0) << describe(o);
  EXPECT_TRUE(o.out.isEmpty()) << describe(o);
  EXPECT_EQ(o.err, QStringList{"information: A importação foi realizada com sucesso."}) << describe(o);
  // Only the last letter of the extension changes, to a small k: .cot becomes .cok and .COT
  // becomes .COk. Listing the whole folder also proves that the old names are gone.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.cok", "b.COk"}));
  const auto requests = server.requests(kImportar);
  ASSERT_EQ(requests.size(), 2u);
  // The parameters are a branch, the file's text and a flag. The branch sent is 0001, although the
  // settings name 0002. The flag is N here, where the folder holds no workbook.
  EXPECT_EQ(requests[0].params, nlohmann::json::array({"0001", "LINHA\r\n", "N"}));
}

TEST_F(HeadlessImport, AWorkbookIsConvertedSentAndRenamed) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/worked-example.xls"),
                          QDir(folder).filePath("cot01.xls")));
  write("a.cot");
  const Outcome o = run({folder});
  EXPECT_EQ(o.exitCode, 0) << describe(o);
  // The workbook ends as .txk and the converted .Cot is not left behind.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.cok", "cot01.txk"}));
  const auto requests = server.requests(kImportar);
  ASSERT_EQ(requests.size(), 2u);
  // Both requests carry S, also the one for a.cot, which is no workbook: the flag belongs to the
  // run, not to the single file.
  EXPECT_EQ(requests[0].params[2], "S");
  EXPECT_EQ(requests[1].params[2], "S");
  EXPECT_TRUE(QString::fromStdString(requests[1].params[1].get<std::string>()).endsWith("\r\n"));
}

TEST_F(HeadlessImport, OnlyTheNamedFilesAreImported) {
  write("a.cot");
  write("b.cot");
  write("c.cot");
  // The names are given out of folder order, and b.cot, which is in the folder but not named, has
  // to keep its name.
  const Outcome o = run({folder, "c.cot", "a.cot"});
  EXPECT_EQ(o.exitCode, 0) << describe(o);
  EXPECT_TRUE(exists("a.cok"));
  EXPECT_TRUE(exists("b.cot"));
  EXPECT_TRUE(exists("c.cok"));
}

TEST_F(HeadlessImport, ErrorLinesArePrintedAndExitOne) {
  const QString a = write("a.cot");
  write("z.xlsbak");
  // Two error rows for one file give two lines: code E says that no item got a quotation, and X1
  // with a product code becomes the text about a zero unit price. The service's codes are not
  // printed themselves.
  server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "E"}}, {{"CDARVPROD", "1001234"}, {"DSERRO", "X1"}}}));
  const Outcome o = run({folder});
  EXPECT_EQ(o.exitCode, 1) << describe(o);
  // z.xlsbak is neither a quotation file nor a workbook, and its line is the bare path without an
  // error text.
  EXPECT_EQ(o.out, (QStringList{a + ", com erro: \"Não foi possível gerar cotação para nenhum item.\".",
                                a + ", com erro: \"Produto 1001234 com preço unitário zerado.\".",
                                QDir(folder).filePath("z.xlsbak")}))
      << describe(o);
  EXPECT_TRUE(o.err.isEmpty()) << describe(o);
  // A file the service refused keeps its name, so it can be imported again once corrected.
  EXPECT_TRUE(exists("a.cot"));
}

// Names and service texts from outside reach the terminal escaped: one line per problem, no
// raw escape, line break or direction override.
TEST_F(HeadlessImport, OutsideTextsArePrintedEscapedOneLineEach) {
  // The name holds an escape character, a line break and U+202E, which turns the direction of the
  // text after it.
  const QString hostile = QStringLiteral("a\x1b[2Jb\nc") + QChar(0x202E) + QStringLiteral(".cot");
  write(hostile);
  // The literal is split because a hex escape takes in all hex digits that follow: written
  // together, \xae34 would be read as one number. The three bytes are the UTF-8 form of U+202E.
  server.answerNext(kImportar, Reply::errorRows({{{"CDARVPROD",
                                                   "10\x1b]0;x\x07\r\n12"
                                                   "\xe2\x80\xae"
                                                   "34"},
                                                  {"DSERRO", "X1"}}}));
  const Outcome o = run({folder});
  EXPECT_EQ(o.exitCode, 1) << describe(o);
  const QString shownName = QDir(folder).filePath(QStringLiteral("a\\x1b[2Jb\\nc\\u202e.cot"));
  // One line in all, although both the name and the product code hold line breaks; unescaped they
  // would have split it.
  ASSERT_EQ(o.out.size(), 1) << describe(o);
  EXPECT_TRUE(o.out[0].startsWith(shownName + ", com erro: \"Produto 10\\x1b]0;x\\x07\\r\\n12\\u202e34 "))
      << describe(o);
  for (const QString& line : o.out + o.err) {
    for (const QChar c : line) EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() != 0x202E) << describe(o);
  }
  // Escaping is for display only; the file on disk keeps its real name.
  EXPECT_TRUE(exists(hostile));

  // The same rule on the other path: an error answer breaks the run off and its text goes to
  // standard error.
  server.answerNext(kImportar, Reply::error(-32000, "Filial\x1b[31m central\r\nnão cadastrada."));
  const Outcome broken = run({folder});
  EXPECT_EQ(broken.exitCode, 2) << describe(broken);
  EXPECT_EQ(broken.err, QStringList{"error: Filial\\x1b[31m central\\r\\nnão cadastrada."}) << describe(broken);
}

TEST_F(HeadlessImport, WhatKeepsAFileFromBeingImportedOrRenamedIsALineAndExitOne) {
  // a.cot is imported but a.cok is taken; c.xls stands beside the supplier's own c.Cot; d.cot
  // is past the limit of the settings; e.cot is imported and renamed.
  const QString a = write("a.cot");
  write("a.cok", "IMPORTADA ANTES\r\n");
  const QString workbook = QDir(folder).filePath("c.xls");
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/worked-example.xls"), workbook));
  const QString theirs = write("c.Cot", "A COTACAO DO FORNECEDOR\r\n");
  const QString large = write("d.cot", QByteArray(2048, 'x'));
  write("e.cot");
  // Appends a second [server] section instead of rewriting the file. Both sections have to count:
  // the host and port of the first still lead to the server, and the limit of the second stops
  // d.cot with its 2048 bytes.
  QFile ini(work.filePath("client.ini"));
  ASSERT_TRUE(ini.open(QIODevice::Append));
  ini.write("[server]\nmax_request_bytes=1024\n");
  ini.close();
  const Outcome o = run({folder, "a.cot", "c.xls", "d.cot", "e.cot"});
  EXPECT_EQ(o.exitCode, 1) << describe(o);
  // Joined without a separator, so the checks do not depend on how a long text is divided into
  // lines. The start and end checks also fix the order: a.cot first, d.cot last.
  const QString text = o.out.join(QString());
  EXPECT_TRUE(text.startsWith(a + ", com erro: \"A cotação foi importada, mas o arquivo não pôde ser renomeado para " +
                              QDir(folder).filePath("a.cok") + ": já existe um arquivo " +
                              QDir(folder).filePath("a.cok") + "; remova-o ou renomeie-o e tente de novo.\"."))
      << describe(o);
  EXPECT_TRUE(text.contains(workbook + ", com erro: \"Não foi possível criar o arquivo ")) << describe(o);
  EXPECT_TRUE(text.contains("já existe o arquivo " + theirs)) << describe(o);
  EXPECT_TRUE(text.endsWith(large +
                            ", com erro: \"O arquivo não foi enviado: passa do limite de 1024 bytes que o servidor "
                            "de aplicação aceita.\"."))
      << describe(o);
  EXPECT_FALSE(o.err.contains("information: A importação foi realizada com sucesso.")) << describe(o);
  // c.xls fails before sending, because its quotation file would overwrite the supplier's, and
  // d.cot is over the limit. Neither stops the files after it.
  EXPECT_EQ(server.requests(kImportar).size(), 2u) << "a.cot and e.cot";
  // a.cot is still here although the service has taken it, and the a.cok from before was not
  // replaced.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.cok", "a.cot", "c.Cot", "c.xls", "d.cot", "e.cok"}));
}

TEST_F(HeadlessImport, AWorkbookThatDoesNotConvertIsPrintedAndTheRunGoesOn) {
  // A workbook without the sheet "Sheet1": its error text is an error line, nothing is sent
  // for it, and the quotation file after it is imported.
  const QString workbook = QDir(folder).filePath("b.xls");
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/other-sheet.xls"), workbook));
  write("c.cot");
  const Outcome o = run({folder});
  EXPECT_EQ(o.exitCode, 1) << describe(o);
  ASSERT_FALSE(o.out.isEmpty()) << describe(o);
  EXPECT_TRUE(o.out[0].startsWith(workbook + ", com erro: ")) << describe(o);
  EXPECT_FALSE(o.err.contains("information: A importação foi realizada com sucesso.")) << describe(o);
  const auto requests = server.requests(kImportar);
  ASSERT_EQ(requests.size(), 1u);
  // The flag is S although the only workbook did not convert: its presence in the run is enough.
  EXPECT_EQ(requests[0].params, nlohmann::json::array({"0001", "LINHA\r\n", "S"}));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"b.xls", "c.cok"}));
}

TEST_F(HeadlessImport, AnErrorThatBreaksTheRunOffExitsTwoWithItsMessage) {
  write("a.cot");
  write("b.cot");
  // An error answer, unlike error rows, is not about one file. The run stops with 2 instead of 1,
  // and the single request below shows that b.cot was not sent.
  server.answerNext(kImportar, Reply::error(-32000, "Filial central 0001 não cadastrada."));
  const Outcome o = run({folder});
  EXPECT_EQ(o.exitCode, 2) << describe(o);
  EXPECT_EQ(o.err, QStringList{"error: Filial central 0001 não cadastrada."}) << describe(o);
  EXPECT_EQ(server.requests(kImportar).size(), 1u);
  EXPECT_TRUE(exists("a.cot"));
  EXPECT_TRUE(exists("b.cot"));
}

TEST_F(HeadlessImport, AServiceThatDoesNotAnswerEndsAfterTheTimeOfTheSettings) {
  write("a.cot");
  // The answer is held back for 8 seconds while SetUp has set a timeout of 1, so the run has to
  // give up long before it arrives.
  server.answerNext(kImportar, Reply::errorRows({}).after(std::chrono::milliseconds(8000)));
  const Outcome o = run({folder});
  EXPECT_EQ(o.exitCode, 2) << describe(o);
  ASSERT_EQ(o.err.size(), 1) << describe(o);
  EXPECT_TRUE(o.err[0].startsWith("error: ")) << describe(o);
  EXPECT_TRUE(exists("a.cot"));
}

TEST_F(HeadlessImport, RunsThatCannotStart) {
  write("a.cot");
  // Each case fails before any file is sent. The code is 2 when the folder or a name in it is at
  // fault and 64 when the command line itself is incomplete.
  const struct {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString message;  // the start of the one message printed
  } cases[] = {
      {"an empty folder", {work.filePath("vazia")}, 2, "error: Não há arquivo de importação informado."},
      {"no such folder", {work.filePath("nao-existe")}, 2, "error: "},
      {"a name not in the list", {folder, "a.cok"}, 2, "error: "},
      {"no folder at all", {}, 64, "usage"},
  };
  // Created only for the first case; nao-existe must stay missing, or the second case would test
  // an empty folder again.
  ASSERT_TRUE(QDir(work.path()).mkdir("vazia"));
  for (const auto& c : cases) {
    const Outcome o = run(c.arguments);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name << "\n" << describe(o);
    ASSERT_EQ(o.err.size(), 1) << c.name << "\n" << describe(o);
    EXPECT_TRUE(o.err[0].startsWith(c.message)) << c.name << "\n" << describe(o);
  }
  EXPECT_TRUE(server.requests(kImportar).empty());
  EXPECT_TRUE(exists("a.cot"));
}

TEST_F(HeadlessImport, ADeeplyNestedAnswerBreaksTheRunOffAndLeavesTheFiles) {
  // 100,000 arrays inside each other, far past the 32 levels allowed. The brackets are balanced,
  // so it is the depth and not broken JSON that has to be refused.
  const std::string deep = R"({"jsonrpc":"2.0","id":1,"result":{"value":)" + std::string(100'000, '[') +
                           std::string(100'000, ']') + R"(,"params":[]}})";
  write("a.cot");
  write("b.cot");
  // The deep answer is met at a different point each time: first at system.objects, then at the
  // import call itself. Both must end alike, with neither file renamed.
  for (const std::string& method : {std::string("system.objects"), kImportar}) {
    SCOPED_TRACE(method);
    sup::test::RpcServer hostile;
    hostile.answerAlways(method, Reply::http(200, deep));
    // Each round has its own server, so the settings have to be written again with that server's
    // port.
    writeSettings(1, QString(), QString(), hostile.port());
    const Outcome o = run({folder});
    EXPECT_EQ(o.exitCode, 2) << describe(o);
    ASSERT_EQ(o.err.size(), 1) << describe(o);
    EXPECT_TRUE(o.err[0].startsWith("error: ")) << describe(o);
    EXPECT_TRUE(o.err[0].endsWith(": a resposta está fora do protocolo: a resposta passa de 32 níveis de aninhamento."))
        << describe(o);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.cot", "b.cot"}));
  }
}

TEST_F(HeadlessImport, SpeaksHttpsAndRefusesACertificateItCannotVerify) {
  sup::test::TlsServer tls;
  ASSERT_TRUE(tls.started()) << tls.problem().toStdString();
  write("a.cot");

  // The right authority: the import service itself reads the file (and finds nothing to store).
  writeSettings(5, QString(), "tls=true\ncaFile=" + tls.caFile() + "\n", tls.port());
  // Exit code 1 with a line for a.cot proves that the encrypted connection worked: the service
  // received the file and refused its content. A failed connection would give 2, as in the second
  // half.
  Outcome o = run({folder});
  EXPECT_EQ(o.exitCode, 1) << describe(o);
  ASSERT_FALSE(o.out.isEmpty()) << describe(o);
  EXPECT_TRUE(o.out[0].startsWith(QDir(folder).filePath("a.cot") + ", com erro: ")) << describe(o);
  EXPECT_TRUE(o.err.isEmpty()) << describe(o);

  // Another authority: the connection error, and the file as it was.
  writeSettings(5, QString(), "tls=true\ncaFile=" + tls.otherCaFile() + "\n", tls.port());
  o = run({folder});
  EXPECT_EQ(o.exitCode, 2) << describe(o);
  EXPECT_EQ(o.err,
            QStringList{QStringLiteral("error: Não foi possível conectar ao servidor de aplicação 127.0.0.1:%1: o "
                                       "certificado do servidor não foi aceito: não foi emitido por uma "
                                       "autoridade confiável; confira o arquivo de autoridades ([server] caFile) "
                                       "das configurações.")
                            .arg(tls.port())})
      << describe(o);
  // The file keeps its name because the run ended at the connection, before anything could be
  // sent.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"a.cot"});
}

TEST_F(HeadlessImport, MistakesOfTheSettingsAreNamedAndNothingIsImported) {
  write("a.cot");
  const QString missingDatabase = work.filePath("compra.sqlite");  // one letter short
  const QString missingFolder = work.filePath("dados/compras.sqlite");
  const QString missingToken = work.filePath("token");
  // An empty database or serverLines leaves that part of the settings as it normally is, so each
  // case has exactly one mistake.
  const struct {
    const char* name;
    QString database;
    QString serverLines;
    QString message;
  } cases[] = {
      {"a mistyped database file", missingDatabase, {}, "error: O banco de dados " + missingDatabase + " não existe."},
      {"a missing database folder",
       missingFolder,
       {},
       "error: A pasta " + work.filePath("dados") + " do banco de dados não existe (banco de dados " + missingFolder +
           ")."},
      {"a missing token file",
       {},
       "tokenFile=" + missingToken + "\n",
       QStringLiteral("error: Não foi possível conectar ao servidor de aplicação 127.0.0.1:%1: o arquivo do token %2 "
                      "não existe.")
           .arg(server.port())
           .arg(missingToken)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(1, c.database, c.serverLines);
    const Outcome o = run({folder});
    EXPECT_EQ(o.exitCode, 2) << describe(o);
    EXPECT_EQ(o.err, QStringList{c.message}) << describe(o);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"a.cot"});
    // SQLite by default creates a missing file when it opens a database, so a mistyped path could
    // silently give an empty one. The list proves that no such file was made.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), (QStringList{"client.ini", "compras.sqlite"}))
        << "no database made";
    EXPECT_FALSE(QFileInfo::exists(work.filePath("dados")));
  }
  EXPECT_TRUE(server.requests(kImportar).empty());
}

TEST_F(HeadlessImport, TheReportHoldsEveryFileAndTheCountsEndStandardError) {
  write("a.cot");     // imported
  write("b.cot");     // refused by the service
  write("c.xlsbak");  // of neither kind: not sent
  write("d.cot");     // imported, its new name taken
  write("d.cok", "JA IMPORTADO\r\n");
  write("e.cot");  // the service fails: the run breaks off
  write("f.cot");  // never reached
  // The answers are used up in the order of the requests: a.cot, b.cot, d.cot, e.cot. c.xlsbak is
  // not sent and takes none, so an answer queued for it would shift all the later ones.
  server.answerNext(kImportar, Reply::errorRows({}));
  server.answerNext(kImportar, Reply::errorRows({{{"CDARVPROD", "7"}, {"DSERRO", "X1"}}}));
  server.answerNext(kImportar, Reply::errorRows({}));
  server.answerNext(kImportar, Reply::error(-32000, "Serviço de importação indisponível."));
  const QString reportPath = work.filePath("relatorio.json");
  const Outcome o = run({"--report", reportPath, folder});
  // The groups add up to the six files: a and d imported, b and c with errors, e and f not
  // processed. d is counted as imported and named again in the brackets. d.cok is not a file of
  // the run and is not counted.
  const QString counts = "6 arquivos: 2 importados (1 sem o novo nome), 2 com erro, 2 não processados";
  // Files with errors alone would give 1; the run that broke off at e.cot outweighs them and gives
  // 2.
  EXPECT_EQ(o.exitCode, 2) << describe(o);
  EXPECT_EQ(o.lastErr, counts) << describe(o);
  QFile file(reportPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_EQ(report["countsText"].toString(), counts);
  EXPECT_EQ(report["counts"].toObject()["imported"].toInt(), 2);
  EXPECT_EQ(report["counts"].toObject()["notProcessed"].toInt(), 2);
  EXPECT_TRUE(report["brokenOff"].toBool());
  // The report shows the branch of the settings, not the 0001 that is sent with the import.
  EXPECT_EQ(report["branch"].toString(), "0002");
  QStringList outcomes;
  for (const QJsonValue& f : report["files"].toArray())
    outcomes << f["file"].toString() + "=" + f["outcome"].toString();
  EXPECT_EQ(outcomes, (QStringList{"a.cot=imported", "b.cot=service-refused", "c.xlsbak=conversion-refused",
                                   "d.cot=imported-not-renamed", "e.cot=not-processed", "f.cot=not-processed"}));
  const QJsonArray files = report["files"].toArray();
  EXPECT_EQ(files[0].toObject()["newName"].toString(), "a.cok");
  EXPECT_EQ(files[1].toObject()["lines"].toArray().size(), 1);
  // Index 4 is e.cot, where the run broke off; the service's message is kept as its reason.
  EXPECT_EQ(files[4].toObject()["reason"].toString(), "Serviço de importação indisponível.");

  // The journal holds the same records.
  QFile journal(work.filePath("historico/importacoes.jsonl"));
  ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
  // One line for each file of the run, also for f.cot, which was never reached. The test does not
  // create the historico folder, so the run has to do that itself.
  EXPECT_EQ(journal.readAll().count('\n'), 6);
}

// A report that cannot be written is refused before the run: nothing is imported or renamed.
TEST_F(HeadlessImport, AReportThatCannotBeWrittenIsRefusedBeforeAnythingIsImported) {
  write("a.cot");
  // Two ways to fail: a path whose folders do not exist, and a path that is itself a folder.
  for (const QString& report : {work.filePath("nao/existe/relatorio.json"), work.path()}) {
    SCOPED_TRACE(report.toStdString());
    const Outcome o = run({"--report", report, folder});
    EXPECT_EQ(o.exitCode, 2) << describe(o);
    ASSERT_EQ(o.err.size(), 1) << describe(o);
    EXPECT_TRUE(o.err[0].startsWith("error: o relatório não pode ser gravado: ")) << describe(o);
    EXPECT_TRUE(o.err[0].endsWith("; nada foi importado.")) << describe(o);
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"a.cot"});
  EXPECT_TRUE(server.requests(kImportar).empty());

  // One that can be written is, in place of an older one.
  const QString report = work.filePath("relatorio.json");
  // The same object is used twice: to write the old content, then, after the run, to read whatever
  // stands at that path. It is closed in between so that the old bytes are on disk before the
  // program starts.
  QFile old(report);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("antigo");
  old.close();
  const Outcome o = run({"--report", report, folder});
  EXPECT_EQ(o.exitCode, 0) << describe(o);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // With a single file the counts use the singular, and groups with nothing in them are left out.
  EXPECT_TRUE(old.readAll().contains("\"countsText\": \"1 arquivo: 1 importado\""));

  // The option stands last and has no value, which is a wrong command line (64) and not a report
  // that cannot be written (2).
  const Outcome missing = run({folder, "--report"});
  EXPECT_EQ(missing.exitCode, 64) << describe(missing);
}

}  // namespace
