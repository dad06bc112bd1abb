// sup-headless award and orders, run as programs against the real server and a SQLite
// database with the three quotations of region 012: the proposal and its totals, a buyer's
// own choices, the approval that makes the orders, its retry, and the orders' papers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/server/support/ClientDatabaseSettings.h"
#include "tests/server/support/MapQuotations.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/headless/HeadlessRun.h"
#include "tests/support/smtp/SmtpTestServer.h"

namespace {

using namespace appserver::test;

// Runs the command-line client against an in-process server and checks its printed lines, exit
// codes, the rows in the database and the papers it writes. SetUp builds the database, the server
// and a client.ini that joins them, and run() passes that file to each command. The commands of
// one test share the database, so their order matters: an approval makes orders 1 and 2, which
// later steps list, cancel or send. Each test runs once per database engine.
struct Outcome {
  int exitCode = -1;
  QStringList out;
  QStringList err;  // the front end's own lines (error:, information:, usage)
};

// The text of a PDF as poppler reads it.
QString pdfText(const QString& path) {
  QProcess process;
  // -raw keeps the text in the order of the PDF's content, and the final "-" sends it to standard
  // output instead of a file.
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
  EXPECT_TRUE(process.waitForFinished(30000));
  // Line breaks and runs of spaces become single spaces, so a phrase is found even where the page
  // layout breaks it.
  return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Every test gets its own database and server, which is why order numbers can be expected to start
// at 1.
class HeadlessAward : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(GetParam());
    addMapRegister(*database_);
    // The order of these steps is fixed: the server needs the database's location, the import
    // needs the server's url, and client.ini needs its port.
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location()));
    importMapQuotations(server_->url());
    QFile ini(work_.filePath("client.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text put in for %1 has to end with a line break, or [server] would not start a line of
    // its own. Branch 0002 is the one the orders are later counted under, and the regional section
    // has the decimal comma and day-first dates seen in the expected lines.
    ini.write(QStringLiteral("[database]\n%1[server]\nhost=127.0.0.1\nport=%2\n[regional]\n"
                             "decimal=,\nthousands=.\ndateSeparator=/\ndateOrder=DMY\nshortDateFormat=dd/mm/yyyy\n"
                             "[host]\nmodules=%3\n[session]\nbranch=0002\n")
                  .arg(clientDatabaseSettings(*database_))
                  .arg(server_->port())
                  .arg(QStringLiteral(SUP_BINARY_DIR "/modules"))
                  .toUtf8());
  }

  // The command comes first, then the settings file, then the test's arguments. The mail password
  // travels in the environment, never in the arguments, and is set only when one is given.
  Outcome run(const QString& command, const QStringList& arguments, const QString& mailPassword = {}) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!mailPassword.isEmpty()) environment.insert(QStringLiteral("SUP_MAIL_PASSWORD"), mailPassword);
    const sup::test::HeadlessOutcome ran = sup::test::runHeadless(
        QStringList{command, "--settings", work_.filePath("client.ini")} + arguments, {}, environment);
    return {ran.exitCode, ran.outLines(), ran.messages()};
  }

  std::unique_ptr<TestDatabase> database_;
  // Declared after database_, so it is destroyed first and the server is gone before its database.
  std::unique_ptr<InProcessServer> server_;
  QTemporaryDir work_;
};

