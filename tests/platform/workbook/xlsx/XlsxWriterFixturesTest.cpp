// Workbooks written in the test by libxlsxwriter, in its normal and its constant-memory
// mode (which writes inline strings instead of shared ones).

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "tests/platform/workbook/xlsx/XlsxTestSupport.h"

namespace {

// The header row a supplier's workbook carries, and two of its data rows.
void writeQuotation(const std::string& path, bool constantMemory) {
  lxw_workbook_options options = {};
  // In constant-memory mode libxlsxwriter flushes a row once a later one is started, so the writes
  // below must go down each sheet in row order.
  options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  ASSERT_NE(book, nullptr);
  lxw_worksheet* first = workbook_add_worksheet(book, "Sheet1");
  lxw_worksheet* second = workbook_add_worksheet(book, "Outra");

  lxw_format* builtInDate = workbook_add_format(book);
  // This format is given by index, without a format string, so the reader has to know the built-in
  // date formats; the next ones have to be recognised from their text.
  format_set_num_format_index(builtInDate, 14);
  lxw_format* customDate = workbook_add_format(book);
  format_set_num_format(customDate, "dd/mm/yyyy");
  lxw_format* dateTime = workbook_add_format(book);
  // The bracketed locale prefix comes before the date letters and must not hide them.
  format_set_num_format(dateTime, "[$-416]dd/mm/yyyy hh:mm");
  lxw_format* elapsed = workbook_add_format(book);
  // An elapsed time counts as a date format too: the 1.5 written with it is expected back as "D
  // 1.5".
  format_set_num_format(elapsed, "[h]:mm:ss");
  lxw_format* price = workbook_add_format(book);
  // The colour name [Red] holds a "d" and the currency sign is quoted text. Neither may make this
  // a date format, so 12.5 is expected as "N 12.5".
  format_set_num_format(price, "\"R$\" #,##0.00;[Red]\\-\"R$\" #,##0.00");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);

  const char* names[] = {"REGIAO",         "NOME_REGIAO", "VALIDADE_INI",  "VALIDADE_FIN", "COMPRADOR",
                         "NOME_COMPRADOR", "FORNECEDOR",  "PRODUTO",       "NOME_PROD",    "MARCA",
                         "NOME_MARCA",     "VRUN",        "OBS_FORNECEDOR"};
  // The bound must match the number of names, which are also columns A to M of the sheet.
  for (lxw_col_t c = 0; c < 13; ++c) worksheet_write_string(first, 0, c, names[c], bold);

  lxw_datetime start = {2024, 3, 1, 0, 0, 0};
  lxw_datetime end = {2024, 3, 31, 0, 0, 0};
  worksheet_write_number(first, 1, 0, 12, nullptr);
  worksheet_write_string(first, 1, 1, "GRANDE SÃO PAULO", nullptr);
  worksheet_write_datetime(first, 1, 2, &start, builtInDate);
  worksheet_write_datetime(first, 1, 3, &end, customDate);
  // Written as a string so that the leading zeros survive; the reader must return it as text and
  // not as the number 7.
  worksheet_write_string(first, 1, 4, "007", nullptr);
  worksheet_write_string(first, 1, 5, "João Conceição", nullptr);
  worksheet_write_string(first, 1, 6, "J12345678000199", nullptr);
  worksheet_write_number(first, 1, 7, 1001234, nullptr);
  worksheet_write_string(first, 1, 8, "Açúcar refinado 1 kg", nullptr);
  worksheet_write_string(first, 1, 9, "M01", nullptr);
  worksheet_write_string(first, 1, 10, "Doce Vida", nullptr);
  worksheet_write_number(first, 1, 11, 12.5, price);
  worksheet_write_string(first, 1, 12, "entrega em 10 dias", nullptr);

