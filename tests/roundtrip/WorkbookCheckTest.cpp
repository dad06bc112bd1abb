// The check on real workbooks and the demo database: the conversion's own rules collecting
// every problem of every row at once, each at its row and column with the conversion's
// message; and the placing of the service's rows on a workbook's cells, with the service
// scripted.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "conversion/spreadsheet/ConversionComponents.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "roundtrip/FileCheck.h"
#include "tests/roundtrip/CheckHarness.h"
#include "tests/support/data/TestDatabase.h"

namespace {

using namespace roundtrip;
using roundtrip_test::setCell;
using roundtrip_test::supplierSheet;
using sup::test::Engine;
using sup::test::TestDatabase;

// The header takes sheet row 1, so these items lie on rows 2, 3 and 4. The row numbers given to
// setCell and expected in the problems below count that way: row 3 is product 1001250.
std::vector<std::tuple<const char*, const char*, double>> threeItems() {
  return {{"1001234", "00012", 12.5}, {"1001250", "00012", 0.35}, {"1001268", "00015", 0.25}};
}

// Turns problems into text, one line each such as "3 VRUN: message", so that two lists compare as
// strings and a mismatch prints readably. It is a template because the rules' ConversionProblem
// and checkFile's CellProblem both carry sheetRow, column and message. The order of the list
// counts in the comparison.
template <typename Problem>
std::string shown(const std::vector<Problem>& problems) {
  std::string text;
  for (const Problem& p : problems)
    text += std::to_string(p.sheetRow) + " " + p.column.toStdString() + ": " + p.message.toStdString() + "\n";
  return text;
}

/// The conversion's look-ups on queries of the demo database, as the screen creates them.
struct DatabaseLookUps {
  // Members are built in the order they are declared, so owner must stay above queries, whose
  // creation receives its address. On destruction lookUps goes first and owner last.
  explicit DatabaseLookUps(sup::TdtmDBGeral& module) : queries(sup03300::createConversionQueries(&owner)) {
    // Each query gets the module here, before the look-ups are built on the set. A query added to
    // ConversionQueries and used by the rules needs a place in this list too.
    for (sup::TADOIBQuery* q : {queries.qryRegiao, queries.qryOperador, queries.qryFornecedor, queries.qryFormPgto,
                                queries.qryTipoForn, queries.qryPrazoForn, queries.qryProduto, queries.qryMarca})
      q->setDataModule(&module);
    lookUps.emplace(queries);
  }
  QObject owner;
  sup03300::ConversionQueries queries;
  // Optional only so that its construction can wait until the loop in the constructor has run.
  std::optional<sup03300::QueryLookUps> lookUps;
};

TEST(WorkbookCheck, EveryProblemOfEveryRowAtOnce) {
  TestDatabase db(Engine::SQLite);
  QTemporaryDir dir;
  const auto catalogue = roundtrip_test::catalogue();
  const sup::FormatSettings regional = sup::FormatSettings::ptBR();
  using Change = std::function<void(SheetTable&)>;
  // One change to a good workbook and the problems it must give; an empty list means that the
  // change is accepted.
  struct Case {
    const char* name;
    Change change;
    std::vector<sup03300::ConversionProblem> problems;
  };
  const SheetCell blank;
  // Problems are expected in ascending sheet row, whatever the order in which a case makes its
  // changes. Row 0 with an empty column stands for a problem of the whole workbook, such as a
  // missing column.
  const std::vector<Case> cases{
      {"clean", [](SheetTable&) {}, {}},
      {"codes with blanks around them",
       [](SheetTable& t) {
         // A plain blank before and a no-break space after: both must be dropped for the code to
         // be found as 012.
         setCell(t, 2, "REGIAO", SheetCell::ofText(QStringLiteral(" 012\u00A0")));
         setCell(t, 3, "MARCA", SheetCell::ofText(QStringLiteral("00012 ")));
       },
       {}},
      {"region of the quotation",
       [](SheetTable& t) { setCell(t, 2, "REGIAO", SheetCell::ofText(QStringLiteral("099"))); },
       {{2, "REGIAO", "Região 099 GRANDE SAO PAULO não cadastrada."}}},
      {"padded codes: a blank as the prefix",
       [](SheetTable& t) {
         // The first character of these two columns is a prefix and not part of the code: further
         // down X9999999 is reported as product 9999999. Here a blank fills that place, and the
         // code after it must still be found.
         setCell(t, 2, "PRODUTO", SheetCell::ofText(QStringLiteral(" 1001234")));
         setCell(t, 2, "FORNECEDOR", SheetCell::ofText(QStringLiteral(" 12345678000199")));
       },
       {}},
      // The import takes the quotation's region, buyer and supplier from the first data row
      // and never reads them on a later one: neither does the check.
      {"region, buyer and supplier of a later row",
       [](SheetTable& t) {
         setCell(t, 3, "REGIAO", SheetCell::ofText(QStringLiteral("099")));
         setCell(t, 3, "COMPRADOR", SheetCell::ofText(QStringLiteral("NINGUEM")));
         setCell(t, 4, "FORNECEDOR", SheetCell::ofText(QStringLiteral("J99999999000199")));
       },
       {}},
      {"supplier",
       [](SheetTable& t) { setCell(t, 2, "FORNECEDOR", SheetCell::ofText(QStringLiteral("J99999999000199"))); },
       {{2, "FORNECEDOR", "Fornecedor 99999999000199 não cadastrado."}}},
      {"validity of the quotation and of a row",
       [blank](SheetTable& t) {
         // Row 2 carries the quotation's own validity, so its message speaks of the initial date
         // alone, while the bad date on row 4 is told with its value, column and row.
         setCell(t, 2, "VALIDADE_INI", blank);
         setCell(t, 4, "VALIDADE_FIN", SheetCell::ofText(QStringLiteral("32/13/2024")));
       },
       {{2, "VALIDADE_INI", "Data inicial não é uma data válida"},
        {4, "VALIDADE_FIN",
         "O valor \"32/13/2024\" da coluna VALIDADE_FIN na linha 4 da planilha não é uma data válida."}}},
      {"product, brand and price on two rows",
       [blank](SheetTable& t) {
         // Row 3 breaks twice and must be told twice: the unknown product does not stop the price
         // from being checked.
         setCell(t, 3, "PRODUTO", SheetCell::ofText(QStringLiteral("X9999999")));
         setCell(t, 3, "VRUN", SheetCell::ofText(QStringLiteral("doze")));
         // The brand is padded to five digits before the look-up, so 99 is reported as 00099.
         setCell(t, 4, "MARCA", SheetCell::ofText(QStringLiteral("99")));
         setCell(t, 2, "VRUN", blank);
       },
       {{2, "VRUN", "Produto 1001234 com preço unitário inválido."},
        {3, "PRODUTO", "Produto 9999999 não cadastrado."},
        {3, "VRUN", "Produto 9999999 com preço unitário inválido."},
        {4, "MARCA", "Marca 00099 MARCA não cadastrada."}}},
      {"a missing column",
       [](SheetTable& t) { t.rows[0].cells[11] = SheetCell::ofText(QStringLiteral("PRECO")); },
       {{0, "", "Coluna VRUN não encontrada na planilha."}}},
      {"no data row",
       [](SheetTable& t) { t.rows.resize(1); },
       {{0, "", "Não há linha de dados na planilha para ler a coluna REGIAO."}}},
  };
  DatabaseLookUps lookUps(db.module());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table for each case, so that no change carries over into the next one.
    SheetTable t = supplierSheet(threeItems());
    c.change(t);
    const QString path = dir.filePath(QStringLiteral("cotacao.xlsx"));
    writeSheetTable(path, t);
    const sup03300::WorkbookCheck check = sup03300::checkWorkbookRules({*lookUps.lookUps, *catalogue, regional}, path);
    EXPECT_EQ(shown(check.problems), shown(c.problems));
  }
}

