// The submission of a quotation file: what is sent to the import service, the error lines of
// its rows, the new name of an imported file, and what a failure leaves behind.
#include <QCryptographicHash>

#include "ImportScreen.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/net/NetConnection.h"
#include "platform/text/TextCodec.h"

namespace importtest {
namespace {

using sup::test::ErrorRow;

// The tests share one path through the screen: files go into the folder, replies are queued with
// answerNext, entries are selected and Import is pressed; then the recorded requests, the error
// lines, the report and the folder are compared. A queued reply serves one call. A call with none
// queued gets the reply without rows that SetUp sets with answerAlways, which counts as an import,
// so a test that queues nothing sees its files renamed.
class Submission : public ImportScreen {};

// The first literal stops after \x93 because the c of "cota" is itself a hex digit and would be
// read as part of the escape.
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
  // The first argument is 0001 although SetUp works in branch 0002. The text arrives decoded from
  // Windows-1252, with the lone LF and the lone CR turned into CR LF and one more CR LF added
  // after DSE.
  EXPECT_EQ(requests[0].params,
            nlohmann::json::array({"0001", "001SÃO PAULO\r\n\u201Ccotação\u201D\r\nCNF1\r\nDSE\r\n", "N"}));
  // The screen's own list holds the same four lines without their endings.
  EXPECT_EQ(module.stlColeta()->lines(), (QStringList{"001SÃO PAULO", "\u201Ccotação\u201D", "CNF1", "DSE"}));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(contents(pathOf("a.cok")), bytes) << "renamed, not rewritten";
  EXPECT_TRUE(errorLines().isEmpty());
}

// DSERRO is read by position: after the X, the marks 1 to 4 stand for price, region, supplier and
// brand, so X0100 gives the region line and X1 the price line alone. E or e by itself means that
// no item could be quoted. A row that yields none of these still refuses the file, with the "sem
// dizer o problema" line.
TEST_F(Submission, TheErrorRowsBecomeLinesInTheirOrder) {
  const ErrorRow product{{"CDARVPROD", "1001234"}, {"NMPRODUTO", "PARAFUSO"},          {"CDMARCA", "00012"},
                         {"NMMARCA", "ACME"},      {"NRINSJURFORN", "12345678000190"}, {"NMFANTFORN", "FERRAGENS SUL"},
                         {"CDREGIAO", "012"}};
  // Works on a copy, so product keeps no DSERRO and can serve as the null case below.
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
  // Other codes than product's, so that a line built from the wrong row would show. Its single
  // mark is the fourth, hence the brand line with 2002 and 7.
  ErrorRow otherRow{
      {"CDARVPROD", "2002"}, {"NRINSJURFORN", "99"}, {"CDMARCA", "7"}, {"CDREGIAO", "041"}, {"DSERRO", "X0001"}};

  const QString untold = "o serviço respondeu sem dizer o problema";

  // One answer, one outcome: the lines, the success message, the file's name, its outcome and
  // the counts always agree. A reply with rows is never a success, whatever its rows say.
  const struct {
    const char* name;
    std::vector<ErrorRow> rows;
    // Also the expected order, which is not always that of the rows: the E line comes first even
    // when its row is second, and it appears once for two such rows. Two rows of X0000 give one
    // line too, while an X0000 between marked rows keeps its place.
    QStringList messages;  // empty: imported
  } cases[] = {
      {"no row", {}, {}},
      {"E", {row("E")}, {noItem}},
      {"e", {row("e")}, {noItem}},
      {"E1", {row("E1")}, {price}},
      {" E", {row(" E")}, {untold}},
      {"X1111", {row("X1111")}, {price, region, supplier, brand}},
      {"X0100", {row("X0100")}, {region}},
      {"X1", {row("X1")}, {price}},
      {"empty", {row("")}, {untold}},
      {"null", {noMarks}, {untold}},
      {"X0010 then E", {row("X0010"), row("E")}, {noItem, supplier}},
      {"E twice", {row("E"), row("e")}, {noItem}},
      {"all X0000", {row("X0000"), row("X0000")}, {untold}},
      {"X0000 between marks",
       {row("X1000"), row("X0000"), otherRow},
       {price, untold, "Produto 2002 não cadastrado e ou não qualificado para a marca 7."}},
      {"two rows with marks",
       {row("X1000"), otherRow},
       {price, "Produto 2002 não cadastrado e ou não qualificado para a marca 7."}},
  };
  for (const auto& c : cases) {
    // Written anew in each pass, because an imported a.cot has become a.cok.
    const QString path = write("a.cot");
    server.answerNext(kImportar, Reply::errorRows(c.rows));
    // Shown messages pile up across runs; without this, a refused case would still see the success
    // message of an earlier one.
    sup::messageSink().clearShown();
    select();
    press();
    QStringList expected;
    for (const QString& message : c.messages) expected << line(path, message);
    const bool imported = c.messages.isEmpty();
    EXPECT_EQ(errorLines(), expected) << c.name;
    EXPECT_EQ(shownTexts(), imported ? QStringList{kSuccess} : QStringList{}) << c.name;
    const QJsonObject r = report();
    EXPECT_EQ(outcomes(r), QStringList{imported ? "a.cot=imported" : "a.cot=service-refused"}) << c.name;
    EXPECT_EQ(r["countsText"].toString(), imported ? "1 arquivo: 1 importado" : "1 arquivo: 1 com erro") << c.name;
    EXPECT_EQ(r["files"].toArray().first()["lines"].toArray().size(), expected.size()) << c.name;
    EXPECT_EQ(QFile::exists(path), !imported) << c.name << ": the file keeps its name unless imported";
    EXPECT_EQ(exists("a.cok"), imported) << c.name;
    // entries() does not read the folder again, so this also checks that the run itself refreshed
    // the file list.
    EXPECT_EQ(entries(), imported ? QStringList{} : QStringList{"a.cot"}) << c.name;
    // A leftover a.cok would block the rename in the next imported case and add an error line
    // there.
    QFile::remove(pathOf("a.cok"));
  }
}

// Argument 2 travels both ways: the value a reply returns in it is the one sent with the following
// file of the same run.
TEST_F(Submission, AChangedFlagIsWhatTheNextFileSends) {
  for (const char* name : {"a.cot", "b.cot", "c.cot", "d.cot"}) write(name);
  server.answerNext(kImportar, Reply::errorRows({}).param(2, "S"));
  server.answerNext(kImportar, Reply::errorRows({}));  // leaves it (null)
  // The row refuses c.cot, which therefore keeps its name and can be selected again for the second
  // run.
  server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "X1"}}}).param(2, "N"));
  select();
  press();
  // a.cot goes with the initial N and its reply returns S; b.cot sends S and its reply leaves the
  // flag alone; c.cot sends S and gets N back; d.cot sends that N.
  EXPECT_EQ(sent(2), (std::vector<std::string>{"N", "S", "S", "N"}));
  // A fresh run starts from its own selection again.
  select({"c.cot"});
  // This S arrives after c.cot was sent, so it is still the last value returned when the loop
  // below starts. The first N expected there shows that it does not carry over into a new run.
  server.answerNext(kImportar, Reply::errorRows({}).param(2, "S"));
  press();
  EXPECT_EQ(sent(2).back(), "N");

  // A flag the run does not know is not taken: the next file goes with the run's own.
  for (const char* returned : {"s", "", "SN", "X"}) {
    write("x.cot");
    write("y.cot");
    select({"x.cot", "y.cot"});
    // The rows refuse both files, so no .cok is left to get in the way of the next pass.
    server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "X1"}}}).param(2, returned));
    server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "X1"}}}));
    press();
    const std::vector<std::string> flags = sent(2);
    // The server keeps the requests of all the runs so far; the last two belong to this pass.
    EXPECT_EQ(std::vector<std::string>(flags.end() - 2, flags.end()), (std::vector<std::string>{"N", "N"}))
        << "returned \"" << returned << "\"";
  }
}

