// The supplier round trip on SQLite and PostgreSQL, through the headless front end and the
// application server: the request workbook from the demo database, prices filled in through
// the project's own workbook code, the check that finds nothing, the conversion that gives
// the golden quotation file, the import that stores it; then the same workbook with three
// planted problems, which the check lists with their rows and the annotated copy marks, and
// which converts cleanly once the supplier has corrected the marked cells.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <set>

#include "map/model/MapDetails.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/NetConnection.h"
#include "roundtrip/SheetTable.h"
#include "tests/roundtrip/XlsxParts.h"
#include "tests/server/support/TestServer.h"
#include "tests/support/data/TestDatabase.h"

namespace {

using roundtrip::SheetCell;
using roundtrip::SheetTable;
using sup::test::Engine;

// What one run of the program left behind. An exitCode of -1 marks a run that crashed, so it can't
// be taken for the 0 of a clean run or the 1 that the check gives when it finds problems. Standard
// output is kept as separate lines for comparing with a list, standard error as one text with its
// line ends.
struct HeadlessRun {
  int exitCode = -1;
  QStringList out;
  QString err;
};

// Gives each test its own database, server and folder, so that row counts and folder listings
// start from a known state. The program under test runs as a separate process and learns of the
// database and server through client.ini alone.
class RoundTrip : public ::testing::TestWithParam<Engine> {
 protected:
  // The order matters: the server's location is built from the database's settings, and the
  // settings file needs the port, which is read from the server once it exists.
  void SetUp() override {
    database_ = std::make_unique<sup::test::TestDatabase>(GetParam());
    const sup::DatabaseSettings& db = database_->settings();
    // The server takes its database as one prefixed string, while the settings file below gives
    // the same database as separate values. Both must name the same one, or the rows the tests
    // count would not be those the program works on.
    const std::string location = GetParam() == Engine::SQLite
                                     ? "sqlite:" + db.path.toStdString()
                                     : "pg:" + sup::test::PgTestServer::connectionString(db.name).toStdString();
    server_ = std::make_unique<appserver::test::InProcessServer>(appserver::test::testSettings(location, 2));

    answers_ = QDir(dir_.filePath(QStringLiteral("cotacoes")));
    ASSERT_TRUE(QDir().mkpath(answers_.path()));
    settings_ = dir_.filePath(QStringLiteral("client.ini"));
    QSettings ini(settings_, QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/driver"), db.driver);
    ini.setValue(QStringLiteral("database/path"), db.path);
    ini.setValue(QStringLiteral("database/host"), db.host);
    ini.setValue(QStringLiteral("database/port"), db.port);
    ini.setValue(QStringLiteral("database/name"), db.name);
    ini.setValue(QStringLiteral("database/user"), db.user);
    ini.setValue(QStringLiteral("server/host"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("server/port"), server_->port());
    ini.setValue(QStringLiteral("session/branch"), QStringLiteral("0002"));
    // The tests write and expect values in this form, such as 01/03/2024 for a date and 12,50 for
    // a price.
    ini.setValue(QStringLiteral("regional/decimal"), QStringLiteral(","));
    ini.setValue(QStringLiteral("regional/thousands"), QStringLiteral("."));
    ini.setValue(QStringLiteral("regional/dateSeparator"), QStringLiteral("/"));
    ini.setValue(QStringLiteral("regional/dateOrder"), QStringLiteral("DMY"));
    ini.setValue(QStringLiteral("host/modules"), QStringLiteral(SUP_BINARY_DIR "/modules"));
    // Puts the values on disk now, because the program that reads them is another process and sees
    // only the file.
    ini.sync();
  }

  // Runs one command to its end and collects its result. The settings option goes between the
  // command and the command's own arguments, so callers pass only the latter.
  HeadlessRun headless(const QString& command, const QStringList& arguments) {
    QProcess process;
    process.setProgram(QStringLiteral(SUP_BINARY_DIR "/bin/sup-headless"));
    process.setArguments(QStringList{command, QStringLiteral("--settings"), settings_} + arguments);
    process.setWorkingDirectory(dir_.path());
    process.start();
    // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
    // After a timeout the test is marked as failed but the function still returns a result.
    EXPECT_TRUE(process.waitForFinished(120000)) << "sup-headless did not end";
    HeadlessRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The output ends in a line break, which would otherwise add an empty last entry and upset the
    // comparisons with whole lists.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  // Counts rows straight in the test's database, without going through the server. The table name
  // is pasted into the statement because SQL can't bind an identifier as a parameter; callers pass
  // literals.
  long stored(const char* table) const {
    return database_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLong();
  }
  // Hidden files and sub-folders are included so that a leftover temporary file or an unexpected
  // folder shows up too. Sorting by name makes the list comparable with a fixed one.
  QStringList answers() const {
    return answers_.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

  // The request workbook of a demo supplier (000123 unless named) for region 012, as the buyer
  // sends it.
  SheetTable request(const QString& supplier = QStringLiteral("000123")) {
    // The supplier is part of the name because one test asks for two requests, 000123 and 000127.
    // The file lies outside the answers folder, so neither the check of that folder nor answers()
    // sees it.
    const QString path = dir_.filePath(QStringLiteral("pedido-%1.xlsx").arg(supplier));
    const HeadlessRun r =
        headless(QStringLiteral("request"),
                 {QStringLiteral("--supplier"), supplier, QStringLiteral("--region"), QStringLiteral("012"),
                  QStringLiteral("--buyer"), QStringLiteral("COMPRAS01"), QStringLiteral("--from"),
                  QStringLiteral("01/03/2024"), QStringLiteral("--to"), QStringLiteral("31/03/2024"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return roundtrip::readSheetTable(path);
  }

  // Prices typed into the request by the supplier, and a note.
  static SheetTable filledIn(SheetTable table) {
    const int price = table.columnOf(QStringLiteral("VRUN")), note = table.columnOf(QStringLiteral("OBS_FORNECEDOR"));
    // One price for each product row, rows[1] taking the first: sheet row 3 is rows[2] and gets
    // 12.9. The table may have at most five product rows, as the index isn't checked against the
    // array.
    const double prices[] = {12.5, 12.9, 0.35, 0.22, 0.25};
    for (size_t r = 1; r < table.rows.size(); ++r) {
      // A row read back can be shorter than the row of names when its last cells are empty.
      // Without the resize, writing the price or the note could fall outside the vector.
      table.rows[r].cells.resize(table.rows[0].cells.size());
      table.rows[r].cells[static_cast<size_t>(price)] = SheetCell::ofNumber(prices[r - 1]);
    }
    table.rows[1].cells[static_cast<size_t>(note)] = SheetCell::ofText(QStringLiteral("PRAZO DE ENTREGA 10 DIAS"));
    return table;
  }

  // The map's detail pane for the first row of `supplier`'s quotation, on 15/03/2024, as the
  // map's service answers.
  QString mapDetail(const QString& supplier) {
    // Asks the server directly instead of running the program, then builds the map in the test
    // from the two answers. The quotation must already be imported.
    sup::TNetConnection net;
    net.SetServerName(QStringLiteral("Sup03310.rdmMapaCotacao"));
    net.SetHost(QStringLiteral("127.0.0.1"));
    net.SetPort(server_->port());
    net.SetConnected(true);
    const QDate date(2024, 3, 15);
    // Both calls get the same arguments, so the two answers describe the same region and day.
    const std::vector<sup::TRemoteArg> args{sup::ByVal(QStringLiteral("012")), sup::ByVal(QString()),
                                            sup::ByVal(date.toString(Qt::ISODate))};
    const quotationmap::QuotationMap map = quotationmap::buildMap(
        sup::CheckResultServ(net.AppServer().Call(QStringLiteral("MapaCotacao"), args), true, 4),
        sup::CheckResultServ(net.AppServer().Call(QStringLiteral("ItensMapaCotacao"), args), true, 4), date, 1.0);
    // Finds the supplier's column and returns the detail for row 0 of the map. The search is by
    // supplier because the map can hold several quotations, as it does after the second import.
    for (size_t q = 0; q < map.columns.size(); ++q)
      if (map.columns[q].supplier == supplier) return quotationmap::offerDetail(map, 0, q, sup::FormatSettings::ptBR());
    // A text without the expected words makes the caller's check fail with a readable message.
    return QStringLiteral("no quotation of ") + supplier;
  }

  // Rows are numbered as in the sheet, with the names in row 1, so 2 is the first product row and
  // matches both "linha 2" in messages and L2 in cell references. The row and the column must
  // exist, since neither lookup is checked.
  static void set(SheetTable& table, int sheetRow, const char* column, SheetCell value) {
    roundtrip::SheetRow* row = table.rowAt(sheetRow);
    const int c = table.columnOf(QLatin1String(column));
    if (row->cells.size() <= static_cast<size_t>(c)) row->cells.resize(static_cast<size_t>(c) + 1);
    row->cells[static_cast<size_t>(c)] = std::move(value);
  }

  // Members are destroyed in reverse order of declaration: the server goes before the database it
  // works on, and this folder goes last.
  QTemporaryDir dir_;
  std::unique_ptr<sup::test::TestDatabase> database_;
  std::unique_ptr<appserver::test::InProcessServer> server_;
  // Holds only the suppliers' workbooks and what the commands put beside them; the settings file
  // and the request workbooks stay one level up.
  QDir answers_;
  QString settings_;
};

// Takes one workbook through the three commands and checks after each what it left in the folder,
// and around the import what is in the database. Only the import may store anything.
TEST_P(RoundTrip, CleanWorkbookChecksConvertsAndImports) {
  const QString workbook = answers_.filePath(QStringLiteral("fornecedor.xlsx"));
  roundtrip::writeSheetTable(workbook, filledIn(request()));

  const HeadlessRun check = headless(QStringLiteral("check"), {answers_.path()});
  EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
  EXPECT_EQ(check.out, QStringList{workbook + QStringLiteral(": sem problemas")});
  // The findings go to standard output and this summary to standard error. Only the ending is
  // compared, so other text may come before it.
  EXPECT_TRUE(check.err.endsWith(QStringLiteral("1 arquivo: 1 sem problemas, 0 com problemas, 0 não verificados\n")))
      << check.err.toStdString();
  EXPECT_EQ(answers(), QStringList{QStringLiteral("fornecedor.xlsx")});  // nothing left beside it
  EXPECT_EQ(stored("COTACAOFORN"), 0);

  const HeadlessRun convert = headless(QStringLiteral("convert"), {workbook});
  ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
  QFile quotation(answers_.filePath(QStringLiteral("fornecedor.Cot")));
  ASSERT_TRUE(quotation.open(QIODevice::ReadOnly));
  // Compared byte for byte, so line ends and padding count as well, and both database engines must
  // give the same file.
  QFile golden(QStringLiteral(SUP_SOURCE_DIR "/tests/roundtrip/golden/fornecedor.cot"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(quotation.readAll(), golden.readAll());
  quotation.close();
  // Removed so that the import starts from the workbook alone and the listing after it shows only
  // what the import itself left.
  ASSERT_TRUE(quotation.remove());

  const HeadlessRun import = headless(QStringLiteral("import"), {answers_.path(), QStringLiteral("fornecedor.xlsx")});
  EXPECT_EQ(import.exitCode, 0) << import.err.toStdString() << import.out.join(u'\n').toStdString();
  // After the import the workbook is no longer there under its own name; a .txk file with the same
  // base name is all the folder holds.
  EXPECT_EQ(answers(), QStringList{QStringLiteral("fornecedor.txk")});
  EXPECT_EQ(stored("COTACAOFORN"), 1);
  // One item for each of the five priced product rows.
  EXPECT_EQ(stored("ITCOTACAOFORN"), 5);
  EXPECT_EQ(stored("OBSCOTACAO"), 1);
}

// The supplier writes its own freight and condition ("F", 28 days) on the first product row
// of the request, where the register says "C" and 30/60: the check finds nothing, the
// conversion writes them into the terms block, the import stores them, and the map discounts
// the price on 28 days and flags the freight.
TEST_P(RoundTrip, OfferedTermsReachTheMap) {
  SheetTable offered = filledIn(request());
  set(offered, 2, "FRETE", SheetCell::ofText(QStringLiteral("F")));
  set(offered, 2, "CONDICAO_PGTO", SheetCell::ofText(QStringLiteral("28")));
  const QString workbook = answers_.filePath(QStringLiteral("oferta.xlsx"));
  roundtrip::writeSheetTable(workbook, offered);

  const HeadlessRun check = headless(QStringLiteral("check"), {answers_.path()});
  EXPECT_EQ(check.exitCode, 0) << check.err.toStdString() << check.out.join(u'\n').toStdString();

  const HeadlessRun convert = headless(QStringLiteral("convert"), {workbook});
  ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
  QFile quotation(answers_.filePath(QStringLiteral("oferta.Cot")));
  ASSERT_TRUE(quotation.open(QIODevice::ReadOnly));
  const QByteArray text = quotation.readAll();
  // The match runs without a gap from DPE to the PR that follows, so an extra or missing line
  // within the block fails it, as does a change in the blanks after 100,00. The 28 typed into the
  // sheet appears in the DFV line.
  EXPECT_TRUE(text.contains("\r\nDPE\r\nDFRF\r\nDFP01BOLETO\r\nDFXV\r\nDFF\r\nDFV28 100,00         \r\nPR"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("\r\nOBSTERMOS: FRETE DA RESPOSTA, CONDICAO DA RESPOSTA\r\n")) << text.toStdString();
  quotation.close();
  ASSERT_TRUE(quotation.remove());

  const HeadlessRun import = headless(QStringLiteral("import"), {answers_.path(), QStringLiteral("oferta.xlsx")});
  EXPECT_EQ(import.exitCode, 0) << import.err.toStdString() << import.out.join(u'\n').toStdString();
  // Joins the two codes into one value so that a single query checks both. It relies on this test
  // having imported just one quotation so far.
  EXPECT_EQ(database_->scalar(QStringLiteral("SELECT IDTPFRETCOT || IDTPFORPGTCOT FROM COTACAOFORN")), u"FV");
  EXPECT_EQ(database_->scalar(QStringLiteral("SELECT COUNT(*) FROM PRAZOCOTACAO WHERE NRDIASPGTO = 28")).toLong(), 1);

  const HeadlessRun map = headless(QStringLiteral("compare"),
                                   {QStringLiteral("--region"), QStringLiteral("012"), QStringLiteral("--date"),
                                    QStringLiteral("2024-03-15"), QStringLiteral("--rate"), QStringLiteral("1")});
  EXPECT_EQ(map.exitCode, 0) << map.err.toStdString();
  // Stops the test here if lines are missing, because entries 0 and 2 are read by index below.
  ASSERT_GE(map.out.size(), 3) << map.out.join(u'\n').toStdString();
  EXPECT_TRUE(map.out[0].contains(QStringLiteral("frete F"))) << map.out[0].toStdString();
  // 12,50 paid in 28 days at 1 % a month; on the register's 30/60 it would be 12,3150.
  EXPECT_EQ(map.out[2].simplified().toStdString(),
            "1001234 PARAFUSO SEXTAVADO 1/4 00012 FIXAFORTE | 12,50 12,3845 ★ Melhor F");

  // The detail pane says the terms priced are the answer's; another supplier's workbook
  // that offers none has its register's.
  QString detail = mapDetail(QStringLiteral("000123"));
  EXPECT_TRUE(detail.contains(QStringLiteral("(condição da resposta)"))) << detail.toStdString();
  EXPECT_TRUE(detail.contains(QStringLiteral("(frete da resposta)"))) << detail.toStdString();
  // filledIn sets only prices and a note, so the freight and condition cells stay as the request
  // left them and the register's terms apply.
  roundtrip::writeSheetTable(answers_.filePath(QStringLiteral("cadastro.xlsx")),
                             filledIn(request(QStringLiteral("000127"))));
  const HeadlessRun second = headless(QStringLiteral("import"), {answers_.path(), QStringLiteral("cadastro.xlsx")});
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString() << second.out.join(u'\n').toStdString();
  detail = mapDetail(QStringLiteral("000127"));
  EXPECT_TRUE(detail.contains(QStringLiteral("(condição do cadastro)"))) << detail.toStdString();
  EXPECT_TRUE(detail.contains(QStringLiteral("(frete do cadastro)"))) << detail.toStdString();
}

// Plants three kinds of problem in rows 3, 4 and 6 and leaves rows 2 and 5 sound, so the test also
// shows that good rows stay unmarked. The annotated copy then serves as the supplier's corrected
// answer.
TEST_P(RoundTrip, ThreePlantedProblemsListedMarkedAndCorrected) {
  SheetTable planted = filledIn(request());
  set(planted, 3, "VRUN", SheetCell::ofText(QStringLiteral("doze")));    // not a number
  set(planted, 4, "MARCA", SheetCell::ofText(QStringLiteral("00099")));  // no such brand
  set(planted, 6, "VRUN", SheetCell::ofNumber(0));                       // the service's rule
  const QString workbook = answers_.filePath(QStringLiteral("planted.xlsx"));
  roundtrip::writeSheetTable(workbook, planted);

  const HeadlessRun check = headless(QStringLiteral("check"), {answers_.path()});
  EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
  const QString copy = answers_.filePath(QStringLiteral("correcoes/planted.xlsx"));
  // Problems come in sheet order, with the line about the copy last. Row 4 still names FIXAFORTE
  // because only the brand's code was changed, not the name beside it.
  EXPECT_EQ(check.out, (QStringList{
                           workbook + QStringLiteral(", linha 3, VRUN: Produto 1001234 com preço unitário inválido."),
                           workbook + QStringLiteral(", linha 4, MARCA: Marca 00099 FIXAFORTE não cadastrada."),
                           workbook + QStringLiteral(", linha 6, VRUN: Produto 1001268 com preço unitário zerado."),
                           workbook + QStringLiteral(": cópia anotada em ") + copy,
                       }));
  // Nothing imported, renamed or left beside the workbook; the copy in its sub-folder.
  EXPECT_EQ(answers(), (QStringList{QStringLiteral("correcoes"), QStringLiteral("planted.xlsx")}));
  // The copy keeps the workbook's own file name, which is possible because it lies in a
  // sub-folder.
  EXPECT_EQ(QDir(answers_.filePath(QStringLiteral("correcoes"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("planted.xlsx")});
  EXPECT_EQ(stored("COTACAOFORN"), 0);

  // The annotated copy, read back: those three cells commented and marked, each row's
  // problems in PROBLEMA.
  const auto commented =
      roundtrip_test::allMatches(roundtrip_test::xlsxPart(copy, "xl/comments1.xml"), "<comment ref=\"([A-Z]+[0-9]+)\"");
  // L is the VRUN column and J is MARCA. Comparing as sets leaves the order of the comments in the
  // file open.
  EXPECT_EQ(std::set<std::string>(commented.begin(), commented.end()), (std::set<std::string>{"L3", "J4", "L6"}));
  SheetTable annotated = roundtrip::readSheetTable(copy);
  const int problem = annotated.columnOf(QStringLiteral("PROBLEMA"));
  // Fatal on failure, because this index is used to read the cells below.
  ASSERT_EQ(problem, annotated.columnOf(QStringLiteral("CONDICAO_PGTO")) + 1) << "after the request's columns";
  QStringList problems;
  for (size_t r = 1; r < annotated.rows.size(); ++r) {
    const auto& cells = annotated.rows[r].cells;
    // A row too short to reach the PROBLEMA column counts as having no problem, just like one with
    // an empty cell there. The list thus has one entry per product row, the first for sheet row 2.
    problems << (cells.size() > static_cast<size_t>(problem) ? cells[static_cast<size_t>(problem)].text : QString());
  }
  EXPECT_EQ(problems, (QStringList{QString(), QStringLiteral("Produto 1001234 com preço unitário inválido."),
                                   QStringLiteral("Marca 00099 FIXAFORTE não cadastrada."), QString(),
                                   QStringLiteral("Produto 1001268 com preço unitário zerado.")}));

  // The supplier corrects the marked cells of the copy and sends it back: it checks clean.
  set(annotated, 3, "VRUN", SheetCell::ofNumber(12.9));
  set(annotated, 4, "MARCA", SheetCell::ofText(QStringLiteral("00012")));
  set(annotated, 6, "VRUN", SheetCell::ofNumber(0.25));
  ASSERT_TRUE(QFile::remove(workbook));
  // The corrected workbook still carries the PROBLEMA column with its old messages, as only the
  // three marked cells were changed. The check has to accept it that way.
  roundtrip::writeSheetTable(answers_.filePath(QStringLiteral("corrigido.xlsx")), annotated);
  const HeadlessRun again = headless(QStringLiteral("check"), {answers_.path(), QStringLiteral("corrigido.xlsx")});
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString() << again.out.join(u'\n').toStdString();
  EXPECT_EQ(stored("COTACAOFORN"), 0);
}

// Runs each test of the fixture once per database engine, with the engine supplied through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Engines, RoundTrip, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         sup::test::engineTestName);

}  // namespace
