// The request workbook from the demo database on SQLite and PostgreSQL, read back through
// the project's own readers and checked part by part where they do not look (protection,
// validation, frozen row, widths); the requests that cannot be made.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "conversion/spreadsheet/QuotationSheet.h"
#include "platform/ui/MessageSink.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/SheetTable.h"
#include "tests/roundtrip/XlsxParts.h"
#include "tests/support/data/TestDatabase.h"

namespace {

using namespace roundtrip;
using roundtrip_test::allMatches;
using roundtrip_test::xlsxPart;
using sup::test::Engine;
using sup::test::TestDatabase;
using Kind = workbook::Cell::Kind;

/// The columns the conversion reads from a supplier's sheet, in the conversion's order, up to
/// COTADO, which only a stored request's workbook has (at its end).
QStringList conversionColumnsBeforeCotado() {
  QStringList names;
  for (std::size_t c = 0; c < static_cast<std::size_t>(sup03300::Column::Cotado); ++c)
    names << QLatin1String(sup03300::kColumns[c].name);
  return names;
}

// As sheet serials these are 45352 and 45382, thirty days apart, which the tests below expect in
// the validity columns.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

// A row may hold fewer cells than the sheet has columns; a column past its end reads as empty text
// instead of indexing out of range.
QString textAt(const SheetRow& row, int column) {
  return column < static_cast<int>(row.cells.size()) ? row.cells[static_cast<size_t>(column)].text : QString();
}

// The cellXfs entry that a cell of the sheet XML uses.
std::string styleOf(const std::string& sheetXml, const std::string& styles, const std::string& cell) {
  // The s attribute of a cell is a zero-based position in cellXfs, not an id, so the entries have
  // to be collected in document order.
  const auto s = allMatches(sheetXml, "<c r=\"" + cell + "\" s=\"(\\d+)\"");
  if (s.empty()) return "no style";
  const size_t start = styles.find("<cellXfs");
  // Cut down to cellXfs because cellStyleXfs holds xf elements too, and counting those would shift
  // the positions.
  const std::string xfs = styles.substr(start, styles.find("</cellXfs>") - start);
  std::vector<std::string> entries;
  for (size_t at = xfs.find("<xf "); at != std::string::npos; at = xfs.find("<xf ", at + 1)) {
    const size_t selfClosed = xfs.find("/>", at), open = xfs.find('>', at);
    // An entry with children, such as a protection element, runs to its closing tag; a self-closed
    // one ends at its own "/>". In `<xf ...><protection locked="0"/></xf>` the first ">" comes
    // before the first "/>", so the child's attribute stays in the returned text.
    const size_t end = open < selfClosed ? xfs.find("</xf>", at) : selfClosed;
    entries.push_back(xfs.substr(at, end - at));
  }
  return entries.at(std::stoul(s.front()));
}

// The parameter is the database engine. Each test creates its own TestDatabase from it, so no rows
// carry over between engines.
class RequestWorkbook : public ::testing::TestWithParam<Engine> {};

TEST_P(RequestWorkbook, FromTheDemoDatabaseRowPerProductAndBrand) {
  TestDatabase db(GetParam());
  QTemporaryDir dir;
  const RequestCatalogue catalogue(db.connection());
  const Request request =
      catalogue.request(QStringLiteral("000123"), QStringLiteral("012"), QStringLiteral("COMPRAS01"), kFrom, kTo);
  const QString path = dir.filePath(QStringLiteral("pedido.xlsx"));
  writeRequestWorkbook(path, request);

  // Sheets, in order, through the project's reader.
  EXPECT_EQ(workbook::openXlsxFile(QFile::encodeName(path).toStdString())->sheetNames(),
            (std::vector<std::string>{"Sheet1", "Instruções"}));

  const SheetTable table = readSheetTable(path);
  ASSERT_EQ(table.rows.size(), 6u);
  QStringList names;
  for (const SheetCell& c : table.rows[0].cells) names << c.text;
  EXPECT_EQ(names, conversionColumnsBeforeCotado());

  const std::vector<QStringList> expected{
      {"X1001234", "PARAFUSO SEXTAVADO 1/4", "00012", "FIXAFORTE"},
      {"X1001234", "PARAFUSO SEXTAVADO 1/4", "00015", "METALSUL"},
      {"X1001250", "ARRUELA LISA 1/4", "00012", "FIXAFORTE"},
      {"X1001268", "PORCA SEXTAVADA 1/4", "00012", "FIXAFORTE"},
      {"X1001268", "PORCA SEXTAVADA 1/4", "00015", "METALSUL"},
  };
  for (size_t r = 1; r < table.rows.size(); ++r) {
    SCOPED_TRACE(r);
    const SheetRow& row = table.rows[r];
    EXPECT_EQ(row.index, r);
    EXPECT_EQ(textAt(row, 0), u"012");
    EXPECT_EQ(textAt(row, 1), u"GRANDE SAO PAULO");
    for (int c : {2, 3}) {
      EXPECT_EQ(row.cells[static_cast<size_t>(c)].kind, Kind::Number);
      EXPECT_TRUE(row.cells[static_cast<size_t>(c)].dateFormat);
    }
    EXPECT_EQ(row.cells[2].number, 45352);  // 01/03/2024
    EXPECT_EQ(row.cells[3].number, 45382);  // 31/03/2024
    EXPECT_EQ(textAt(row, 4), u"COMPRAS01");
    EXPECT_EQ(textAt(row, 5), u"MARIA SOUZA");
    EXPECT_EQ(textAt(row, 6), u"J12345678000199");
    EXPECT_EQ((QStringList{textAt(row, 7), textAt(row, 8), textAt(row, 9), textAt(row, 10)}), expected[r - 1]);
    for (size_t c = 11; c < row.cells.size(); ++c) EXPECT_TRUE(row.cells[c].empty()) << c;
  }

  const std::string sheet = xlsxPart(path, "xl/worksheets/sheet1.xml");
  const std::string styles = xlsxPart(path, "xl/styles.xml");
  // Protected without a password; the price and note columns open, the keys locked.
  EXPECT_NE(sheet.find("<sheetProtection"), std::string::npos);
  EXPECT_EQ(sheet.find("password"), std::string::npos);
  // FRETE and CONDICAO_PGTO are the quotation's: open on the first product row only, the
  // condition kept as text, the freight a list of C and F.
  for (const char* open : {"L2", "M6", "N2", "O2"})
    EXPECT_NE(styleOf(sheet, styles, open).find("locked=\"0\""), std::string::npos) << open;
  EXPECT_EQ(styleOf(sheet, styles, "N3"), "no style");
  EXPECT_EQ(allMatches(sheet, "<dataValidation type=\"list\"[^>]*sqref=\"([^\"]+)\""), std::vector<std::string>{"N2"});
  EXPECT_NE(sheet.find("<formula1>\"C,F\"</formula1>"), std::string::npos);
  for (const char* locked : {"A2", "H2", "J6"})
    EXPECT_EQ(styleOf(sheet, styles, locked).find("locked=\"0\""), std::string::npos);
  // VRUN takes a decimal above zero on every product row.
  EXPECT_EQ(allMatches(sheet, "<dataValidation type=\"decimal\" operator=\"greaterThan\"[^>]*sqref=\"([^\"]+)\""),
            std::vector<std::string>{"L2:L6"});
  EXPECT_NE(sheet.find("<formula1>0</formula1>"), std::string::npos);
  // The row of names stays in view.
  EXPECT_NE(sheet.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"),
            std::string::npos);
  // Every column is at least as wide as its longest text.
  const auto widths = allMatches(sheet, "<col min=\"\\d+\" max=\"\\d+\" width=\"([0-9.]+)\"");
  ASSERT_EQ(widths.size(), static_cast<size_t>(conversionColumnsBeforeCotado().size()));
  for (size_t c = 0; c < widths.size(); ++c) {
    qsizetype longest = 0;
    for (const SheetRow& row : table.rows) longest = std::max(longest, textAt(row, static_cast<int>(c)).size());
    EXPECT_GE(std::stod(widths[c]), static_cast<double>(longest)) << c;
  }
  // The instructions are the supplier's, in Portuguese.
  const std::string strings = xlsxPart(path, "xl/sharedStrings.xml");
  EXPECT_NE(strings.find("informe na coluna VRUN o preço unitário"), std::string::npos);
  // They say what is read of the freight and the condition, and no longer send the freight to the note.
  EXPECT_NE(strings.find("CONDICAO_PGTO: A para à vista, ou os dias de cada parcela"), std::string::npos);
  EXPECT_NE(strings.find("na primeira linha de produtos (linha 2)"), std::string::npos);
  EXPECT_EQ(strings.find("ou frete"), std::string::npos);
}

// Runs the fixture's test once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, RequestWorkbook, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         sup::test::engineTestName);

TEST(RequestCatalogue, RequestsThatCannotBeMade) {
  TestDatabase db(Engine::SQLite);
  // This supplier is given region 012 but no products. Without the region row below, the request
  // would be refused for the region and the refusal over products would not be reached.
  db.exec(
      QStringLiteral("INSERT INTO FORNECEDOR (CDFORNECED, NMRAZSOCFORN, NRINSJURFORN) VALUES "
                     "('000199', 'SEM PRODUTOS LTDA', '55666777000100')"));
  db.exec(QStringLiteral("INSERT INTO REGIAOFORN (CDFORNECED, CDREGIAO) VALUES ('000199', '012')"));
  const RequestCatalogue catalogue(db.connection());
  struct Case {
    const char *supplier, *region, *buyer;
    QDate from, to;
    const char* message;
  };
  // Each case departs from a request that could be made in one respect, so the message shows which
  // rule refused it. Region 099 does not exist, while 013 exists but is not served by the
  // supplier; the two get different messages.
  const Case cases[] = {
      {"999999", "012", "COMPRAS01", kFrom, kTo, "Fornecedor 999999 não cadastrado."},
      {"000123", "099", "COMPRAS01", kFrom, kTo, "Região 099 não cadastrada."},
      {"000123", "012", "NINGUEM", kFrom, kTo, "Comprador NINGUEM não cadastrado."},
      {"000123", "013", "COMPRAS01", kFrom, kTo,
       "O fornecedor FORNECEDORA EXEMPLO LTDA não atende a região 013 BAIXADA SANTISTA."},
      {"000199", "012", "COMPRAS01", kFrom, kTo,
       "O fornecedor SEM PRODUTOS LTDA não é qualificado para nenhum produto com marca cadastrada."},
      {"000123", "012", "COMPRAS01", kTo, kFrom,
       "A data final da validade (01/03/2024) é anterior à inicial (31/03/2024)."},
      {"000123", "012", "COMPRAS01", QDate(), kTo, "Informe as datas de validade."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      catalogue.request(QLatin1String(c.supplier), QLatin1String(c.region), QLatin1String(c.buyer), c.from, c.to);
      // Reached only when no refusal was thrown. An exception of another type is not caught here,
      // and GoogleTest reports it as a failure.
      ADD_FAILURE() << "made";
    } catch (const RequestRefused& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
  // A person's registration number (CPF, 11 digits) goes with "F", a company's with "J".
  EXPECT_EQ(registrationCell(QStringLiteral("12345678901")), u"F12345678901");
  // The prefix goes by length: 11 digits give F, 14 digits give J, and the digits themselves are
  // unchanged.
  EXPECT_EQ(registrationCell(QStringLiteral("12345678000199")), u"J12345678000199");
}

TEST(RequestWorkbookFile, AppearsWholeOrNotAtAll) {
  QTemporaryDir dir;
  Request request;
  request.header = {QStringLiteral("012"),
                    QStringLiteral("GRANDE SAO PAULO"),
                    kFrom,
                    kTo,
                    QStringLiteral("COMPRAS01"),
                    QStringLiteral("MARIA SOUZA"),
                    QStringLiteral("12345678000199"),
                    QStringLiteral("EXEMPLO")};
  request.lines = {
      {QStringLiteral("1001234"), QStringLiteral("PARAFUSO"), QStringLiteral("00012"), QStringLiteral("FIXAFORTE")}};
  // An earlier file of the name stays unless the buyer said it may go; then the whole new
  // one takes its place.
  const QString path = dir.filePath(QStringLiteral("pedido.xlsx"));
  {
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("antigo");
  }
  EXPECT_THROW(writeRequestWorkbook(path, request), sup::EInOutError);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pedido.xlsx")});
  writeRequestWorkbook(path, request, sup::files::Existing::Replace);
  EXPECT_EQ(readSheetTable(path).rows.size(), 2u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pedido.xlsx")});
  EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOther);
  // A folder that is not there: a clear failure, nothing written.
  EXPECT_THROW(writeRequestWorkbook(dir.filePath(QStringLiteral("nao-existe/pedido.xlsx")), request), sup::EInOutError);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nao-existe"))));
}

}  // namespace