TEST(WorkbookCheck, AWorkbookWithoutSheet1) {
  TestDatabase db(Engine::SQLite);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cotacao.xlsx"));
  writeSheetTable(path, supplierSheet(threeItems()), QStringLiteral("Plan1"));
  DatabaseLookUps lookUps(db.module());
  const auto catalogue = roundtrip_test::catalogue();
  const sup::FormatSettings regional = sup::FormatSettings::ptBR();
  const sup03300::WorkbookCheck check = sup03300::checkWorkbookRules({*lookUps.lookUps, *catalogue, regional}, path);
  // Stops the test here if the list is empty, since the lines below read its first element.
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems[0].sheetRow, 0);
  EXPECT_TRUE(check.problems[0].message.contains(QLatin1String("Sheet1"))) << check.problems[0].message.toStdString();
  EXPECT_FALSE(check.sheet) << "nothing to annotate";
}

// The service's rows placed on the cells of the rows they name; the service given the
// quotation of the rows without a problem of their own.
class ServicePlacing : public ::testing::Test {
 protected:
  // Runs before each test body. The service function reads serviceRows_ and serviceFails_ through
  // this when it is called, so a test may set them at any time before checkFile.
  void SetUp() override {
    // parts_ holds plain pointers into the fixture's members, which therefore have to stay alive
    // and in place while it is used.
    parts_.lookUps = &*lookUps_.lookUps;
    parts_.catalogue = catalogue_.get();
    parts_.regional = sup::FormatSettings::ptBR();
    parts_.service = [this](const QString& text) {
      // Kept before the possible throw, so the text sent is known even when the service fails.
      sentText_ = text;
      if (serviceFails_) throw sup::ESocketConnectionError(QStringLiteral("O servidor de aplicação não respondeu."));
      return serviceRows_;
    };
  }
  QString workbook(const SheetTable& t) {
    const QString path = dir_.filePath(QStringLiteral("cotacao.xlsx"));
    writeSheetTable(path, t);
    return path;
  }
  /// The product codes of the item lines sent.
  QStringList sentItems() const {
    // An item line is PR followed by the product code in a field of 20 characters, so mid(2, 20)
    // trimmed gives 1001234. Lines with another start, such as the quotation's header, are passed
    // over.
    QStringList items;
    for (const QString& line : sentText_.split(QStringLiteral("\r\n")))
      if (line.startsWith(QLatin1String("PR"))) items << line.mid(2, 20).trimmed();
    return items;
  }

