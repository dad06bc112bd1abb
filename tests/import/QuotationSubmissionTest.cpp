// The submission of a quotation file: what is sent to the import service, the error lines of
// its rows, the new name of an imported file, and what a failure leaves behind.
#include "ImportScreen.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/net/NetConnection.h"

namespace importtest {
namespace {

using sup::test::ErrorRow;

// Feeds quotation files to the import screen and compares what the scripted service received with
// what is left on the screen and on disk. A test writes its files, queues replies with answerNext,
// then calls select() and press(). The replies must be queued before press(), which runs the whole
// import; they are used up one per call, and after that the default reply without rows from SetUp
// applies. Tests that loop over cases share one screen, so they clear the recorded messages or
// errors they count before each press.
class Submission : public ImportScreen {};

// The client works in branch 0002 (SetUp), yet the first argument must be the central branch,
// 0001. The text is decoded from Windows-1252: byte C3 becomes Ã, and 93 and 94 become curly
// quotes. CRLF, a lone LF and a lone CR each leave as CRLF, and DSE gains one as well.
TEST_F(Submission, TheFileIsSentWithTheCentralBranchAndTheFlag) {
  // Windows-1252 on disk, every kind of line ending, no ending after the last line.
  const QByteArray bytes =
      "001S\xC3O PAULO\r\n\x93"
      "cota\xE7\xE3o\x94\nCNF1\rDSE";
  const QString path = write("a.cot", bytes);
  select();
  press();
  const auto requests = server.requests(kImportar);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params,
            nlohmann::json::array({"0001", "001SÃO PAULO\r\n\u201Ccotação\u201D\r\nCNF1\r\nDSE\r\n", "N"}));
  // The collected lines hold the decoded text without endings; the ending added after DSE makes no
  // empty fifth line.
  EXPECT_EQ(module.stlColeta()->lines(), (QStringList{"001SÃO PAULO", "\u201Ccotação\u201D", "CNF1", "DSE"}));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(contents(pathOf("a.cok")), bytes) << "renamed, not rewritten";
  EXPECT_TRUE(errorLines().isEmpty());
}

// DSERRO is read by position: after the first character, a 1 in places one to four gives the
// price, region, supplier and brand lines, so X0100 gives the region line alone. A short value
// such as X1 has no marks in the places it lacks. E or e alone gives the general line, once per
// file and ahead of the marks of earlier rows, but " E" gives nothing.
TEST_F(Submission, TheErrorRowsBecomeLinesInTheirOrder) {
  const ErrorRow product{{"CDARVPROD", "1001234"}, {"NMPRODUTO", "PARAFUSO"},          {"CDMARCA", "00012"},
                         {"NMMARCA", "ACME"},      {"NRINSJURFORN", "12345678000190"}, {"NMFANTFORN", "FERRAGENS SUL"},
                         {"CDREGIAO", "012"}};
  const auto row = [&](const char* dserro) {
    ErrorRow r = product;
    r["DSERRO"] = dserro;
    return r;
  };
  const QString noItem = "Não foi possível gerar cotação para nenhum item.";
  const QString price = "Produto 1001234 com preço unitário zerado.";
  const QString region = "Fornecedor 12345678000190 não atende a região 012.";
  const QString supplier = "Produto 1001234 não cadastrado e ou não qualificado para o fornecedor 12345678000190.";
  const QString brand = "Produto 1001234 não cadastrado e ou não qualificado para a marca 00012.";
  ErrorRow noMarks = product;  // DSERRO null
  // Only the brand place is marked here, and the product and brand differ from the first row's, so
  // the expected line shows that each message takes its values from its own row.
  ErrorRow otherRow{
      {"CDARVPROD", "2002"}, {"NRINSJURFORN", "99"}, {"CDMARCA", "7"}, {"CDREGIAO", "041"}, {"DSERRO", "X0001"}};

  const struct {
    const char* name;
    std::vector<ErrorRow> rows;
    QStringList messages;
  } cases[] = {
      {"E", {row("E")}, {noItem}},
      {"e", {row("e")}, {noItem}},
      {"E1", {row("E1")}, {price}},
      {" E", {row(" E")}, {}},
      {"X1111", {row("X1111")}, {price, region, supplier, brand}},
      {"X0100", {row("X0100")}, {region}},
      {"X1", {row("X1")}, {price}},
      {"empty", {row("")}, {}},
      {"null", {noMarks}, {}},
      {"X0010 then E", {row("X0010"), row("E")}, {noItem, supplier}},
      {"E twice", {row("E"), row("e")}, {noItem}},
      {"all X0000", {row("X0000"), row("X0000")}, {}},
      {"two rows with marks",
       {row("X1000"), otherRow},
       {price, "Produto 2002 não cadastrado e ou não qualificado para a marca 7."}},
  };
  for (const auto& c : cases) {
    const QString path = write("a.cot");
    server.answerNext(kImportar, Reply::errorRows(c.rows));
    // The success message of a case without lines would otherwise still be recorded when the next
    // case is checked.
    sup::messageSink().clearShown();
    select();
    press();
    QStringList expected;
    for (const QString& message : c.messages) expected << line(path, message);
    EXPECT_EQ(errorLines(), expected) << c.name;
    // Any returned row keeps the file from being renamed, even one that gives no line: two X0000
    // rows list nothing, yet a.cot stays.
    EXPECT_TRUE(QFile::exists(path)) << c.name << ": the file keeps its name";
    EXPECT_FALSE(exists("a.cok")) << c.name;
    // Rows without a line leave the run without lines: it then counts as a success.
    EXPECT_EQ(shownTexts(), expected.isEmpty() ? QStringList{kSuccess} : QStringList{}) << c.name;
    EXPECT_EQ(entries(), QStringList{"a.cot"}) << c.name;
  }
}

// The third argument travels both ways. a.cot sends N and gets S back; b.cot sends S and its reply
// changes nothing; c.cot sends S and gets N back along with an error row; d.cot sends N.
TEST_F(Submission, AChangedFlagIsWhatTheNextFileSends) {
  for (const char* name : {"a.cot", "b.cot", "c.cot", "d.cot"}) write(name);
  server.answerNext(kImportar, Reply::errorRows({}).param(2, "S"));
  server.answerNext(kImportar, Reply::errorRows({}));  // leaves it (null)
  server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "X1"}}}).param(2, "N"));
  select();
  press();
  EXPECT_EQ(sent(2), (std::vector<std::string>{"N", "S", "S", "N"}));
  // A fresh run starts from its own selection again.
  select({"c.cot"});
  // c.cot can be selected again because its X1 row kept it from being renamed in the first run.
  server.answerNext(kImportar, Reply::errorRows({}).param(2, "S"));
  press();
  EXPECT_EQ(sent(2).back(), "N");
}

