// sup-headless compare, run as a program against the real server and a SQLite database with
// the three quotations of region 012: what it prints, what it writes and its exit code.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "platform/workbook/WorkbookReader.h"
#include "tests/server/support/MapQuotations.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/headless/HeadlessRun.h"

namespace {

using namespace appserver::test;

// One run of the command, with both streams already split into lines so that a test can index
// them. The -1 is no exit status a process can end with, so an unfilled outcome matches none of
// the expected codes.
struct Outcome {
  int exitCode = -1;
  QStringList out;
  QStringList err;  // the front end's own lines (error:, information:, usage)
};

// A file that does not open reads as empty, so an export that was not written fails its content
// check instead of stopping the test.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The database and the server are made once for the suite and shared by its tests. The settings
// file and the folder of the exports belong to one test, so no test finds another's files.
class HeadlessCompare : public ::testing::Test {
 protected:
  // The order matters: the server is built on the location of the database, and the quotations go
  // in through the url of the running server.
  static void SetUpTestSuite() {
    database_ = new TestDatabase(Engine::Sqlite);
    addMapRegister(*database_);
    server_ = new InProcessServer(testSettings(database_->location()));
    importMapQuotations(server_->url());
  }
  // The reverse of the set-up: the server goes before the database it was built on.
  static void TearDownTestSuite() {
    delete server_;
    delete database_;
  }
  void SetUp() override { writeSettings(QString()); }

  // The lines under [regional] of the settings file. The rate test also compares this pointer to
  // tell which workstation a case runs on, so its cases must name these constants and not repeat
  // the text.
  static constexpr const char* kBrazilian =
      "decimal=,\nthousands=.\ndateSeparator=/\ndateOrder=DMY\nshortDateFormat=dd/mm/yyyy";
  static constexpr const char* kAmerican =
      "decimal=.\nthousands=,\ndateSeparator=/\ndateOrder=MDY\nshortDateFormat=mm/dd/yyyy";

