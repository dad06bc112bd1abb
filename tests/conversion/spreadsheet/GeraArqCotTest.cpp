// GeraArq_Cot end to end: the worked example, provider and output name by extension, the
// earlier output file, and every check with its message and error text.
#include <QFileInfo>
#include <functional>

#include "ConversionHarness.h"

namespace conversion_test {
namespace {

// Runs whole conversions on workbooks written or copied into a test folder and checks what is left
// behind. A conversion returns either the quotation file's path or an error text that starts with
// the workbook's path, so one string tells success from failure. Beside it the tests compare the
// messages shown, the folder's listing, the output bytes and the state of the spreadsheet query.
// Cases share one folder and one database within a test, so each loop has to undo its changes or
// allow for them before the next case.
const QString kAce = QStringLiteral(
    "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Extended Properties=Excel 12.0;Persist Security Info=False");
// The %1 is filled with the workbook's path when a case compares connection texts. The .xlsm cases
// expect this text as well, although their content is an .xlsx container.
const QString kJet = QStringLiteral(
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Extended Properties=Excel 8.0;Persist Security Info=False");

// ---- the worked example, on both databases ----

class WorkedExample : public ConversionTest, public ::testing::WithParamInterface<sup::test::Engine> {
 protected:
  // GetParam() can be called while the first base is being built because it is static and
  // googletest sets the parameter before it constructs the fixture.
  WorkedExample() : ConversionTest(GetParam()) {}
};

TEST_P(WorkedExample, ComesOutByteForByte) {
  const QString book = workbook(QStringLiteral("cot01.xlsx"), workedExample());
  const QString result = convert(book);
  // The whole "xlsx" gives way to "Cot", while the "cot01." before it stays as typed.
  EXPECT_EQ(result, path(QStringLiteral("cot01.Cot")));
  EXPECT_EQ(bytes(result), golden());
  EXPECT_TRUE(shown().isEmpty());
  // After a success the spreadsheet query is closed and has no connection text.
  EXPECT_FALSE(sheetQuery()->Active());
  // This holds after a success; after a failed look-up the connection text stays, which the
  // extension test uses to read it.
  EXPECT_TRUE(sheetQuery()->ConnectionString.isEmpty());
  // The listing is compared whole, so a leftover temporary file would fail here too.
  EXPECT_EQ(folder(), QStringList({QStringLiteral("cot01.Cot"), QStringLiteral("cot01.xlsx")}));

  // The same screen converts again: the prepared look-ups are reused.
  EXPECT_EQ(convert(book), result);
  // The second run meets the first run's output under the same name. Equal bytes show that it was
  // replaced, not appended to.
  EXPECT_EQ(bytes(result), golden());
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkedExample,
                         ::testing::Values(sup::test::Engine::SQLite, sup::test::Engine::PostgreSQL),
                         sup::test::engineTestName);

// ---- provider and output name by extension ----

TEST_F(ConversionTest, ProviderAndOutputNameByTheEndOfThePath) {
  // The worked example as each kind of workbook: the committed .xls, the committed .ods an
  // office suite saved, or an .xlsx container made here; the content decides the reader.
  constexpr const char* kXls = "worked-example.xls";
  constexpr const char* kOds = "worked-example.ods";
  struct Case {
    const char* name;
    const char* fixture;  // nullptr: an .xlsx container
    const char* output;
    const QString& connection;
  } cases[] = {
      {"cot01.xlsx", nullptr, "cot01.Cot", kAce},  {"cot01.XLSX", nullptr, "cot01.Cot", kAce},
      {"cot01.xLsX", nullptr, "cot01.Cot", kAce},  {"cot01.xls", kXls, "cot01.Cot", kJet},
      {"cot01.XLS", kXls, "cot01.Cot", kJet},      {"cot01.xlsm", nullptr, "cot01.xCot", kJet},
      {"cot01.XLSM", nullptr, "cot01.XCot", kJet}, {"cot01.ods", kOds, "cot01.Cot", kJet},
      {"cot01.ODS", kOds, "cot01.Cot", kJet},      {"cot01.xlsx", kOds, "cot01.Cot", kAce},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    const QString book = c.fixture ? copied(c.fixture, name) : workbook(name, workedExample());
    const QString expected = path(QString::fromUtf8(c.output));
    EXPECT_EQ(convert(book), expected) << c.name;
    EXPECT_EQ(bytes(expected), golden()) << c.name;
    ASSERT_TRUE(QFile::remove(expected));

    // A failure after opening shows which connection text the workbook was opened with.
    db.exec(QStringLiteral("UPDATE FORNECEDOR SET NRINSJURFORN = '0' WHERE CDFORNECED = '000123'"));
    EXPECT_TRUE(convert(book).startsWith(book + QStringLiteral(", com erro: ")));
    EXPECT_EQ(sheetQuery()->ConnectionString, c.connection.arg(book)) << c.name;
    EXPECT_FALSE(sheetQuery()->Active()) << c.name << ": a failed conversion releases the workbook";
    EXPECT_FALSE(QFile::exists(expected)) << c.name;
    db.exec(QStringLiteral("UPDATE FORNECEDOR SET NRINSJURFORN = '12345678000199' WHERE CDFORNECED = '000123'"));
    ASSERT_TRUE(QFile::remove(book));
    EXPECT_TRUE(folder().isEmpty()) << c.name << ": " << folder().join(u' ').toStdString();
    shown();
  }
}

// ---- the earlier output file ----

TEST_F(ConversionTest, AFileOfTheOutputNameIsNeverReplaced) {
  // A supplier's own quotation file beside the workbook, under the output name, under a name
  // that differs only in letter case, or a dangling symbolic link there: the workbook's error
  // text names both files and nothing is written, deleted or followed.
  const QByteArray theirs = "the supplier's own quotation\r\n";
  const struct {
    const char* what;
    QString name;
    bool link;
  } cases[] = {
      {"the very name", QStringLiteral("cot01.Cot"), false},
      {"lower case", QStringLiteral("cot01.cot"), false},
      {"upper case", QStringLiteral("COT01.COT"), false},
      {"a dangling link", QStringLiteral("cot01.Cot"), true},
  };
  for (const auto& c : cases) {
    const QString existing = path(c.name);
    // This path is not created, so a link to it dangles, and anything found there later was
    // written through the link.
    const QString target = path(QStringLiteral("target"));
    if (c.link) {
      // QFile::exists() follows links and reports false for a dangling one, so a test for
      // existence alone would take the name as free.
      ASSERT_TRUE(QFile::link(target, existing));
    } else {
      // The file object ends with this block, which flushes and closes the file before the
      // conversion looks at it.
      QFile f(existing);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(theirs);
    }
    const QString book = copied("worked-example.xls", QStringLiteral("cot01.xls"));
    const QString result = convert(book);
    EXPECT_TRUE(result.startsWith(book + QStringLiteral(", com erro: \""))) << c.what << ": " << result.toStdString();
    // The text must name the output as the conversion would write it and, in the next check, the
    // file as it stands on disk. For COT01.COT these are two different names.
    EXPECT_TRUE(result.contains(path(QStringLiteral("cot01.Cot")))) << c.what << ": " << result.toStdString();
    EXPECT_TRUE(result.contains(existing)) << c.what << ": " << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("já existe"))) << c.what << ": " << result.toStdString();
    EXPECT_TRUE(shown().isEmpty()) << c.what;
    if (c.link) {
      EXPECT_EQ(QFileInfo(existing).symLinkTarget(), target) << c.what;
      EXPECT_FALSE(QFile::exists(target)) << c.what << ": written through the link";
    } else {
      EXPECT_EQ(bytes(existing), theirs) << c.what;
    }
    // QDir leaves dangling links out of a listing unless QDir::System is given, so without that
    // flag the link case would show the workbook alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{c.name, QStringLiteral("cot01.xls")}))
        << c.what;
    // Removing a link deletes the link itself. Both names must go, because the next case reuses
    // cot01.xls and expects exactly two entries.
    for (const QString& file : {existing, book}) QFile::remove(file);
  }