TEST_P(HeadlessAward, TheBestProposalLeavesTheTieOpenAndApprovesIntoOrders) {
  const QString pdf = work_.filePath("aprovacao.pdf");
  const Outcome proposal = run("award", {"--region", "012", "--date", "2024-03-15", "--best", "--pdf", pdf});
  ASSERT_EQ(proposal.exitCode, 0) << proposal.err.join('\n').toStdString();
  // Fatal, because the lines below are read by index.
  ASSERT_GE(proposal.out.size(), 4) << proposal.out.join('\n').toStdString();
  // simplified() drops the padding between columns, so the checks do not depend on column widths.
  EXPECT_EQ(proposal.out[0].simplified(),
            "1001234 PARAFUSO SEXTAVADO 1/4 OUTRA 1,000 x 12,20 = R$ 12,20 (à vista R$ 12,20) melhor preço");
  // Equal best prices are not settled by the program: the product stays open, counts as "1 em
  // aberto" in the totals and gets no order at the approval below.
  EXPECT_EQ(proposal.out[1].simplified(), "1001250 ARRUELA LISA 1/4 em aberto: empate, escolha o fornecedor");
  EXPECT_EQ(proposal.out[2].simplified(),
            "1001300 PORCA 1/4 TERCEIRA 1,000 x 0,80 = R$ 0,80 (à vista R$ 0,79) melhor preço");
  // The sums of the two awarded lines: 12,20 + 0,80 = 13,00 quoted and 12,20 + 0,79 = 12,99 in
  // cash.
  EXPECT_TRUE(proposal.out.contains("Total adjudicado: 2 item(ns), R$ 13,00 cotado, R$ 12,99 à vista; 1 em aberto"))
      << proposal.out.join('\n').toStdString();
  // TERCEIRA quotes every awarded product: 12,2772 + 0,7921 gives R$ 13,07 against R$ 12,99.
  EXPECT_TRUE(proposal.out.contains(
      "Tudo de um só fornecedor, o mais barato (TERCEIRA): R$ 13,07; a divisão economiza R$ 0,08"));
  // Only OUTRA's line of R$ 12,20 carries buyer-paid freight; the R$ 0,80 of TERCEIRA is not in
  // this base.
  EXPECT_TRUE(proposal.out.contains(
      "Frete por conta do comprador (F) a somar, fora de todos os valores acima, sobre R$ 12,20 cotados"));
  const QString paper = pdfText(pdf);
  EXPECT_TRUE(paper.contains("adjudicação para aprovação")) << paper.toStdString();
  EXPECT_TRUE(paper.contains("Comprador") && paper.contains("Aprovação"));

  const Outcome approved = run("award", {"--region", "012", "--date", "2024-03-15", "--best", "--approve"});
  ASSERT_EQ(approved.exitCode, 0) << approved.err.join('\n').toStdString();
  EXPECT_TRUE(approved.out.contains("Pedido nº 1: OUTRA, 1 item(ns), total R$ 12,20"))
      << approved.out.join('\n').toStdString();
  EXPECT_TRUE(approved.out.contains("Pedido nº 2: TERCEIRA, 1 item(ns), total R$ 0,80"));
  // Exactly two, one per supplier: the proposal run before the approval stored no order.
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PEDIDOCOMPRA WHERE CDFILIAL = '0002'"), 2);
  // Of the totals 12.20 and 0.80 only the first is above 1.
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITPEDIDOCOMPRA WHERE VRTOTAL > 1"), 1)
      << "numbers compare as numbers";

  // The same approval's key again: the same orders, nothing made anew. Another approval of the
  // same lines is refused.
  QString key;
  // The key is printed among the messages, not in the output. Split at ": ", the line has
  // "information" as field 0 and "Chave da aprovação" as field 1; section() from field 2 on
  // returns the rest, which is the key.
  for (const QString& line : approved.err)
    if (line.startsWith("information: Chave da aprovação: ")) key = line.section(": ", 2);
  ASSERT_FALSE(key.isEmpty());
  const Outcome retried =
      run("award", {"--region", "012", "--date", "2024-03-15", "--best", "--approve", "--key", key});
  EXPECT_EQ(retried.exitCode, 0);
  EXPECT_TRUE(retried.out.contains("Pedido nº 1: OUTRA, 1 item(ns), total R$ 12,20"));
  // Without --key this counts as a new approval, so it meets the products already ordered instead
  // of getting the first answer again.
  const Outcome again = run("award", {"--region", "012", "--date", "2024-03-15", "--best", "--approve"});
  EXPECT_EQ(again.exitCode, 2);
  // The last message is the one to look at, since information lines may come before the error.
  EXPECT_TRUE(again.err.last().startsWith("error: O produto 1001234 já está no pedido nº 1"))
      << again.err.join('\n').toStdString();
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PEDIDOCOMPRA"), 2);

  // The orders, and each one's paper as the supplier reads it.
  QDir(work_.path()).mkdir("pedidos");
  const QString folder = work_.filePath("pedidos");
  const Outcome listed = run("orders", {"--pdf", folder, "--xlsx", folder});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.join('\n').toStdString();
  ASSERT_EQ(listed.out.size(), 2);
  // Order 2 is listed before order 1, and the order carries the date given with --date,
  // 2024-03-15, as no --order-date was passed.
  EXPECT_EQ(listed.out[0].simplified(), "2 15/03/2024 TERCEIRA 1 item(ns) R$ 0,80 aberto");
  const QString order = pdfText(QDir(folder).filePath("pedido-1.pdf"));
  for (const char* expected : {"Pedido de compra nº 1", "OUTRA FORNECEDORA SA", "PARAFUSO SEXTAVADO 1/4",
                               "Total do pedido: R$ 12,20", "F (por conta do comprador)", "À vista"})
    EXPECT_TRUE(order.contains(QString::fromUtf8(expected))) << expected << "\n" << order.toStdString();
  QFile workbook(QDir(folder).filePath("pedido-1.xlsx"));
  ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
  // An .xlsx file is a ZIP archive, and those begin with the letters PK.
  EXPECT_TRUE(workbook.read(2) == "PK");
  // A second time the papers are there already: never replaced.
  EXPECT_EQ(run("orders", {"--pdf", folder}).exitCode, 2);

  // The listing comes after the cancellation, so --state C already finds order 1 and leaves out
  // order 2, which is still open.
  const Outcome cancelled = run("orders", {"--cancel", "1", "--reason", "sem estoque", "--state", "C"});
  EXPECT_EQ(cancelled.exitCode, 0) << cancelled.err.join('\n').toStdString();
  EXPECT_EQ(cancelled.out.size(), 1);
  EXPECT_TRUE(cancelled.out.value(0).endsWith("cancelado"));
}