TEST_F(Submission, ANameTakenAlreadyKeepsBothFiles) {
  write("a.cot", "NOVA\r\n");
  write("a.cok", "IMPORTADA ANTES\r\n");
  write("B.COT", "NOVA\r\n");
  select({"a.cot", "B.COT"});
  press();
  EXPECT_EQ(contents(pathOf("a.cot")), "NOVA\r\n");
  EXPECT_EQ(contents(pathOf("a.cok")), "IMPORTADA ANTES\r\n");
  // Only the last letter of the name changes, to a small k, so B.COT becomes B.COk.
  EXPECT_EQ(contents(pathOf("B.COk")), "NOVA\r\n");
  EXPECT_FALSE(exists("B.COT"));
  // The service accepted a.cot, so this line reports the rename alone. Being a line, it also holds
  // back the success message.
  EXPECT_EQ(errorLines(),
            QStringList{line(pathOf("a.cot"), "A cotação foi importada, mas o arquivo não pôde ser renomeado para " +
                                                  pathOf("a.cok") + ": já existe um arquivo " + pathOf("a.cok") +
                                                  "; remova-o ou renomeie-o e tente de novo.")});
  EXPECT_TRUE(shownTexts().isEmpty()) << "no success message";
  EXPECT_EQ(entries(), QStringList{"a.cot"}) << "a.cot shows again, to be imported once more";
}

// The first file succeeds and the second meets the failure, so each case also shows what an
// earlier reply leaves behind.
TEST_F(Submission, FailuresLeaveTheFileAndTheBusyIndicatorClosed) {
  // The reply built from these fields has no rows at all; the absent field is enough to make it
  // fail.
  const std::vector<sup::test::Field> lacking = sup::test::errorRowFieldsWithout("CDREGIAO");
  const struct {
    const char* name;
    Reply reply;
    QString message;  // empty: any
  } cases[] = {
      {"service failure", Reply::error(-32000, "Filial não cadastrada."), "Filial não cadastrada."},
      {"a field missing", Reply::dataset(lacking, {}), ""},
      {"a text instead of rows", Reply::value("Erro ao gravar a cotação."), "Erro ao gravar a cotação."},
      {"unknown method", Reply::error(-32601, "Unknown method"), ""},
      {"dropped connection", Reply::drop(), ""},
      {"not the protocol", Reply::http(200, "<html>"), ""},
  };
  for (const auto& c : cases) {
    // The previous file's rows stay in the dataset when a reply fails.
    write("first.cot");
    write("second.cot");
    // X0000 is chosen because it puts one record in the dataset without adding an error line,
    // which the checks on both below rely on.
    server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "X0000"}}}));
    server.answerNext(kImportar, c.reply);
    handled.clear();
    sup::messageSink().clearShown();
    select({"first.cot", "second.cot"});
    press();
    EXPECT_TRUE(exists("second.cot")) << c.name;
    EXPECT_FALSE(exists("second.cok")) << c.name;
    EXPECT_TRUE(errorLines().isEmpty()) << c.name;
    ASSERT_EQ(handled.size(), 1u) << c.name;
    EXPECT_FALSE(handled[0].silent) << c.name;
    if (!c.message.isEmpty()) {
      EXPECT_EQ(handled[0].message, c.message) << c.name;
    }
    EXPECT_EQ(shownKinds(), std::vector{sup::TMsgDlgType::mtError}) << c.name;
    auto* rows = module.screen()->cdsErro;
    // The one record is first.cot's X0000 row; a failed reply must neither empty the dataset nor
    // add to it.
    EXPECT_EQ(rows->RecordCount(), 1) << c.name;
    expectIdle(c.name);
    QFile::remove(pathOf("first.cot"));
    QFile::remove(pathOf("second.cot"));
  }
}