  lxw_datetime noon = {2024, 3, 1, 12, 30, 0};
  // Columns 0 and 1 of this row are never written, and the reader must still put this value at
  // index 2, with empty cells before it.
  worksheet_write_datetime(first, 2, 2, &noon, dateTime);
  worksheet_write_number(first, 2, 3, 1.5, elapsed);
  worksheet_write_boolean(first, 2, 4, 1, nullptr);
  worksheet_write_boolean(first, 2, 5, 0, nullptr);
  worksheet_write_string(first, 2, 7, "X1001235", nullptr);
  // A cell with a format but no value, which must read as Empty just like one that was never
  // written.
  worksheet_write_blank(first, 2, 8, bold);
  // The last argument is the result stored beside the formula, and that is what the reader
  // reports. L2 is the 12.5 of the row above, so 25 fits the formula.
  worksheet_write_formula_num(first, 2, 11, "=L2*2", price, 25);
  worksheet_write_formula_str(first, 2, 12, "=M2&\"!\"", nullptr, "entrega em 10 dias!");
  // As a double this is 0.30000000000000004; at 16 significant digits it is written as 0.3.
  worksheet_write_number(first, 3, 11, 0.1 + 0.2, nullptr);
  worksheet_write_string(first, 3, 12, "linha\nnova & <marcas> \"aspas\"", nullptr);

  worksheet_write_string(second, 0, 0, "outra folha", nullptr);
  // Closing writes the file and frees the book with its sheets and formats. A failed ASSERT leaves
  // only this function, so the calling test would still go on to open the path.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// The writer keeps 16 significant digits: 12:30 and 0.1 + 0.2 come back as it wrote them.
const std::vector<std::string> kQuotationRows = {
    "0: T REGIAO | T NOME_REGIAO | T VALIDADE_INI | T VALIDADE_FIN | T COMPRADOR | T NOME_COMPRADOR | T FORNECEDOR | "
    "T PRODUTO | T NOME_PROD | T MARCA | T NOME_MARCA | T VRUN | T OBS_FORNECEDOR",
    "1: N 12 | T GRANDE SÃO PAULO | D 45352 | D 45382 | T 007 | T João Conceição | T J12345678000199 | N 1001234 | "
    "T Açúcar refinado 1 kg | T M01 | T Doce Vida | N 12.5 | T entrega em 10 dias",
    "2:  |  | D 45352.52083333334 | D 1.5 | B 1 | B 0 |  | T X1001235 |  |  |  | N 25 | T entrega em 10 dias!",
    "3:  |  |  |  |  |  |  |  |  |  |  | N 0.3 | T linha\nnova & <marcas> \"aspas\"",
};

// Both modes are held to the same expected rows: where the strings are stored must make no
// difference to what the reader returns.
TEST(XlsxWriterFixtures, ReadsWhatTheWriterWrote) {
  for (bool constantMemory : {false, true}) {
    SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
    xlsxtest::TempDir dir;
    const std::string path = dir.file("cotacao.xlsx").string();
    writeQuotation(path, constantMemory);
    auto book = workbook::openXlsxFile(path);
    EXPECT_FALSE(book->date1904());
    EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Sheet1", "Outra"}));
    EXPECT_EQ(xlsxtest::dump(*book), kQuotationRows);
    EXPECT_EQ(xlsxtest::dump(*book, "Outra"), std::vector<std::string>{"0: T outra folha"});
  }
}

TEST(XlsxWriterFixtures, Reads1904DateSystem) {
  // The writer knows no 1904 system: its workbook part is given the setting afterwards.
  xlsxtest::TempDir dir;
  const std::string path = dir.file("mac.xlsx").string();
  writeQuotation(path, false);
  std::string bytes = xlsxtest::readFile(path);
  std::string workbookPart;
  for (const auto& part : xlsxtest::unzip(bytes))
    if (part.name == "xl/workbook.xml") workbookPart = part.data;
  const std::size_t at = workbookPart.find("<workbookPr");
  ASSERT_NE(at, std::string::npos);
  // 11 is the length of "<workbookPr", so the attribute lands right after the element name and
  // before any others.
  workbookPart.insert(at + 11, " date1904=\"1\"");
  auto book = workbook::openXlsxMemory(xlsxtest::replacePart(bytes, "xl/workbook.xml", workbookPart));
  EXPECT_TRUE(book->date1904());
  // The dump shows raw serials, so the change of date system must leave 45352 as it is; only the
  // flag of the book tells a caller how to turn it into a day.
  EXPECT_EQ(xlsxtest::dump(*book), kQuotationRows) << "serials are read as stored";
}

}  // namespace