TEST_P(HeadlessAward, TheBuyersOwnChoicesNeedAReasonWhereTheyAreNotTheBest) {
  QFile choices(work_.filePath("escolhas.csv"));
  ASSERT_TRUE(choices.open(QIODevice::WriteOnly));
  // A line beginning with # is skipped. Quantities use the decimal comma: 1000,5 is read as one
  // thousand and a half and printed as 1.000,500.
  choices.write(
      "# produto;fornecedor;quantidade;motivo\n"
      "1001234;000123;10;entrega em 2 dias\n"
      "1001250;000125;1000,5;prazo de 30 dias\n");
  // Closing writes out Qt's buffer; the program started next reads the file by its name.
  choices.close();
  const Outcome o = run("award", {"--region", "012", "--date", "2024-03-15", "--from", choices.fileName()});
  ASSERT_EQ(o.exitCode, 0) << o.err.join('\n').toStdString();
  // 12,50 is above the best price of 12,20 seen with --best, so this choice needs its reason,
  // which is repeated at the end of the line.
  EXPECT_EQ(
      o.out[0].simplified(),
      "1001234 PARAFUSO SEXTAVADO 1/4 EXEMPLO 10,000 x 12,50 = R$ 125,00 (à vista R$ 123,15) escolhido: entrega em "
      "2 dias");
  // The unit price keeps five decimals and only the product is rounded: 1000,5 x 0,34825 =
  // 348,424125, shown as 348,42.
  EXPECT_EQ(o.out[1].simplified(),
            "1001250 ARRUELA LISA 1/4 TERCEIRA 1.000,500 x 0,34825 = R$ 348,42 (à vista R$ 344,97) escolhido: prazo de "
            "30 dias");
  // A tie's side needs a reason too: nothing was proposed.
  ASSERT_TRUE(choices.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The file is cut and rewritten with a single line that has no fourth field, hence "linha 1" in
  // the message.
  choices.write("1001250;000125;1000,5\n");
  choices.close();
  const Outcome tie = run("award", {"--region", "012", "--date", "2024-03-15", "--from", choices.fileName()});
  EXPECT_EQ(tie.exitCode, 2);
  EXPECT_EQ(tie.err.value(0), "error: " + choices.fileName() +
                                  ", linha 1: Informe o motivo da escolha de outra oferta que não a de melhor preço.");

  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
  };
  // Options that do not go together end with 64, while well-formed requests that the dates rule
  // out end with 1. The choices file still lacks its reason and would give 2 by itself, so 64 for
  // "both" shows that the options are checked first.
  for (const Case& c : std::vector<Case>{
           {"neither --best nor --from", {"--region", "012"}, 64},
           {"both", {"--region", "012", "--best", "--from", choices.fileName()}, 64},
           {"a key without --approve", {"--region", "012", "--best", "--key", "k"}, 64},
           {"an order date after the validity",
            {"--region", "012", "--date", "2024-03-15", "--best", "--order-date", "2024-04-02"},
            1},
           {"nothing valid on the date", {"--region", "012", "--date", "2024-04-01", "--best"}, 1},
       }) {
    EXPECT_EQ(run("award", c.arguments).exitCode, c.exitCode) << c.name;
  }
}