TEST_F(Submission, AFileThatCannotBeReadIsNotSent) {
  // Listed and selected, then gone before the press (a folder in its place is that file's
  // error line: FileSafetyTest).
  const struct {
    const char* name;
    std::function<void(const QString&)> change;
  } cases[] = {
      {"removed", [](const QString& path) { QFile::remove(path); }},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    showFolder(dir.path());
    const QString path = dir.filePath("a.cot");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The selection has to come before the change: select() reads the folder again, so a file
    // removed earlier would not be listed and could not be selected.
    select();
    c.change(path);
    handled.clear();
    press();
    EXPECT_TRUE(server.requests(kImportar).empty()) << c.name;
    ASSERT_EQ(handled.size(), 1u) << c.name;
    EXPECT_TRUE(handled[0].message.contains(path)) << c.name << ": " << str(handled[0].message);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.cok"))) << c.name;
    expectIdle(c.name);
  }
}

TEST_F(Submission, ADatabaseFailureEndsTheRunBeforeAnythingIsSent) {
  write("a.cot");
  write("b.cot");
  // Each case breaks the database in its own way and then puts it back. The closed connection puts
  // nothing back, and no case follows it.
  const struct {
    const char* name;
    std::function<void(sup::test::TestDatabase&)> fail;
    std::function<void(sup::test::TestDatabase&)> restore;
  } cases[] = {
      {"the branch table missing",
       [](sup::test::TestDatabase& d) { d.exec("ALTER TABLE FILIAL RENAME TO FILIAL_ANTIGA"); },
       [](sup::test::TestDatabase& d) { d.exec("ALTER TABLE FILIAL_ANTIGA RENAME TO FILIAL"); }},
      {"the connection closed", [](sup::test::TestDatabase& d) { d.module().close(); },
       [](sup::test::TestDatabase&) {}},
  };
  for (const auto& c : cases) {
    handled.clear();
    sup::messageSink().clearShown();
    c.fail(db());
    select();
    press();
    c.restore(db());
    EXPECT_TRUE(server.requests(kImportar).empty()) << c.name;
    ASSERT_EQ(handled.size(), 1u) << c.name;
    // The error names the query for the central branch, which runs before the first call to the
    // service; that is why no request was recorded.
    EXPECT_TRUE(handled[0].message.contains("qryCentralCmp")) << c.name << ": " << str(handled[0].message);
    EXPECT_EQ(shownTexts(), QStringList{handled[0].message}) << c.name;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.cot", "b.cot"})) << c.name;
    expectIdle(c.name);
  }
}

TEST_F(Submission, AServiceThatDoesNotAnswerEndsInAnErrorAfterTheTimeAllowed) {
  // The limit of 500 ms must be set before the press and stay well below the 3000 ms delay of the
  // reply, or the answer would arrive in time and the file would be imported.
  module.screen()->netImportPedCol->SetTimeout(std::chrono::milliseconds(500));
  write("a.cot");
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(50);
  server.answerNext(kImportar, Reply::errorRows({}).after(std::chrono::milliseconds(3000)));
  select();
  press();
  ticker.stop();
  // A 50 ms timer could fire about ten times within the 500 ms wait; asking for more than three
  // leaves room for a slow machine.
  EXPECT_GT(ticks, 3) << "the screen kept running its events while it waited";
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_FALSE(handled[0].silent);
  EXPECT_TRUE(exists("a.cot"));
  EXPECT_FALSE(exists("a.cok"));
  expectIdle("after the timeout");
}

}  // namespace
}  // namespace importtest
