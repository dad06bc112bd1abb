// The whole way: suppliers' answers in a folder, the headless front end running the import
// screen on them against bin/sup-appserver on a SQLite database. The error lines it prints
// and the files it renames; and a server killed while the run goes on.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <fstream>
#include <thread>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"
#include "tests/support/workbook/XlsxFixture.h"

namespace appserver::test {
namespace {

namespace xlsx = sup::test::xlsx;

// Runs the real front end and server as separate processes and judges them by what they leave
// behind: output lines, exit code, file names and database rows. Each test starts a server, writes
// its port into client.ini, fills the answers folder and then starts the headless run, which reads
// both. An imported file gets a new extension and a refused one keeps its name, so a second run
// over the same folder takes up what is left.
struct HeadlessRun {
  int exitCode = -1;
  QStringList out;  // error lines, one per line
  QStringList err;  // the messages ("error: ...", "information: ...")
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A subfolder, so that client.ini, which lies one level up, is not among the files to import.
    answers_ = folder_.path() / "cotacoes";
    std::filesystem::create_directories(answers_);
  }

  // Needs the port of a running server, so it is called after each start and overwrites the
  // earlier file. The first seven characters of the location are cut off to leave the bare path.
  // The session's branch is 0002, unlike the 0001 that a run with a workbook stores.
  void writeSettings(uint16_t port) {
    std::ofstream ini(folder_.path() / "client.ini");
    ini << "[database]\ndriver=sqlite\npath=" << database_.location().substr(7) << "\n"
        << "[server]\nhost=127.0.0.1\nport=" << port << "\ntimeout=60\n"
        << "[session]\nbranch=0002\n"
        << "[host]\nmodules=" << SUP_BINARY_DIR << "/modules\n"
        << "[regional]\ndecimal=,\nthousands=.\ndateSeparator=/\ndateOrder=DMY\n";
  }

  void writeFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as given, with no change to line ends. The temporary stream
    // closes at the end of the statement, so the file is complete on return.
    std::ofstream(answers_ / name, std::ios::binary) << bytes;
  }

  // A workbook of the register's supplier with `items` product rows.
  void writeWorkbook(const std::string& name, const std::vector<std::string>& products, int day) {
    xlsx::Sheet sheet;
    sheet.rows.push_back({"REGIAO", "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN", "COMPRADOR", "NOME_COMPRADOR",
                          "FORNECEDOR", "PRODUTO", "NOME_PROD", "MARCA", "NOME_MARCA", "VRUN", "OBS_FORNECEDOR"});
    for (size_t i = 0; i < products.size(); ++i) {
      // The validity runs from the given day of April 2024 to the next, so each day makes a
      // quotation of its own. Prices rise by one per row, 10.5 then 11.5, and the first row alone
      // carries an observation.
      sheet.rows.push_back({"012", "GRANDE SAO PAULO", xlsx::Date{2024, 4, day}, xlsx::Date{2024, 4, day + 1},
                            "COMPRAS01", "MARIA SOUZA", "J12345678000199", "X" + products[i], "PRODUTO", "00012",
                            "FIXAFORTE", 10.5 + static_cast<double>(i), i == 0 ? "ENTREGA EM 5 DIAS" : ""});
    }
    xlsx::writeXlsx((answers_ / name).string(), {sheet});
  }

  HeadlessRun runHeadless() {
    QProcess process;
    process.setProgram(QStringLiteral(SUP_BINARY_DIR "/bin/sup-headless"));
    process.setArguments({"import", "--settings", QString::fromStdString((folder_.path() / "client.ini").string()),
                          QString::fromStdString(answers_.string())});
    process.start();
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_TRUE(process.waitForFinished(120000)) << "sup-headless did not end";
    HeadlessRun run;
    // A process that crashed has no meaningful exit code and is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      run.out << line;
    // Other diagnostics on standard error are dropped, so a test can count the messages. Standard
    // output is kept whole, and an unexpected line there fails the comparison.
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts))
      if (line.startsWith("error:") || line.startsWith("information:")) run.err << line;
    return run;
  }

  std::string path(const std::string& name) const { return (answers_ / name).string(); }
  bool exists(const std::string& name) const { return std::filesystem::exists(answers_ / name); }

  TempFolder folder_;
  std::filesystem::path answers_;
  TestDatabase database_{Engine::Sqlite, 1000};
};