  // The conversion's own earlier output is what it replaces.
  const QString book = copied("worked-example.xls", QStringLiteral("cot01.xls"));
  // Asserted, because the second conversion tests replacement only if the first one really left
  // its output there.
  ASSERT_EQ(convert(book), path(QStringLiteral("cot01.Cot")));
  EXPECT_EQ(convert(book), path(QStringLiteral("cot01.Cot")));
  EXPECT_EQ(bytes(path(QStringLiteral("cot01.Cot"))), golden());
  EXPECT_EQ(folder(), (QStringList{QStringLiteral("cot01.Cot"), QStringLiteral("cot01.xls")}));
}

// ---- checks, their messages and the error text ----

struct Check {
  const char* what;
  // Receives the case's own copies of the rows and the column names, so it can alter a cell, drop
  // all rows or take a column out of the sheet.
  std::function<void(std::vector<Values>&, std::vector<std::string>&)> change;
  const char* message;  // the failure's message, in the error text
  bool shown;           // shown through MensErro
};

std::function<void(std::vector<Values>&, std::vector<std::string>&)> set(std::size_t row, const char* column,
                                                                         Cell value) {
  return [=](std::vector<Values>& rows, std::vector<std::string>&) { rows[row][column] = value; };
}

// Only the name list shrinks. The rows keep their value, but the sheet is written by column name,
// so the column is absent altogether, which is a different case from an empty cell.
std::function<void(std::vector<Values>&, std::vector<std::string>&)> without(const char* column) {
  return [=](std::vector<Values>&, std::vector<std::string>& columns) { std::erase(columns, std::string(column)); };
}

TEST_F(ConversionTest, EveryCheckShowsItsMessageAndLeavesNoFile) {
  // Messages quote codes after conversion: region 99 is fitted to 099 and brand 77 to 00077, while
  // supplier and product lose their first character. A product typed as the number 1001234 is
  // therefore looked up as 001234.
  const Check checks[] = {
      {"region not registered", set(0, "REGIAO", "099"), "Região 099 GRANDE SAO PAULO não cadastrada.", true},
      {"region as a number, fitted to 3", set(0, "REGIAO", 99), "Região 099 GRANDE SAO PAULO não cadastrada.", true},
      {"validity start empty", set(0, "VALIDADE_INI", Cell()), "Data inicial não é uma data válida", true},
      {"validity start not a date", set(0, "VALIDADE_INI", "32/01/2024"), "Data inicial não é uma data válida", true},
      {"validity start missing", without("VALIDADE_INI"), "Data inicial não é uma data válida", true},
      {"validity end not a date", set(0, "VALIDADE_FIN", "abc"), "Data final não é uma data válida.", true},
      {"validity end missing", without("VALIDADE_FIN"), "Data final não é uma data válida.", true},
      {"buyer not registered: the cell as typed", set(0, "COMPRADOR", " 7"), "Comprador  7 MARIA SOUZA não cadastrado.",
       true},
      {"supplier not registered", set(0, "FORNECEDOR", "J99999999000199"), "Fornecedor 99999999000199 não cadastrado.",
       true},
      {"supplier cell without its first letter", set(0, "FORNECEDOR", "12345678000199"),
       "Fornecedor 2345678000199 não cadastrado.", true},
      {"product not registered", set(0, "PRODUTO", "X9999999"), "Produto 9999999 não cadastrado.", true},
      {"product as a number", set(0, "PRODUTO", 1001234), "Produto 001234 não cadastrado.", true},
      {"product of the second row", set(1, "PRODUTO", "X1001299"), "Produto 1001299 não cadastrado.", true},
      {"brand not registered",
       [](auto& rows, auto&) {
         // Changed on the second row, so the first product with its registered brand passes before
         // the failure comes.
         rows[1]["MARCA"] = "77";
         rows[1]["NOME_MARCA"] = "ACME";
       },
       "Marca 00077 ACME não cadastrada.", true},
      {"price not a number", set(0, "VRUN", "abc"), "Produto 1001234 com preço unitário inválido.", true},
      {"price empty", set(1, "VRUN", Cell()), "Produto 1001250 com preço unitário inválido.", true},
      {"price missing", without("VRUN"), "Produto 1001234 com preço unitário inválido.", true},
      {"price a boolean", set(0, "VRUN", Cell::boolean(true)), "Produto 1001234 com preço unitário inválido.", true},
      // Failures without a message of the conversion's own: the error text carries theirs.
      {"a product row's own start empty", set(1, "VALIDADE_INI", Cell()),
       "A coluna VALIDADE_INI está vazia na linha 3 da planilha.", false},
      {"a product row's own end not a date", set(1, "VALIDADE_FIN", "abc"),
       "O valor \"abc\" da coluna VALIDADE_FIN na linha 3 da planilha não é uma data válida.", false},
      {"names only, no data row", [](auto& rows, auto&) { rows.clear(); },
       "Não há linha de dados na planilha para ler a coluna REGIAO.", false},
      {"region column missing", without("REGIAO"), "Coluna REGIAO não encontrada na planilha.", false},
      {"product name column missing", without("NOME_PROD"), "Coluna NOME_PROD não encontrada na planilha.", false},
      {"brand name column missing, brand not registered",
       [](auto& rows, auto& columns) {
         // An unregistered brand would normally end in the message that quotes its name; with
         // NOME_MARCA gone, the missing column is reported instead and no message is shown.
         rows[0]["MARCA"] = "77";
         std::erase(columns, std::string("NOME_MARCA"));
       },
       "Coluna NOME_MARCA não encontrada na planilha.", false},
      {"notes column missing", without("OBS_FORNECEDOR"), "Coluna OBS_FORNECEDOR não encontrada na planilha.", false},
  };
  for (const Check& c : checks) {
    std::vector<Values> rows = workedExample();
    std::vector<std::string> columns = kColumns;
    c.change(rows, columns);
    const QString book = workbook(QStringLiteral("cot01.xlsx"), rows, columns);
    const QString message = QString::fromUtf8(c.message);
    EXPECT_EQ(convert(book), errorText(book, message)) << c.what;
    // The message box names the workbook it is about.
    EXPECT_EQ(shown(), c.shown ? QStringList{QStringLiteral("cot01.xlsx: ") + message} : QStringList()) << c.what;
    // This includes failures on the second product row: the first product was good, yet no partial
    // file may stay.
    EXPECT_EQ(folder(), QStringList{QStringLiteral("cot01.xlsx")}) << c.what << ": the quotation file remains";
    EXPECT_FALSE(sheetQuery()->Active()) << c.what;
  }
}

TEST_F(ConversionTest, AWorkbookThatDoesNotOpen) {
  const QString garbage = path(QStringLiteral("garbage.xlsx"));
  {
    // The inner block closes the file, so its bytes are on disk before it is copied under the .xls
    // name.
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no workbook");
  }
  const QString xlsGarbage = path(QStringLiteral("garbage.xls"));
  ASSERT_TRUE(QFile::copy(garbage, xlsGarbage));
  const QString plan1 = path(QStringLiteral("plan1.xlsx"));
  // Two sheets, neither named Sheet1, so the expected text has to list both in workbook order.
  sup::test::xlsx::writeXlsx(plan1.toStdString(),
                             {supplierSheet(workedExample(), kColumns, "Plan1"), sup::test::xlsx::Sheet{"Plan2", {}}});
  // Each case adds the sheet names it expects and the full stop.
  const QString noSheet1 =
      QStringLiteral("A pasta de trabalho não pode ser lida: não há a planilha \"Sheet1\"; o arquivo tem: ");
  struct Case {
    const char* what;
    QString book;
    QString message;
    bool shown;
  } cases[] = {
      // Both kinds report the reader's own message and show nothing: no advice to install
      // a provider that this system does not use.
      {".xlsx without Sheet1", plan1, noSheet1 + QStringLiteral("Plan1, Plan2."), false},
      {".xlsx that is no workbook", garbage,
       QStringLiteral("Arquivo não é uma pasta de trabalho .xlsx válida (não é um arquivo zip)."), false},
      {".xlsx that is not there", path(QStringLiteral("none.xlsx")), QStringLiteral("Arquivo não encontrado."), false},
      {".xls without Sheet1", copied("other-sheet.xls", QStringLiteral("plan1.xls")),
       noSheet1 + QStringLiteral("Plan1."), false},
      {".xls that is no workbook", xlsGarbage, QStringLiteral("Arquivo não é uma pasta de trabalho .xls válida."),
       false},
  };
  for (const Case& c : cases) {
    // Taken per case because the workbooks of all cases lie in the folder together; the one for
    // plan1.xls was copied while the table was being built.
    const QStringList before = folder();
    EXPECT_EQ(convert(c.book), errorText(c.book, c.message)) << c.what;
    EXPECT_EQ(shown(), c.shown ? QStringList{c.message} : QStringList()) << c.what;
    EXPECT_EQ(folder(), before) << c.what;
  }
}

TEST_F(ConversionTest, FailuresOutsideTheWorkbookEndInTheErrorTextToo) {
  const QString book = workbook(QStringLiteral("cot01.xlsx"), workedExample());

  // No database connection: the first look-up fails.
  sup::dtmDBGeral = nullptr;
  // The region look-up is the first query to run, so it is the one named in the text.
  EXPECT_EQ(convert(book),
            errorText(book, QStringLiteral("Erro na consulta qryRegiao: não há conexão com o banco de dados.")));
  // Must be restored here, since the conversions below need their look-ups to succeed.
  sup::dtmDBGeral = &db.module();

  // The output name is taken by a folder: the file cannot be created, the folder stays.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cot01.Cot")));
  const QString result = convert(book);
  // Only the beginning is compared; the rest of the text is left open.
  EXPECT_TRUE(result.startsWith(book + QStringLiteral(", com erro: \"Não foi possível criar o arquivo ")))
      << result.toStdString();
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("cot01.Cot"))).isDir());
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_FALSE(sheetQuery()->Active());
  // Frees the output name for the last conversion of this test.
  ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("cot01.Cot")));

  // A workbook whose own name ends in "Cot" would be its own quotation file: refused
  // before anything is deleted.
  const QString named = path(QStringLiteral("lista.Cot"));
  // Replacing the last three characters of lista.Cot by "Cot" gives the same path, so writing the
  // output would destroy the input.
  ASSERT_TRUE(QFile::copy(fixture("worked-example.xls"), named));
  EXPECT_EQ(convert(named),
            errorText(named, QStringLiteral("O arquivo de cotação %1 seria a própria pasta de trabalho.").arg(named)));
  EXPECT_EQ(bytes(named), bytes(fixture("worked-example.xls")));

  // After all that, the same workbook converts.
  EXPECT_EQ(bytes(convert(book)), golden());
}

}  // namespace
}  // namespace conversion_test