  // Must come before lookUps_, which is built from this database's module and has to be destroyed
  // before it.
  TestDatabase db_{Engine::SQLite};
  DatabaseLookUps lookUps_{db_.module()};
  std::unique_ptr<sup::TMessages> catalogue_ = roundtrip_test::catalogue();
  QTemporaryDir dir_;
  FileCheckParts parts_;
  QString sentText_;
  bool serviceFails_ = false;
  // Empty unless a test fills it: the service then has no problem to report.
  std::vector<ServiceRow> serviceRows_;
};

TEST_F(ServicePlacing, EachMarkOnItsCell) {
  // Each row names product, brand, supplier, region and mark. X1000 lands on the price and X0100,
  // which names no product, on the region of the first data row. X0011 sets two flags and so gives
  // two problems on row 4. E concerns the whole quotation and goes to row 0, as does X0000, which
  // has no flag set.
  serviceRows_ = {{"1001250", "00012", "12345678000199", "012", "X1000"},
                  {"", "", "12345678000199", "013", "X0100"},
                  {"1001268", "00015", "12345678000199", "012", "X0011"},
                  {"", "", "12345678000199", "012", "E"},
                  {"1001250", "00012", "12345678000199", "012", "X0000"}};  // tells nothing the client reads
  const FileCheckResult r = checkFile(workbook(supplierSheet(threeItems())), parts_);
  EXPECT_EQ(r.outcome, FileCheckResult::Outcome::Problems);
  EXPECT_EQ(sentItems(),
            (QStringList{QStringLiteral("1001234"), QStringLiteral("1001250"), QStringLiteral("1001268")}));
  // The service answered about row 3 first, yet the list starts with row 0 and then follows the
  // sheet.
  EXPECT_EQ(shown(r.problems),
            shown(std::vector<CellProblem>{
                {0, "", "Não foi possível gerar cotação para nenhum item."},
                {0, "", "o serviço respondeu sem dizer o problema"},
                {2, "REGIAO", "Fornecedor 12345678000199 não atende a região 013."},
                {3, "VRUN", "Produto 1001250 com preço unitário zerado."},
                {4, "PRODUTO", "Produto 1001268 não cadastrado e ou não qualificado para o fornecedor 12345678000199."},
                {4, "MARCA", "Produto 1001268 não cadastrado e ou não qualificado para a marca 00015."}}));
  EXPECT_EQ(r.annotatedCopy, dir_.filePath(QStringLiteral("correcoes/cotacao.xlsx")));
  EXPECT_TRUE(QFile::exists(r.annotatedCopy));
  // Only files are listed, so the corrections folder does not show; the workbook keeps its name
  // and nothing is left beside it.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cotacao.xlsx")});
}