std::string describe(const HeadlessRun& run) {
  return ("exit " + QString::number(run.exitCode) + "\n" + run.out.join('\n') + "\n" + run.err.join('\n'))
      .toStdString();
}

TEST_F(EndToEnd, ErrorLinesAndRenamedFilesOfAFolderOfAnswers) {
  ServerProcess server({"--database", database_.location()});
  writeSettings(server.port());

  writeFile("a-limpa.cot", TestQuotation{}.bytes());
  TestQuotation zeroPrice;
  // Day, month and year without separators: 30 March 2024.
  zeroPrice.validTo = "30032024";
  zeroPrice.items[1].price = "0,00000";
  writeFile("b-preco.cot", zeroPrice.bytes());
  TestQuotation region;
  region.region = "014";
  writeFile("c-regiao.cot", region.bytes());
  TestQuotation product;
  product.validTo = "29032024";
  product.items[1].product = "1001300";
  writeFile("d-produto.cot", product.bytes());
  TestQuotation brand;
  brand.validTo = "28032024";
  brand.items[0].brand = "00013";
  writeFile("e-marca.cot", brand.bytes());
  writeFile("f-texto.cot", "Segue nossa proposta.\r\n");
  writeWorkbook("g-planilha.xlsx", {"1001234", "1001250"}, 1);

  // Exit code 1 means that the run reached its end but some files were refused.
  const HeadlessRun run = runHeadless();
  EXPECT_EQ(run.exitCode, 1) << describe(run);
  const auto line = [&](const std::string& file, const std::string& message) {
    return QString::fromStdString(path(file) + ", com erro: \"" + message + "\".");
  };
  // One line per refused file, in the order of the names; the two files that went through,
  // a-limpa.cot and g-planilha.xlsx, print nothing.
  EXPECT_EQ(run.out, (QStringList{
                         line("b-preco.cot", "Produto 1001250 com preço unitário zerado."),
                         line("c-regiao.cot", "Fornecedor 12345678000199 não atende a região 014."),
                         line("d-produto.cot",
                              "Produto 1001300 não cadastrado e ou não qualificado para o fornecedor 12345678000199."),
                         line("e-marca.cot", "Produto 1001234 não cadastrado e ou não qualificado para a marca 00013."),
                         line("f-texto.cot", "Não foi possível gerar cotação para nenhum item."),
                     }))
      << describe(run);
  for (const char* kept : {"b-preco.cot", "c-regiao.cot", "d-produto.cot", "e-marca.cot", "f-texto.cot"})
    EXPECT_TRUE(exists(kept)) << kept;
  // A text file goes from .cot to .cok and a workbook from .xlsx to .txk. The .Cot made from the
  // workbook on the way must not remain.
  EXPECT_TRUE(exists("a-limpa.cok"));
  EXPECT_TRUE(exists("g-planilha.txk"));
  EXPECT_FALSE(exists("g-planilha.Cot"));
  // The clean text file and the workbook; the five refused files stored nothing.
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM COTACAOFORN"), 2);
  // The run held a workbook, so every file of it went with the flag S, for the central branch.
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM COTACAOFORN WHERE IDPLANILHA = 'S' AND CDFILIAL = '0001'"), 2);
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM OBSCOTACAO WHERE DSOBSCOT = 'ENTREGA EM 5 DIAS'"), 1);
}

