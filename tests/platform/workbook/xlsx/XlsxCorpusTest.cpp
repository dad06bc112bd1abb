// Real workbooks written by Excel, LibreOffice and other writers, each read to the values
// that an independent reader gives (openpyxl, written down once by
// data/expected_from_openpyxl.py) or, where it fails, to what the file's cells hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "tests/platform/workbook/xlsx/XlsxTestSupport.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(XLSX_TEST_DATA_DIR) + "/" + name; }

struct CorpusCase {
  const char* file;
  const char* sheet;
  bool date1904;
  std::vector<std::string> rows;
};

const CorpusCase kCases[] = {
    // LibreOffice; custom formats yyyy\-mm\-dd (date), [hh]:mm:ss (elapsed time) and a
    // format 164 "General". openpyxl gives 10.632060185185185 for A3 through a time
    // value; the cell holds 10.6320601851852.
    {"calamine__date.xlsx",
     "Sheet1",
     false,
     {"0: D 44197 | N 15", "1: D 44198 | N 16", "2: D 10.6320601851852 | N 17"}},
    {"calamine__date_1904.xlsx",
     "Sheet1",
     true,
     {"0: D 42735 | N 15", "1: D 42736 | N 16", "2: D 10.6320601851852 | N 17"}},
    // Inline rich strings with a redundant <v>; C1 has a format and no value.
    {"calamine__inlineStr_with_value.xlsx",
     "Requirements",
     false,
     {"0: T NN | T Hierarchy |  | T Outline Number | T ID | T Name | T Type | T Description",
      "1: N 1 | T + |  | T 1. | T RQ11610 | T requirement | T Textual Requirement | T test"}},
    // The shared-strings part is named xl/SharedStrings.xml (openpyxl refuses the file).
    {"calamine__issue_419.xlsx", "Sheet1", false, {"0: T Hello"}},
    {"calamine__merge_cells.xlsx",
     "Sheet1",
     false,
     {"0: T Row Merge |  | T Not Merged", "1: T Column Merge | T Chunk Merged"}},
    // No dimension element; M/d/yyyy and M/d/yyyy H:mm:ss are dates, currency and
    // percentages are not.
    {"sheetjs__DataTypesFormats.xlsx",
     "Sheet1",
     false,
     {"0: T Date | D 44035", "1: T Date Time | D 44035.375", "2: T Currency | N 123", "3: T Percentage | N 0.9876",
      "4: T Fixed Decimal | N 456", "5: T Thousands Separator | N 7890"}},
    // Error cells, booleans and formulas with cached results of every type.
    {"sheetjs__ErrorTypes.xlsx",
     "RawErrors",
     false,
     {"0: T Error | T Bang | T Que | T Non | T Val | T ErrType | T Type | T ISERR | T ISNA | T ErrTypeIsErr",
      "1: E #NULL! | E #NULL! | T #NULL? | T #NULL | N 1 | N 1 | N 16 | B 1 | B 0 | B 0",
      "2: E #DIV/0! | E #DIV/0! | T #DIV/0? | T #DIV/0 | N 2 | N 2 | N 16 | B 1 | B 0 | B 0",
      "3: E #VALUE! | E #VALUE! | T #VALUE? | T #VALUE | N 3 | N 3 | N 16 | B 1 | B 0 | B 0",
      "4: E #REF! | E #REF! | T #REF? | T #REF | N 4 | N 4 | N 16 | B 1 | B 0 | B 0",
      "5: E #NAME? | T #NAME! | E #NAME? | T #NAME | N 5 | N 5 | N 16 | B 1 | B 0 | B 0",
      "6: E #NUM! | E #NUM! | T #NUM? | T #NUM | N 6 | N 6 | N 16 | B 1 | B 0 | B 0",
      "7: E #N/A | T #N/A! | T #N/A? | E #N/A | N 7 | N 7 | N 16 | B 0 | B 1 | B 0",
      "8: T #WTF | T #WTF! | T #WTF? | T #WTF | N 69 | E #N/A | N 2 | B 0 | B 0 | B 0",
      "9: N 123 | T 123! | T 123? | N 123 | N 123 | E #N/A | N 1 | B 0 | B 0 | B 0",
      "10: T foo | T foo! | T foo? | T foo | T foo | E #N/A | N 2 | B 0 | B 0 | B 0",
      "11: D 41923 | T 10/11/14! | T 10/11/14? | D 41923 | D 41923 | E #N/A | N 1 | B 0 | B 0 | B 0",
      "12: B 1 | T TRUE! | T TRUE? | B 1 | B 1 | E #N/A | N 4 | B 0 | B 0 | B 0",
      "13: T array | T array! | T array? | T array | T array | E #N/A | N 64 | B 0 | B 0 | B 0"}},
    // Shared strings made of rich-text runs.
    {"sheetjs__rich_text_stress.xlsx",
     "Sheet1",
     false,
     {"0: T normal | T this text is normal, sure enough", "1: T bold | T this text is bold, sure enough",
      "2: T italic | T this text is italicized sure enough", "3: T underline | T this text is underlined, sure enough",
      "4: T sz10 | T this text is sz10, sure enough", "5: T strike | T this text is stricken sure enough",
      "6: T subscript | T this text is subscripted sure enough",
      "7: T superscript | T this text is superscripted sure enough",
      "8: T outline | T this text is outlined sure enough", "9: T shadow | T this text is shadowed sure enough",
      "10: T 2underline | T this text is double underlined sure enough",
      "11: T accounting | T this text is accounting underlined sure enough",
      "12: T 2accounting | T this text is double accounting underlined sure enough",
      "14: T BIU | T lets try all combinations of BIU in cell"}},
    // A streaming writer: t="d" ISO date, inline strings, numFmt 0 redefined as "",
    // single-quoted r attributes (openpyxl refuses the file).
    {"sheetjs__xlsx-stream-d-date-cell.xlsx",
     "Sheet1",
     false,
     {"0: T String | T てすと | T &'\";<> | T &amp;", "1: T Integer | N 1 | N 2 | N -3",
      "2: T Float | N 1.5 | N 0.3 | N 1.23456789e+22", "3: T Boolean | B 1 | B 0", "4: T Date | D 41684.35264774306",
      "5: T 2 Decimals Built-in format #2 | N 1.5", "6: T Time Built-in format #18 | D 1.5",
      "7: T Percentage Built-in format #9 | N 0.5", "8: T Percentage Custom format | N 0.5",
      "9: T Duration 36 hours format #46 | D 1.5", "10: T Formula | T String1",
      "11: T A simple comment | T cell with comment", "12: T A full comment | T cell with comment"}},
};

