// The .ods reader on what office suites write: the worked example saved by a real office
// suite, and each kind of cell and text an OpenDocument sheet stores.

#include <gtest/gtest.h>

#include "platform/workbook/WorkbookFormats.h"
#include "platform/workbook/ods/OdsWorkbook.h"
#include "tests/platform/workbook/ods/OdsTestSupport.h"

namespace odstest {

// Opens the bytes and reads every sheet to its end, twice. Errors may come at opening, at
// openSheet or only while rows are read, so stopping earlier would miss some. The message is
// returned, or an empty string when all went well; exceptions other than workbook::Error pass
// through to the test.
std::string errorOf(const std::string& bytes, const workbook::ods::Limits& limits) {
  try {
    auto book = workbook::ods::openMemory(bytes, limits);
    for (const std::string& name : book->sheetNames()) {
      auto sheet = book->openSheet(name);
      workbook::Row row;
      while (sheet->next(row)) {
      }
      // The limits count per pass, so the second pass has to start its counts afresh and succeed
      // where the first did.
      sheet->rewind();
      while (sheet->next(row)) {
      }
    }
    return "";
  } catch (const workbook::Error& e) {
    return e.what();
  }
}

}  // namespace odstest

namespace {

using odstest::number;
using odstest::row;
using odstest::sheet;
using odstest::text;

// One string for each row that holds something: its number from zero, then the cells with a letter
// for the type (T text, N number, D date or time, B boolean, E error). An empty cell is a blank
// between bars, so the cells after it keep their column.
std::vector<std::string> rowsOf(const std::string& bytes) {
  auto book = workbook::openOdsMemory(bytes);
  return xlsxtest::dump(*book);
}

// Saved from tests/conversion/spreadsheet/data/worked-example.xls by an office suite
// ("--convert-to ods"): its sheet stands on 1,048,576 rows and 16,384 columns, nearly all of
// them empty repeats.
TEST(OdsReader, TheWorkedExampleAsAnOfficeSuiteSavesIt) {
  auto book = workbook::openOdsFile(SPREADSHEET_DATA_DIR "/worked-example.ods");
  EXPECT_EQ(book->sheetNames(), std::vector<std::string>{"Sheet1"});
  EXPECT_FALSE(book->date1904());
  const std::vector<std::string> rows = xlsxtest::dump(*book);
  // Three rows out of more than a million: the empty repeats give none. Asserted because the rows
  // are indexed below.
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0],
            "0: T REGIAO | T NOME_REGIAO | T VALIDADE_INI | T VALIDADE_FIN | T COMPRADOR | T NOME_COMPRADOR | "
            "T FORNECEDOR | T PRODUTO | T NOME_PROD | T MARCA | T NOME_MARCA | T VRUN | T OBS_FORNECEDOR");
  // Codes stored as text stay text, so 012 keeps its zero. Dates come as serial day numbers: 45352
  // is 1 March 2024 and 45382, thirty days later, is 31 March.
  EXPECT_EQ(rows[1],
            "1: T 012 | T GRANDE SAO PAULO | D 45352 | D 45382 | T COMPRAS01 | T MARIA SOUZA | T J12345678000199 | "
            "T X1001234 | T PARAFUSO SEXTAVADO 1/4 | T 12 | T FIXAFORTE | N 12.5 | T PRAZO DE ENTREGA 10 DIAS");
  EXPECT_EQ(rows[2],
            "2:  |  | D 45352 | D 45382 |  |  |  | T X1001250 | T ARRUELA LISA 1/4 | T 12 | T FIXAFORTE | N 0.35");
}

TEST(OdsReader, EveryKindOfCellReadsByItsStoredType) {
  const std::string cells =
      text("a") + number("-1.5E3") +
      "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
      "<table:table-cell office:value-type=\"currency\" office:currency=\"BRL\" office:value=\"12.5\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-01T12:00:00\"/>"
      "<table:table-cell office:value-type=\"time\" office:time-value=\"PT06H00M00S\"/>"
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
      "<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\"><text:p>#N/A</text:p>"
      "</table:table-cell>"
      "<table:table-cell office:value-type=\"string\" office:string-value=\"dado &amp; valor\"><text:p>x</text:p>"
      "</table:table-cell>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"1850-01-01\"><text:p>01/01/1850</text:p>"
      "</table:table-cell>";
  // Noon on 1 March 2024 is 45352.5, and six hours are a quarter of a day, 0.25. A string marked
  // as an error by its calcext type reads as one. The office:string-value attribute wins over the
  // paragraph x, and a date of 1850, before the serial numbers begin, falls back to its shown
  // text.
  EXPECT_EQ(rowsOf(sheet(row(cells))),
            std::vector<std::string>{"0: T a | N -1500 | N 0.25 | N 12.5 | D 45352.5 | D 0.25 | B 1 | E #N/A | "
                                     "T dado & valor | T 01/01/1850"});
}