  // Replaces the whole file, so what an earlier call put in extra is gone. The extra text lands
  // after the [host] keys and must open with its own section, or its keys would be read as part of
  // that one.
  void writeSettings(const QString& extra, const char* regional = kBrazilian) {
    QFile ini(work_.filePath("client.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The location is "sqlite:" and then the path; the settings take the path alone.
    const QString path = QString::fromStdString(database_->location().substr(std::string("sqlite:").size()));
    // The last three texts go in with a single arg call, which fills %3 to %5 in one pass: a
    // percent sign and digit inside one of them is not taken for a place to fill.
    ini.write(QStringLiteral("[database]\ndriver=sqlite\npath=%1\n[server]\nhost=127.0.0.1\nport=%2\n"
                             "[regional]\n%3\n[host]\nmodules=%4\n%5")
                  .arg(path)
                  .arg(server_->port())
                  .arg(QString::fromLatin1(regional), QStringLiteral(SUP_BINARY_DIR "/modules"), extra)
                  .toUtf8());
  }

  // Each call starts the program anew, so settings written just before it are the ones it reads.
  Outcome run(const QStringList& arguments) const {
    const sup::test::HeadlessOutcome ran =
        sup::test::runHeadless(QStringList{"compare", "--settings", work_.filePath("client.ini")} + arguments);
    return {ran.exitCode, ran.outLines(), ran.messages()};
  }

  static TestDatabase* database_;
  static InProcessServer* server_;
  QTemporaryDir work_;
};

TestDatabase* HeadlessCompare::database_ = nullptr;
InProcessServer* HeadlessCompare::server_ = nullptr;

TEST_F(HeadlessCompare, PrintsTheMapAndExportsIt) {
  const QString xlsx = work_.filePath("mapa.xlsx"), csv = work_.filePath("mapa.csv");
  const Outcome o = run({"--region", "012", "--date", "2024-03-15", "--xlsx", xlsx, "--csv", csv});
  EXPECT_EQ(o.exitCode, 0) << o.err.join('\n').toStdString();
  // Six lines: the quotations' names, the column headings, three products and the summary.
  ASSERT_EQ(o.out.size(), 6) << o.out.join('\n').toStdString();
  EXPECT_TRUE(o.out[0].contains("EXEMPLO") && o.out[0].contains("OUTRA  ·  frete F") && o.out[0].contains("TERCEIRA"));
  EXPECT_TRUE(o.out[1].startsWith("Produto  Descrição"));
  // simplified() folds the padding between columns, so the widths are not part of this check. The
  // second figure of each offer is its cash price at 1% a month: for TERCEIRA 12,40 / 1,01 =
  // 12,2772, while OUTRA's 12,20 stays as it is and wins.
  EXPECT_EQ(
      o.out[2].simplified(),
      "1001234 PARAFUSO SEXTAVADO 1/4 00012 FIXAFORTE | 12,50 12,3150 | 12,20 12,2000 ★ Melhor F | 12,40 12,2772");
  // The mark follows the cash price, not the quoted one: 0,34825 is the lowest quoted, but 0,34825
  // / 1,01 prints as 0,3448, the same as EXEMPLO's 0,35 brought to cash, so both are marked as
  // tied.
  EXPECT_EQ(
      o.out[3].simplified(),
      "1001250 ARRUELA LISA 1/4 00012 FIXAFORTE | 0,35 0,3448 = Empate | 0,36 0,3600 F | 0,34825 0,3448 = Empate");
  EXPECT_EQ(o.out[5], "3 cotações · 3 produtos · taxa de 1,00% a.m. · 1 empate");
  // Compared as a whole list, so an additional message or another order of the two exports fails
  // too.
  EXPECT_EQ(o.err,
            (QStringList{"information: Mapa gravado em " + xlsx + ".", "information: Mapa gravado em " + csv + "."}));
  EXPECT_EQ(readAll(csv), readAll(QStringLiteral(SUP_SOURCE_DIR "/tests/map/golden/map-012.csv")));
  // A workbook is a zip archive, which begins with these two letters. Its cells are read in the
  // test of the columns.
  EXPECT_TRUE(readAll(xlsx).startsWith("PK"));

  // The files are there now: kept, and the export refused, unless --replace is given.
  for (const QString& path : {xlsx, csv}) {
    // Other text takes the place of both exports, so that a refused run that wrote even one of
    // them would show.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the buyer's own");
  }
  const Outcome kept = run({"--region", "012", "--date", "2024-03-15", "--xlsx", xlsx, "--csv", csv});
  EXPECT_EQ(kept.exitCode, 2);
  ASSERT_FALSE(kept.err.isEmpty());
  EXPECT_TRUE(kept.err[0].startsWith("error: ") && kept.err[0].contains("já existe")) << kept.err[0].toStdString();
  EXPECT_TRUE(kept.err.join('\n').contains("--replace")) << kept.err.join('\n').toStdString();
  EXPECT_EQ(readAll(xlsx), "the buyer's own");
  EXPECT_EQ(readAll(csv), "the buyer's own");
  const Outcome replaced = run({"--region", "012", "--date", "2024-03-15", "--xlsx", xlsx, "--csv", csv, "--replace"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err.join('\n').toStdString();
  EXPECT_EQ(readAll(csv), readAll(QStringLiteral(SUP_SOURCE_DIR "/tests/map/golden/map-012.csv")));
  EXPECT_TRUE(readAll(xlsx).startsWith("PK"));
  // Hidden files are counted as well: neither the refused run nor the replacing one may leave
  // another file with "mapa" in its name beside the two.
  EXPECT_EQ(QDir(work_.path()).entryList(QDir::Files | QDir::Hidden).filter("mapa").size(), 2);
}

TEST_F(HeadlessCompare, ExitCodesAndTheRateOfTheSettings) {
  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString lastLine;  // of standard output, or of the front end's messages for an error
  };
  // The dates sit on both sides of the end of validity: 31/03/2024 still finds the three
  // quotations, 2024-04-01 finds none. An ISO date is accepted on this workstation too, but the
  // messages give it back as day/month/year.
  const std::vector<Case> cases{
      {"the screen's date: the latest validity start",
       {"--region", "012"},
       0,
       "3 cotações · 3 produtos · taxa de 1,00% a.m. · 1 empate"},
      {"the date in the workstation's form",
       {"--region", "012", "--date", "31/03/2024"},
       0,
       "3 cotações · 3 produtos · taxa de 1,00% a.m. · 1 empate"},
      {"one buyer",
       {"--region", "012", "--buyer", "COMPRAS01", "--date", "2024-03-15"},
       0,
       "3 cotações · 3 produtos · taxa de 1,00% a.m. · 1 empate"},
      {"a buyer without quotations",
       {"--region", "012", "--buyer", "COMPRAS02", "--date", "2024-03-15"},
       1,
       "Nenhuma cotação da região 012 - GRANDE SAO PAULO válida em 15/03/2024."},
      {"a region without quotations",
       {"--region", "013", "--date", "2024-03-15"},
       1,
       "Nenhuma cotação da região 013 - CAMPINAS válida em 15/03/2024."},
      {"a date out of validity",
       {"--region", "012", "--date", "2024-04-01"},
       1,
       "Nenhuma cotação da região 012 - GRANDE SAO PAULO válida em 01/04/2024."},
      {"an unknown region", {"--region", "099"}, 2, "error: Região 099 não cadastrada."},
      {"an unknown buyer", {"--region", "012", "--buyer", "NINGUEM"}, 2, "error: Comprador NINGUEM não cadastrado."},
      {"not a date", {"--region", "012", "--date", "amanhã"}, 2, "error: Data inválida: amanhã."},
      {"no region", {"--date", "2024-03-15"}, 64, ""},
      {"an option without its value", {"--region"}, 64, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run(c.arguments);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.out.join('\n').toStdString() << o.err.join('\n').toStdString();
    // The exit code decides where the last line is looked for: 0 and 1 are answers and end on
    // standard output, 2 ends with its error message, and 64 ends with the usage, so those cases
    // leave lastLine empty.
    if (c.exitCode == 64) {
      ASSERT_FALSE(o.err.isEmpty());
      EXPECT_TRUE(o.err.last().startsWith("usage: sup-headless compare"));
    } else if (c.exitCode == 2) {
      ASSERT_FALSE(o.err.isEmpty());
      EXPECT_EQ(o.err.last(), c.lastLine);
    } else {
      ASSERT_FALSE(o.out.isEmpty());
      EXPECT_EQ(o.out.last(), c.lastLine);
    }
  }

  // The buyer's rate from the settings file; a value that is no rate is said and replaced.
  writeSettings("[quotationMap]\nmonthlyRatePercent=0\n");
  Outcome o = run({"--region", "012", "--date", "2024-03-15"});
  // Zero is a rate like any other, not a missing one. Without interest the cash price is the
  // quoted price, so 0,34825 beats 0,35 and the tie of the 1% map is gone.
  EXPECT_EQ(o.out.last(), "3 cotações · 3 produtos · taxa de 0,00% a.m. · 0 empates");
  writeSettings("[quotationMap]\nmonthlyRatePercent=muito\n");
  o = run({"--region", "012", "--date", "2024-03-15"});
  // A bad rate in the settings does not stop the command, unlike a bad --rate, which ends with 2.
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_TRUE(o.err.contains(
      "error: A taxa mensal das configurações (muito) não é um número entre 0 e 100; usada a de 1,00% a.m."));
  EXPECT_EQ(o.out.last(), "3 cotações · 3 produtos · taxa de 1,00% a.m. · 1 empate");
}

// The map's columns as each output lays them out: the print (the screen's table), the CSV's
// heading and the workbook's two heading rows name the same columns in the same order.
TEST_F(HeadlessCompare, TheFourOutputsAgreeOnColumns) {
  const QStringList product{"Produto", "Descrição", "Marca", "Nome da marca"};
  const QStringList offer{"Preço", "À vista", "Marcação"};
  const QStringList quotations{"EXEMPLO", "OUTRA", "TERCEIRA"};
  const QString xlsx = work_.filePath("mapa.xlsx"), csv = work_.filePath("mapa.csv");
  const Outcome o = run({"--region", "012", "--date", "2024-03-15", "--xlsx", xlsx, "--csv", csv});
  ASSERT_EQ(o.exitCode, 0) << o.err.join('\n').toStdString();
  ASSERT_EQ(o.out.size(), 6);

  // The print: the quotations over their groups, then the headings, group by group.
  const QStringList groups = o.out[0].split(" | ");
  // The product's block and one block for each of the three quotations.
  ASSERT_EQ(groups.size(), 4) << o.out[0].toStdString();
  EXPECT_EQ(groups[0].trimmed(), "");
  for (int q = 0; q < 3; ++q) EXPECT_TRUE(groups[q + 1].startsWith(quotations[q])) << groups[q + 1].toStdString();
  const QStringList headingGroups = o.out[1].split(" | ");
  ASSERT_EQ(headingGroups.size(), 4);
  // Headings such as "Nome da marca" and "À vista" hold single spaces, so only two or more blanks
  // separate columns.
  const QRegularExpression gap(QStringLiteral("\\s{2,}"));
  EXPECT_EQ(headingGroups[0].trimmed().split(gap), product);
  for (int q = 1; q < 4; ++q) EXPECT_EQ(headingGroups[q].trimmed().split(gap), offer);
  for (int r = 2; r < 5; ++r) EXPECT_EQ(o.out[r].split(" | ").size(), 4) << o.out[r].toStdString();

  // The CSV: the product's headings, then "<quotation> - <heading>"; every row as long.
  QStringList csvLines = QString::fromUtf8(readAll(csv)).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
  // The heading and three products. The byte order mark was taken off above, or the first cell
  // would not equal "Produto".
  ASSERT_EQ(csvLines.size(), 4);
  QStringList expectedCsv = product;
  for (const QString& q : quotations)
    expectedCsv << q + " - preço" << q + " - preço à vista a 1,00% a.m." << q + " - marcação";
  // Thirteen columns: 4 of the product and 3 for each of 3 quotations. The plain split counts on
  // no cell holding a semicolon.
  EXPECT_EQ(csvLines[0].split(';'), expectedCsv);
  for (const QString& line : csvLines) EXPECT_EQ(line.split(';').size(), expectedCsv.size()) << line.toStdString();

  // The workbook: the product's headings and the quotations' names on row 4, the groups'
  // headings on row 5.
  auto book = workbook::openXlsxFile(xlsx.toStdString());
  auto sheet = book->openSheet("Mapa");
  // Keyed by the sheet's own row index, which counts from 0, so row 4 is rows[3] even if the
  // reader passes over empty rows.
  std::map<unsigned, std::vector<std::string>> rows;
  workbook::Row row;
  while (sheet->next(row)) {
    std::vector<std::string> cells;
    // The text is copied into strings of its own, because the next call fills the same row object
    // again.
    for (const workbook::Cell& cell : row.cells) cells.emplace_back(cell.text);
    rows[row.index] = std::move(cells);
  }
  // Both rows are padded with empty text to the 13 columns, so a row that ends early compares
  // equal to one with blank cells at its end.
  std::vector<std::string> names(13), headings(13);
  for (size_t c = 0; c < 13; ++c) {
    if (c < rows[3].size()) names[c] = rows[3][c];
    if (c < rows[4].size()) headings[c] = rows[4][c];
  }
  std::vector<std::string> expectedNames, expectedHeadings;
  for (const QString& p : product) {
    expectedNames.push_back(p.toStdString());
    expectedHeadings.push_back("");
  }
  for (const QString& q : quotations) {
    for (int k = 0; k < 3; ++k) {
      // A quotation's name stands over the first of its three columns only; the other two are
      // blank.
      expectedNames.push_back(k == 0 ? q.toStdString() : "");
      expectedHeadings.push_back(offer[k].toStdString());
    }
  }
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(headings, expectedHeadings);
}

// The holders of each product's best mark in the printed map: "OUTRA | EXEMPLO=TERCEIRA | TERCEIRA".
std::string printedMarks(const QStringList& out) {
  // In the order of the printed groups: parts[0] is the product, so the group at q belongs to
  // suppliers[q - 1].
  const QStringList suppliers{"EXEMPLO", "OUTRA", "TERCEIRA"};
  QStringList products;
  // Starts after the two heading lines and stops before the summary: of six lines it reads 2, 3
  // and 4.
  for (qsizetype r = 2; r + 1 < out.size(); ++r) {
    const QStringList parts = out[r].split(" | ");
    QStringList holders;
    for (qsizetype q = 1; q < parts.size() && q <= suppliers.size(); ++q)
      if (parts[q].contains("★ Melhor") || parts[q].contains("= Empate")) holders << suppliers[q - 1];
    products << holders.join('=');
  }
  return products.join(" | ").toStdString();
}

// --rate as a buyer types it in "Taxa mensal", on a workstation writing 1,5 and on one writing 1.5.
TEST_F(HeadlessCompare, TheRateAsTypedOnBothRegionalSettings) {
  struct Case {
    const char* typed;
    const char* regional;
    int exitCode;
    const char* rate;  // of the summary line
    const char* marks;
  };
  // The second product shows the rate at work: TERCEIRA holds it at 0, ties with EXEMPLO at 1 and
  // loses it to EXEMPLO at 1,5. The Brazilian workstation also takes 1.5 with a point but refuses
  // 1.000; the American one refuses 1,5. For a refused rate the fourth value is the rate that is
  // kept.
  const std::vector<Case> cases{
      {"1,5", kBrazilian, 0, "1,50% a.m.", "OUTRA | EXEMPLO | TERCEIRA"},
      {"1.5", kBrazilian, 0, "1,50% a.m.", "OUTRA | EXEMPLO | TERCEIRA"},
      {"15", kBrazilian, 0, "15,00% a.m.", "EXEMPLO | EXEMPLO | TERCEIRA"},
      {"0", kBrazilian, 0, "0,00% a.m.", "OUTRA | TERCEIRA | TERCEIRA"},
      {"1.000", kBrazilian, 2, "1,00% a.m.", ""},
      {"1,2,5", kBrazilian, 2, "1,00% a.m.", ""},
      {"1.5", kAmerican, 0, "1.50% a.m.", "OUTRA | EXEMPLO | TERCEIRA"},
      {"1", kAmerican, 0, "1.00% a.m.", "OUTRA | EXEMPLO=TERCEIRA | TERCEIRA"},
      {"1,5", kAmerican, 2, "1.00% a.m.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.regional == kBrazilian ? " on 1,5" : " on 1.5"));
    // Written again for every case, since the regional settings decide both how the rate is read
    // and how the summary prints it.
    writeSettings(QString(), c.regional);
    const Outcome o = run({"--region", "012", "--date", "2024-03-15", "--rate", c.typed});
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err.join('\n').toStdString();
    if (c.exitCode == 2) {
      ASSERT_FALSE(o.err.isEmpty());
      EXPECT_EQ(o.err.last(),
                QStringLiteral("error: Taxa mensal inválida: \"%1\". Digite um número de 0 a 100 com até duas "
                               "casas decimais (por exemplo %2); mantida a taxa de %3")
                    .arg(c.typed, c.regional == kBrazilian ? "1,50" : "1.50", c.rate));
      // A refused rate prints no map at all, not one at the rate that is kept.
      EXPECT_TRUE(o.out.isEmpty());
      continue;
    }
    // Asserted first because printedMarks takes the lines by position.
    ASSERT_EQ(o.out.size(), 6) << o.out.join('\n').toStdString();
    EXPECT_TRUE(o.out.last().contains(QStringLiteral("taxa de ") + c.rate)) << o.out.last().toStdString();
    EXPECT_EQ(printedMarks(o.out), c.marks);
  }
}

}  // namespace