TEST_F(Submission, TheDigestIsOfTheTextTheServiceReceives) {
  // The service hashes the text as it arrives (lines ended by CR LF) in Windows-1252: the
  // journal's digest is that one, whatever the file's own line ends.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"CR LF", "PR1\r\nPR2\r\n"},
      {"LF only", "PR1\nPR2\n"},
      {"no final line end", "PR1\r\nPR2"},
      {"CR only and a Windows-1252 letter", "PR1\rS\xC3O\r"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    write("a.cot", c.bytes);
    // A refusal keeps the name a.cot, and the digest is reported for a refused file as well.
    server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "X1"}}}));
    select({"a.cot"});
    press();
    const auto request = server.requests(kImportar).back();
    // The recorded argument is Unicode text, so it is encoded back to Windows-1252 before hashing.
    // The first two cases must give the same digest, since PR1 LF PR2 LF is sent as PR1 CR LF PR2
    // CR LF.
    const QByteArray received = sup::toCp1252(QString::fromStdString(request.params.at(1).get<std::string>()));
    const QString expected = QCryptographicHash::hash(received, QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(report()["files"].toArray().first()["quotationSha256"].toString(), expected) << c.name;
    QFile::remove(pathOf("a.cot"));
  }
}

TEST_F(Submission, AHostileAnswerStaysWithinTheBoundsOfAFile) {
  // 1000 rows of four marks each, one of them with a product code of a million characters.
  std::vector<ErrorRow> rows(1000, ErrorRow{{"CDARVPROD", "1001234"}, {"DSERRO", "X1111"}});
  rows[0]["CDARVPROD"] = std::string(1'000'000, '7');
  write("a.cot");
  server.answerNext(kImportar, Reply::errorRows(rows));
  select();
  press();
  const QStringList lines = errorLines();
  // 1000 rows of four marks make 4000 lines. The first 100 are kept and one closing line counts
  // the others: 4000 - 100 = 3900.
  ASSERT_EQ(lines.size(), 101);
  EXPECT_EQ(lines.last(), "… e mais 3900 linhas");
  EXPECT_EQ(lines.first().size(), 10155);
  // An uncut line ends in a quote and a full stop, as line() builds it; ending in the ellipsis
  // shows that the cut falls on the finished line, not on the code inside it.
  EXPECT_TRUE(lines.first().endsWith("…"));
  EXPECT_EQ(lines[4], line(pathOf("a.cot"), "Produto 1001234 com preço unitário zerado."));
  const QJsonArray recorded = report()["files"].toArray().first()["lines"].toArray();
  ASSERT_EQ(recorded.size(), 101);
  EXPECT_EQ(recorded.last().toString(), "… e mais 3900 linhas");
  EXPECT_EQ(recorded.first().toString(), lines.first());

  // A service's message of 20 MB: its beginning reaches the buyer.
  write("b.cot");
  handled.clear();
  server.answerNext(kImportar, Reply::error(-32000, std::string(20'000'000, 'x')));
  select({"b.cot"});
  press();
  ASSERT_EQ(handled.size(), 1u);
  // 3999 characters and the ellipsis make 4000.
  EXPECT_EQ(handled[0].message, QString(3999, u'x') + "…");
  EXPECT_EQ(report()["breakMessage"].toString(), handled[0].message);
  EXPECT_TRUE(exists("b.cot"));
}