TEST(XlsxCorpus, ReadsRealWorkbooksToTheIndependentValues) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    try {
      auto book = workbook::openXlsxFile(dataFile(c.file));
      EXPECT_EQ(book->date1904(), c.date1904);
      EXPECT_EQ(xlsxtest::dump(*book, c.sheet), c.rows);
    } catch (const workbook::Error& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(XlsxCorpus, CellsWithoutReferencesAreReadAsExcelPlacesThem) {
  // The same sheet from a writer that gives no r attributes, and as Excel saved it again.
  auto withoutReferences = workbook::openXlsxFile(dataFile("calamine__issue_261.xlsx"));
  auto savedByExcel = workbook::openXlsxFile(dataFile("calamine__issue_261_fixed_by_excel.xlsx"));
  ASSERT_EQ(withoutReferences->sheetNames(), std::vector<std::string>{"Some Sheet"});
  const auto rows = xlsxtest::dump(*withoutReferences, "Some Sheet");
  EXPECT_EQ(rows, xlsxtest::dump(*savedByExcel, "Some Sheet"));
  ASSERT_EQ(rows.size(), 55U);
  // Spot checks against openpyxl.
  EXPECT_EQ(rows[0], "0: T String Value 32");
  EXPECT_EQ(rows[1], "6: T String Value 29 | D 45000 |  |  |  | T String Value 43 | N 901");
  EXPECT_EQ(rows[4], "10: D 45000 | T   | T  ");
  EXPECT_EQ(rows[52], "59: T String Value 20 |  | T String Value 28 |  | N 938");
  EXPECT_EQ(rows[53], "60:  |  |  |  | T String Value 11 |  | N 939");
  EXPECT_EQ(rows[54], "65: T String Value 42 |  |  | T String Value 8");
}

TEST(XlsxCorpus, PasswordProtectedWorkbookIsRefused) {
  try {
    workbook::openXlsxFile(dataFile("calamine__pass_protected.xlsx"));
    FAIL() << "opened";
  } catch (const workbook::Error& e) {
    EXPECT_STREQ(e.what(), "A pasta de trabalho está protegida por senha.");
  }
  // The same from memory.
  EXPECT_EQ(xlsxtest::errorOf(xlsxtest::readFile(dataFile("calamine__pass_protected.xlsx"))),
            "A pasta de trabalho está protegida por senha.");
}

}  // namespace