TEST_F(ServicePlacing, TheConversionGetsOnlyTheGoodRowsWithTheQuotationsHeader) {
  SheetTable t = supplierSheet(threeItems());
  // Row 2 is kept out of the items but still supplies the header. With the region blank on rows 3
  // and 4, a header taken from the first good row would lack the 012 expected below.
  setCell(t, 2, "VRUN", SheetCell::ofText(QStringLiteral("doze")));  // the first data row fails
  setCell(t, 3, "REGIAO", SheetCell());                              // a later row without header values
  setCell(t, 4, "REGIAO", SheetCell());
  const FileCheckResult r = checkFile(workbook(t), parts_);
  EXPECT_EQ(sentItems(), (QStringList{QStringLiteral("1001250"), QStringLiteral("1001268")}));
  EXPECT_TRUE(sentText_.startsWith(QLatin1String("012GRANDE SAO PAULO\r\n"))) << sentText_.left(40).toStdString();
  EXPECT_EQ(shown(r.problems),
            shown(std::vector<CellProblem>{{2, "VRUN", "Produto 1001234 com preço unitário inválido."}}));
}

TEST_F(ServicePlacing, AServiceThatFails) {
  serviceFails_ = true;
  const FileCheckResult r = checkFile(workbook(supplierSheet(threeItems())), parts_);
  // A failed call is an outcome of its own, not a workbook with problems: the exception's message
  // becomes the failure, no corrections folder is made, and the file gets a single line without
  // row or column.
  EXPECT_EQ(r.outcome, FileCheckResult::Outcome::NotChecked);
  EXPECT_EQ(r.failure, u"O servidor de aplicação não respondeu.");
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("correcoes"))));
  EXPECT_EQ(problemLines(r), QStringList{QDir::toNativeSeparators(dir_.filePath(QStringLiteral("cotacao.xlsx"))) +
                                         QStringLiteral(": não verificado: O servidor de aplicação não respondeu.")});
}

// An .ods as an office suite saves it is checked as any workbook is, and its annotated copy is
// an .xlsx named after its whole name.
TEST_F(ServicePlacing, AnOdsIsCheckedAndAnnotatedAsAnyWorkbook) {
  // Checked as a copy in the temporary folder, because the corrections folder is created beside
  // the workbook.
  const QString path = dir_.filePath(QStringLiteral("forn.ods"));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/worked-example.ods"), path));
  serviceRows_ = {{"1001250", "00012", "12345678000199", "012", "X1000"}};
  const FileCheckResult r = checkFile(path, parts_);
  EXPECT_EQ(sentItems(), (QStringList{QStringLiteral("1001234"), QStringLiteral("1001250")}));
  EXPECT_EQ(r.outcome, FileCheckResult::Outcome::Problems) << r.failure.toStdString();
  // Keeping .ods in the name separates this copy from that of a forn.xlsx in the same folder,
  // which would be correcoes/forn.xlsx.
  EXPECT_EQ(r.annotatedCopy, dir_.filePath(QStringLiteral("correcoes/forn.ods.xlsx")));
  EXPECT_TRUE(QFile::exists(r.annotatedCopy));
}

TEST(CorrectionsFolder, StaysInsideTheCheckedFolder) {
  // A relative setting is trimmed and kept, nested or not; an empty, absolute or climbing one
  // falls back to correcoes. In a/../.. the first step back only returns to the checked folder and
  // the second leaves it. A single dot is refused as well: it means the checked folder itself,
  // where a copy bearing the workbook's name would meet the original.
  const struct {
    const char *setting, *folder;
  } cases[] = {{"correcoes", "correcoes"}, {"", "correcoes"},        {"  revisar ", "revisar"}, {"a/b", "a/b"},
               {"/tmp", "correcoes"},      {"../fora", "correcoes"}, {"a/../..", "correcoes"},  {".", "correcoes"}};
  for (const auto& c : cases)
    EXPECT_EQ(correctionsFolderOf(QLatin1String(c.setting)), QLatin1String(c.folder)) << c.setting;
}

}  // namespace