// An open order e-mailed with its PDF to the supplier's address, through a real SMTP server,
// and recorded as sent; a supplier without an address is told before anything is sent.
TEST_P(HeadlessAward, AnOrderIsEMailedToItsSupplierAndRecordedAsSent) {
  // Started before the settings are written, because its port is known only once it listens.
  sup::test::SmtpTestServer smtp;
  ASSERT_TRUE(smtp.started()) << smtp.problem().toStdString();
  QFile ini(work_.filePath("client.ini"));
  // Append keeps the sections that SetUp wrote; the new one is added after them.
  ASSERT_TRUE(ini.open(QIODevice::Append));
  // starttls matches the server's default mode, and caFile names the authority that signed its
  // certificate. The password is left out here and handed to run() instead.
  ini.write(QStringLiteral("[mail]\nserver=127.0.0.1\nport=%1\nsecurity=starttls\nuser=%2\nfrom=compras@empresa.test\n"
                           "fromName=Maria Souza\ncaFile=%3\n")
                .arg(smtp.port())
                .arg(sup::test::SmtpTestServer::user(), smtp.caFile())
                .toUtf8());
  ini.close();
  ASSERT_EQ(run("award", {"--region", "012", "--date", "2024-03-15", "--best", "--approve"}).exitCode, 0);
  // Only OUTRA, the supplier of order 1, gets an address; TERCEIRA, with order 2, stays without
  // one. It is set after the approval, so sending has to take it from the supplier's record.
  database_->connect()->query("UPDATE FORNECEDOR SET DSEMAILFORN = 'vendas@outra.test' WHERE CDFORNECED = '000124'");

  const Outcome noAddress = run("orders", {"--send", "2"}, sup::test::SmtpTestServer::password());
  EXPECT_EQ(noAddress.exitCode, 2);
  // Only the start of the message is compared; the wording after it may vary.
  EXPECT_EQ(noAddress.err.value(0).left(45), "error: O fornecedor TERCEIRA não tem e-mail n");
  // --state E lists the orders after the sending, so the single line is the order that has just
  // changed to "enviado".
  const Outcome sent = run("orders", {"--send", "1", "--state", "E"}, sup::test::SmtpTestServer::password());
  ASSERT_EQ(sent.exitCode, 0) << sent.err.join('\n').toStdString();
  EXPECT_EQ(sent.out.size(), 1);
  EXPECT_TRUE(sent.out.value(0).endsWith("enviado"));
  const auto mails = smtp.mailbox();
  // One message in all: the refused attempt for order 2 delivered nothing to this same server.
  ASSERT_EQ(mails.size(), 1u);
  const QString raw = QString::fromUtf8(mails[0].raw);
  EXPECT_TRUE(raw.contains("vendas@outra.test"));
  EXPECT_TRUE(raw.contains("pedido-1.pdf"));
  // Both the state and the sending date are stored, and for order 1 alone.
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM PEDIDOCOMPRA WHERE IDSITUACAO = 'E' AND DTENVIO IS NOT NULL"), 1);
}

// A failure is reported under the engine's name, taken from EngineName().
INSTANTIATE_TEST_SUITE_P(Engines, HeadlessAward, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