// The service accepts both files here; the clash is met afterwards, at the rename, so a.cot counts
// as imported and still gets an error line.
TEST_F(Submission, ANameTakenAlreadyKeepsBothFiles) {
  write("a.cot", "NOVA\r\n");
  write("a.cok", "IMPORTADA ANTES\r\n");
  write("B.COT", "NOVA\r\n");
  select({"a.cot", "B.COT"});
  press();
  EXPECT_EQ(contents(pathOf("a.cot")), "NOVA\r\n");
  EXPECT_EQ(contents(pathOf("a.cok")), "IMPORTADA ANTES\r\n");
  // The new name changes the last letter alone and leaves the case of the others, so B.COT becomes
  // B.COk.
  EXPECT_EQ(contents(pathOf("B.COk")), "NOVA\r\n");
  EXPECT_FALSE(exists("B.COT"));
  EXPECT_EQ(errorLines(),
            QStringList{line(pathOf("a.cot"), "A cotação foi importada, mas o arquivo não pôde ser renomeado para " +
                                                  pathOf("a.cok") + ": já existe um arquivo " + pathOf("a.cok") +
                                                  "; remova-o ou renomeie-o e tente de novo.")});
  EXPECT_TRUE(shownTexts().isEmpty()) << "no success message";
  EXPECT_EQ(entries(), QStringList{"a.cot"}) << "a.cot shows again, to be imported once more";
}