TEST(OdsReader, TextKeepsItsSpacesTabsLinesAndSpansButNotItsNotes) {
  const std::string cell =
      "<table:table-cell office:value-type=\"string\">"
      "<office:annotation><text:p>nota do revisor</text:p></office:annotation>"
      "<text:p>A<text:s text:c=\"3\"/>B<text:tab/>C<text:line-break/>D <text:span text:style-name=\"T1\">negrito"
      "</text:span> <text:a xlink:href=\"http://x\">elo</text:a></text:p><text:p>segunda &lt;linha&gt;</text:p>"
      "</table:table-cell>";
  // The count of 3 gives three spaces between A and B. A line break and the start of a second
  // paragraph both become a newline, and the text of spans and links joins the rest. The
  // annotation's own paragraph is left out.
  EXPECT_EQ(rowsOf(sheet(row(cell))), std::vector<std::string>{"0: T A   B\tC\nD negrito elo\nsegunda <linha>"});
}

TEST(OdsReader, RepeatsGiveTheirRowsAndCells) {
  const std::string rows =
      "<table:table-header-rows>" + row(text("NOME") + text("VALOR")) + "</table:table-header-rows>" +
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>" +
      "<table:table-row-group><table:table-row table:number-rows-repeated=\"3\">"
      "<table:table-cell table:number-columns-repeated=\"2\"/>" +
      "<table:table-cell office:value-type=\"float\" office:value=\"7\" table:number-columns-repeated=\"2\"/>"
      "<table:covered-table-cell/>" +
      text("fim") +
      "<table:table-cell table:number-columns-repeated=\"16378\"/></table:table-row></table:table-row-group>" +
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>";
  // The header is row 0 and the two empty rows take 1 and 2, so the repeated row gives 3, 4 and 5.
  // The covered cell holds its column, which puts fim in the sixth. The trailing repeats fill the
  // sheet exactly: 6 + 1048570 rows and 6 + 16378 columns.
  EXPECT_EQ(rowsOf(sheet(rows)),
            (std::vector<std::string>{"0: T NOME | T VALOR", "3:  |  | N 7 | N 7 |  | T fim",
                                      "4:  |  | N 7 | N 7 |  | T fim", "5:  |  | N 7 | N 7 |  | T fim"}));
}

TEST(OdsReader, ASheetIsFoundByNameAmongOthersAndReadAgain) {
  const std::string bytes = odstest::package(
      odstest::content(odstest::table("Capa", row(text("capa"))) + odstest::table("Dados &amp; mais", row(text("x"))) +
                       odstest::table("SHEET1", row(text("um")) + row(number("2")))));
  auto book = workbook::openOdsMemory(bytes);
  EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Capa", "Dados & mais", "SHEET1"}));
  // The name is matched without regard to letter case: the file has SHEET1. It is also the last of
  // three tables, so the other two have to be passed over.
  auto sheet1 = book->openSheet("Sheet1");
  EXPECT_EQ(xlsxtest::dump(*sheet1), (std::vector<std::string>{"0: T um", "1: N 2"}));
  // The first dump read the sheet to its end; only after rewind does it give rows again.
  sheet1->rewind();
  EXPECT_EQ(xlsxtest::dump(*sheet1), (std::vector<std::string>{"0: T um", "1: N 2"}));
  try {
    book->openSheet("Plan9");
    // Reached only when nothing was thrown. FAIL returns from the test by default, so the handler
    // below does not take it for the expected error.
    FAIL() << "opened";
  } catch (const workbook::Error& e) {
    EXPECT_STREQ(e.what(),
                 "A pasta de trabalho não pode ser lida: não há a planilha \"Plan9\"; o arquivo tem: Capa, "
                 "Dados & mais, SHEET1.");
  }
}

TEST(OdsReader, CellsPastTheLimitOfColumnsAreNotKept) {
  auto book = workbook::openOdsMemory(sheet(row(text("a") + text("b") + text("c")) + row(text("") + text("só c"))));
  auto sheet1 = book->openSheet("Sheet1");
  // Set before the first row is read. With one column kept, b and c are dropped from the first
  // row. In the second the kept cell is an empty string, which still shows as a text cell and not
  // as a blank.
  sheet1->limitColumns(1);
  EXPECT_EQ(xlsxtest::dump(*sheet1), (std::vector<std::string>{"0: T a", "1: T "}));
}

}  // namespace