TEST_F(EndToEnd, AFileOverTheServersLimitIsALineThatNamesTheLimit) {
  // The server takes less than the client's own limit: its 413 names its figure, the file
  // keeps its name and the run goes on with the next file.
  ServerProcess server({"--database", database_.location(), "--max-request-bytes", "2048"});
  writeSettings(server.port());
  // 4096 characters and the line end make 4098 bytes, over the limit of 2048 even before the
  // request is wrapped around them. The name sorts first, so b-limpa.cot shows that the run goes
  // on.
  writeFile("a-grande.cot", std::string(4096, 'x') + "\r\n");
  writeFile("b-limpa.cot", TestQuotation{}.bytes());

  const HeadlessRun run = runHeadless();
  EXPECT_EQ(run.exitCode, 1) << describe(run);
  EXPECT_EQ(run.out,
            QStringList{QString::fromStdString(path("a-grande.cot")) +
                        ", com erro: \"O servidor de aplicação recusou o arquivo: passa do limite de 2048 bytes "
                        "que o servidor de aplicação aceita.\"."})
      << describe(run);
  EXPECT_TRUE(exists("a-grande.cot"));
  EXPECT_TRUE(exists("b-limpa.cok"));
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM COTACAOFORN"), 1);
}

TEST_F(EndToEnd, ServerKilledDuringTheRunLeavesTheWorkbookItsNameAndNothingHalfStored) {
  auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--database", database_.location()});
  writeSettings(server->port());
  std::vector<std::string> products;
  for (int i = 1; i <= 1000; ++i) {
    char code[16];
    // Gives P0000001 to P0001000; eight characters and the closing zero fit well within the 16
    // bytes.
    std::snprintf(code, sizeof code, "P%07d", i);
    products.push_back(code);
  }
  constexpr int kBooks = 4;
  // Each book gets its own day, so the four are different quotations and can be counted one by
  // one.
  for (int b = 1; b <= kBooks; ++b) writeWorkbook("w" + std::to_string(b) + ".xlsx", products, b);

  // A thread of its own, because runHeadless blocks until the front end ends.
  std::thread killer([&] {
    // Once the first workbook is imported, the server goes in the middle of the run.
    while (!exists("w1.txk")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    server->signal(SIGKILL);
  });
  const HeadlessRun first = runHeadless();
  killer.join();
  // 128 plus the signal number, as a shell reports it: 137 for SIGKILL.
  EXPECT_EQ(server->wait(), 128 + SIGKILL);
  // Code 2 tells a run that was broken off from one that ended with refused files, which gives 1.
  EXPECT_EQ(first.exitCode, 2) << describe(first);
  ASSERT_EQ(first.err.size(), 1) << describe(first);
  EXPECT_TRUE(first.err[0].startsWith("error: ")) << describe(first);

  int renamed = 0;
  for (int b = 1; b <= kBooks; ++b) {
    const std::string stem = "w" + std::to_string(b);
    // Exactly one of the two names exists: the workbook is either untouched or renamed, not lost
    // or doubled.
    EXPECT_NE(exists(stem + ".xlsx"), exists(stem + ".txk")) << stem;
    EXPECT_FALSE(exists(stem + ".Cot")) << stem;
    renamed += exists(stem + ".txk");
  }
  EXPECT_GE(renamed, 1);
  // Fails if the kill came too late to interrupt anything, for then the test would prove nothing.
  EXPECT_LT(renamed, kBooks);
  const long stored = database_.number("SELECT COUNT(*) FROM COTACAOFORN");
  // The server may have committed a book whose answer did not reach the client, so that book is
  // stored but not renamed. With one file renamed, one or two quotations are right.
  EXPECT_GE(stored, renamed);
  EXPECT_LE(stored, renamed + 1);  // the one under way: whole or not at all
  // Whatever was stored has all its 1000 items, so no quotation was cut off half-way.
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), stored * 1000);

  // The server starts again on the same database; the same run imports the rest.
  server = std::make_unique<ServerProcess>(std::vector<std::string>{"--database", database_.location()});
  writeSettings(server->port());
  const HeadlessRun second = runHeadless();
  EXPECT_EQ(second.exitCode, 0) << describe(second);
  for (int b = 1; b <= kBooks; ++b) EXPECT_TRUE(exists("w" + std::to_string(b) + ".txk")) << b;
  // Still one quotation per book: if a book was stored before the kill but not renamed, sending it
  // again must not add a second one.
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM COTACAOFORN"), kBooks);
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM ITCOTACAOFORN"), kBooks * 1000);
}

}  // namespace
}  // namespace appserver::test