TEST_F(Submission, FailuresLeaveTheFileAndTheBusyIndicatorClosed) {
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
    // The first file leaves one row in the dataset and one error line, so the checks below can
    // tell what was there before the failure from what the failure might add.
    server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "X0000"}}}));
    server.answerNext(kImportar, c.reply);
    handled.clear();
    sup::messageSink().clearShown();
    select({"first.cot", "second.cot"});
    press();
    EXPECT_TRUE(exists("second.cot")) << c.name;
    EXPECT_FALSE(exists("second.cok")) << c.name;
    EXPECT_EQ(errorLines(), QStringList{line(pathOf("first.cot"), "o serviço respondeu sem dizer o problema")})
        << c.name << ": only the first file's line";
    ASSERT_EQ(handled.size(), 1u) << c.name;
    // A failure that is not silent is also put before the user, which is the single mtError
    // message expected below.
    EXPECT_FALSE(handled[0].silent) << c.name;
    if (!c.message.isEmpty()) {
      EXPECT_EQ(handled[0].message, c.message) << c.name;
    }
    EXPECT_EQ(shownKinds(), std::vector{sup::TMsgDlgType::mtError}) << c.name;
    auto* rows = module.screen()->cdsErro;
    // Still the row of first.cot: the failed reply neither emptied the dataset nor added to it.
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
    // Applied between select() and press(), because select() reads the folder again and would no
    // longer list a file that had already gone.
    std::function<void(const QString&)> change;
  } cases[] = {
      {"removed", [](const QString& path) { QFile::remove(path); }},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    showFolder(dir.path());
    const QString path = dir.filePath("a.cot");
    // Created by hand, since write() puts its files into the fixture's folder and not into dir.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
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
  const struct {
    const char* name;
    std::function<void(sup::test::TestDatabase&)> fail;
    // Nothing reopens the closed connection, so that case has to stay last in the table.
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
    // select() and the file list work from the folder, so the database is first missed when the
    // run starts.
    c.fail(db());
    select();
    press();
    c.restore(db());
    EXPECT_TRUE(server.requests(kImportar).empty()) << c.name;
    ASSERT_EQ(handled.size(), 1u) << c.name;
    // The message names the query that failed, the one whose failure stops the run before the
    // first file.
    EXPECT_TRUE(handled[0].message.contains("qryCentralCmp")) << c.name << ": " << str(handled[0].message);
    EXPECT_EQ(shownTexts(), QStringList{handled[0].message}) << c.name;
    // Both files are still there under their own names, with no .cok beside them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.cot", "b.cot"})) << c.name;
    expectIdle(c.name);
  }
}

TEST_F(Submission, AServiceThatDoesNotAnswerEndsInAnErrorAfterTheTimeAllowed) {
  // The reply below is held back for 3000 ms, six times this limit. It has no rows and would count
  // as an import if it were waited for.
  module.screen()->netImportPedCol->SetTimeout(std::chrono::milliseconds(500));
  write("a.cot");
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  // At 50 ms a tick, a wait of 500 ms has room for about ten; more than three leaves slack for a
  // slow machine.
  ticker.start(50);
  server.answerNext(kImportar, Reply::errorRows({}).after(std::chrono::milliseconds(3000)));
  select();
  press();
  ticker.stop();
  EXPECT_GT(ticks, 3) << "the screen kept running its events while it waited";
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_FALSE(handled[0].silent);
  EXPECT_TRUE(exists("a.cot"));
  EXPECT_FALSE(exists("a.cok"));
  expectIdle("after the timeout");
}

}  // namespace
}  // namespace importtest
