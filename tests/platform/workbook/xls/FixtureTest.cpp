// Real workbooks: made by LibreOffice and gnumeric for these tests, and taken from other
// readers' test suites. The expected values were read once with an independent reader.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/platform/workbook/xls/ReadHelpers.h"

using namespace xlstest;

namespace {

using Lines = std::vector<std::string>;

// The directory comes from the build as a string-literal macro. The name may carry a subfolder, as
// in "fuzz/root-with-sibling.xls".
std::string dataPath(const std::string& name) { return std::string(XLS_TEST_DATA_DIR) + "/" + name; }

// Reads the file in binary mode, so that no byte is translated on the way. If the file cannot be
// opened, the stream insertion copies nothing and the result is an empty string. A missing fixture
// therefore shows up as a mismatch in the comparison and not as a file error.
std::string fileBytes(const std::string& name) {
  std::ifstream in(dataPath(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The expected lines have the form that readWhole gives: "[name]" for each sheet, then one line
// for each row the reader returns. A sheet without rows leaves only its heading, as "[Sheet2]" and
// "[Sheet3]" do in the biff 70 workbook.
struct FileCase {
  const char* file;
  Lines expected;
};

/// The two sheets of the LibreOffice workbook as the independent reader gave them; the
/// workbook saved with both streams holds the same cells.
Lines cotacaoSheets() {
  // Empty cells are left out of a line, so row 3 starts at C, while a text cell that holds an
  // empty string is kept, as "B=t:" in row 21. Numbers are in the shortest form that reads back to
  // the same double, hence 1e+15 beside 1234567.891. Dates stay serial numbers: 45351 is 29
  // February 2024, and 45657.99965277778 is 31 December 2024 at 23:59:30. Rows 32 and 33 have no
  // line because the reader does not return them.
  return {
      "[Sheet1]",
      "1: A=t:REGIAO B=t:NOME_REGIAO C=t:VALIDADE_INI D=t:VALIDADE_FIN E=t:COMPRADOR F=t:NOME_COMPRADOR G=t:FORNECEDOR "
      "H=t:PRODUTO I=t:NOME_PROD J=t:MARCA K=t:NOME_MARCA L=t:VRUN M=t:OBS_FORNECEDOR",
      "2: A=t:012 B=t:GRANDE SÃO PAULO C=d:45352 D=d:45382 E=t:COMP01 F=t:José da Conceição G=t:J12345678000199 "
      "H=t:X1001234 I=t:Açúcar refinado 1 kg J=t:00017 K=t:União L=n:12.345 M=t:Entrega em até 5 dias úteis",
      "3: C=d:45352 D=d:45383 H=n:1001234 I=t:Café torrado 500 g J=t:00021 K=t:Pilão L=n:24.69",
      "4: C=d:45352 D=d:45382 H=t:X1005678 I=t:Óleo de soja 900 ml J=t:00033 K=t:Soya L=n:0 M=t:Preço válido só à "
      "vista — “promoção” €",
      "5: M=t:Observação sem produto",
      "6: C=d:45352 D=d:45382 H=t:X1009999 I=t:Feijão carioca J=t:00040 K=t:Kicaldo L=t:abc",
      "[Tipos]",
      "1: A=t:inteiro B=n:42",
      "2: A=t:decimal B=n:0.1",
      "3: A=t:negativo B=n:-3.5",
      "4: A=t:grande B=n:1234567.891",
      "5: A=t:pequeno B=n:1e-10",
      "6: A=t:muito grande B=n:1e+15",
      "7: A=t:acentos B=t:ação",
      "8: A=t:euro B=t:€ 10,00",
      "9: A=t:chinês B=t:中文",
      "10: A=t:emoji B=t:😀",
      "11: A=t:longo B=t:" + std::string(300, 'x') + "é",
      "12: A=t:verdadeiro B=b:1",
      "13: A=t:falso B=b:0",
      "14: A=t:div0 B=e:#DIV/0!",
      "15: A=t:na B=e:#N/A",
      "16: A=t:num B=e:#VALUE!",
      "17: A=t:valor B=e:#VALUE!",
      "18: A=t:ref B=e:#REF!",
      "19: A=t:soma B=n:5",
      "20: A=t:texto B=t:abcd",
      "21: A=t:vazio B=t:",
      "22: A=t:data formula B=d:45351",
      "23: A=t:data B=d:45351",
      "24: A=t:data iso B=d:44197",
      "25: A=t:hora B=d:0.5",
      "26: A=t:data e hora B=d:45657.99965277778",
      "27: A=t:data curta B=d:44016",
      "28: A=t:duração B=d:1.25",
      "29: A=t:percentual B=n:0.25",
      "30: A=t:moeda B=n:10.5",
      "31: A=t:vermelho B=n:-2",
      "34: A=t:lacuna F=t:F",
  };
}

}  // namespace

// Reads each fixture from memory and compares all its sheets in one go. Since readWhole turns a
// workbook::Error into a single "error: ..." line, a file that is wrongly refused shows as a
// difference in the lines and the remaining files are still checked.
TEST(XlsFixtures, ReadToTheValuesOfAnIndependentReader) {
  // Serials are expected as the file stores them, not moved to a common date system. The two
  // libxls date files show it: 36526 counted from 1900 and 35064 counted from 1904 are both 1
  // January 2000, 1462 days apart in number. In the biff 50 workbook, characters outside codepage
  // 1252 are expected as question marks, two for the Chinese text and one for the emoji, while the
  // euro sign and the curly quotes survive because that codepage has them.
  const FileCase cases[] = {
      // biff 80, datemode 0, codepage 1200
      {"cotacao.xls", cotacaoSheets()},
      {"cotacao-dupla.xls", cotacaoSheets()},  // the BIFF8 stream is read: its Chinese text and emoji survive
      // biff 50, datemode 0, codepage 1252
      {"cotacao-biff5.xls",
       {
           "[Sheet1]",
           "1: A=t:REGIAO B=t:NOME_REGIAO C=t:VALIDADE_INI D=t:VALIDADE_FIN E=t:COMPRADOR F=t:NOME_COMPRADOR "
           "G=t:FORNECEDOR H=t:PRODUTO I=t:NOME_PROD J=t:MARCA K=t:NOME_MARCA L=t:VRUN M=t:OBS_FORNECEDOR",
           "2: A=t:012 B=t:GRANDE SÃO PAULO C=d:45352 D=d:45382 E=t:COMP01 F=t:José da Conceição G=t:J12345678000199 "
           "H=t:X1001234 I=t:Açúcar refinado 1 kg J=t:00017 K=t:União L=n:12.345 M=t:Entrega em até 5 dias úteis",
           "3: C=d:45352 D=d:45383 H=n:1001234 I=t:Café torrado 500 g J=t:00021 K=t:Pilão L=n:24.69",
           "4: C=d:45352 D=d:45382 H=t:X1005678 I=t:Óleo de soja 900 ml J=t:00033 K=t:Soya L=n:0 M=t:Preço válido só à "
           "vista — “promoção” €",
           "5: M=t:Observação sem produto",
           "6: C=d:45352 D=d:45382 H=t:X1009999 I=t:Feijão carioca J=t:00040 K=t:Kicaldo L=t:abc",
           "[Tipos]",
           "1: A=t:inteiro B=n:42",
           "2: A=t:decimal B=n:0.1",
           "3: A=t:negativo B=n:-3.5",
           "4: A=t:grande B=n:1234567.891",
           "5: A=t:pequeno B=n:1e-10",
           "6: A=t:muito grande B=n:1e+15",
           "7: A=t:acentos B=t:ação",
           "8: A=t:euro B=t:€ 10,00",
           "9: A=t:chinês B=t:??",
           "10: A=t:emoji B=t:?",
           "11: A=t:longo B=t:" + std::string(300, 'x') + "é",
           "12: A=t:verdadeiro B=b:1",
           "13: A=t:falso B=b:0",
           "14: A=t:div0 B=e:#DIV/0!",
           "15: A=t:na B=e:#N/A",
           "16: A=t:num B=e:#VALUE!",
           "17: A=t:valor B=e:#VALUE!",
           "18: A=t:ref B=e:#REF!",
           "19: A=t:soma B=n:5",
           "20: A=t:texto B=t:abcd",
           "21: A=t:vazio B=t:",
           "22: A=t:data formula B=d:45351",
           "23: A=t:data B=d:45351",
           "24: A=t:data iso B=d:44197",
           "25: A=t:hora B=d:0.5",
           "26: A=t:data e hora B=d:45657.99965277778",
           "27: A=t:data curta B=d:44016",
           "28: A=t:duração B=d:1.25",
           "29: A=t:percentual B=n:0.25",
           "30: A=t:moeda B=n:10.5",
           "31: A=t:vermelho B=n:-2",
           "34: A=t:lacuna F=t:F",
       }},
      // biff 80, datemode 1, codepage 1200
      {"datas-1904.xls",
       {
           "[Sheet1]",
           "1: A=d:42735 B=d:43889.5",
       }},
      // biff 80, datemode 0, codepage 1200
      {"libxls__dates-1900.xls",
       {
           "[Sheet1]",
           "1: A=d:36526 B=d:36526 C=d:36526 D=d:36526 E=d:36526",
       }},
      // biff 80, datemode 1, codepage 1200
      {"libxls__dates-1904.xls",
       {
           "[Sheet1]",
           "1: A=d:35064 B=d:35064 C=d:35064 D=d:35064 E=d:35064",
       }},
      // biff 80, datemode 1, codepage 1200
      {"libxls__types.xls",
       {
           "[guess_me]",
           "1: A=t:blank B=t:boolean C=t:date D=t:numeric E=t:text",
           "2: B=b:1 C=d:41331 D=n:1 E=t:hello",
           "3: B=b:0 C=d:41332 D=n:2 E=t:world",
           "5: B=b:1 C=d:41332 D=n:3 E=t:HELLO",
           "6: B=b:0 C=d:41331 D=n:6 E=t:wor",
           "[guess_max]",
           "1: A=t:string_in_row_3",
           "2: A=n:1",
           "3: A=n:2",
           "4: A=t:ab",
           "[smorgasbord]",
           "1: A=t:text B=t:hello world",
           "2: A=t:text formula B=t:HELLO WORLD",
           "3: A=t:blank",
           "4: A=t:double B=n:1.3",
           "5: A=t:integer B=n:0",
           "6: A=t:numeric formula B=n:1.6900000000000002",
           "7: A=t:boolean true B=b:1",
           "8: A=t:boolean false B=b:0",
           "9: A=t:boolean formula true B=b:1",
           "10: A=t:boolean formula false B=b:0",
           "11: A=t:date B=d:40964",
           "12: A=t:date formula B=d:40969",
           "13: A=t:error #N/A explicit B=e:#N/A",
           "14: A=t:error #N/A formula B=e:#N/A",
           "15: A=t:error #NAME? B=e:#NAME?",
           "16: A=t:error #VALUE! B=e:#VALUE!",
           "17: A=t:error #DIV/0! B=e:#DIV/0!",
           "18: A=t:error #REF B=e:#REF!",
           "19: A=t:error #NUM! B=e:#NUM!",
           "20: A=t:error  #NULL! B=e:#NULL!",
           "[logical_coercion]",
           "1: A=t:logical B=t:explanation",
           "2: A=b:1 B=t:static logical",
           "3: A=b:0 B=t:static logical",
           "4: A=b:1 B=t:formula logical",
           "5: A=b:0 B=t:formula logical",
           "6: A=t:true B=t:string logical",
           "7: A=t:false B=t:string logical",
           "8: A=t:true B=t:string logical",
           "9: A=t:false B=t:string logical",
           "10: A=t:T B=t:string logical",
           "11: A=t:F B=t:string logical",
           "12: A=t:True B=t:string logical",
           "13: A=t:False B=t:string logical",
           "14: A=t:cabbage B=t:string not logical",
           "15: B=t:blank",
           "16: A=n:0 B=t:numeric",
           "17: A=n:1 B=t:numeric",
           "18: A=d:40908 B=t:date",
           "[date_coercion]",
           "1: A=t:date",
           "2: A=d:41051",
           "4: A=b:1",
           "5: A=t:cabbage",
           "6: A=n:4.3",
           "7: A=n:39448",
           "8: A=d:39335",
           "[numeric_coercion]",
           "1: A=t:numeric",
           "2: A=n:1",
           "3: A=t:72",
           "5: A=b:1",
           "6: A=d:40534",
           "7: A=t:cabbage",
           "8: A=n:10",
           "[text_coercion]",
           "1: A=t:text B=t:explanation",
           "2: A=t:cabbage B=t:text",
           "3: B=t:blank",
           "4: A=t:F B=t:logical F",
           "5: A=b:1 B=t:boolean",
           "6: A=n:1.3 B=t:floating point",
           "7: A=d:41175 B=t:date",
           "8: A=t:foo B=t:text",
           "9: A=n:36436153 B=t:student number",
       }},
      // biff 80, datemode 0, codepage 1200
      {"sheetjs__ErrorTypes.xls",
       {
           "[RawErrors]",
           "1: A=t:Error B=t:Bang C=t:Que D=t:Non E=t:Val F=t:ErrType G=t:Type H=t:ISERR I=t:ISNA J=t:ErrTypeIsErr",
           "2: A=e:#NULL! B=e:#NULL! C=t:#NULL? D=t:#NULL E=n:1 F=n:1 G=n:16 H=b:1 I=b:0 J=b:0",
           "3: A=e:#DIV/0! B=e:#DIV/0! C=t:#DIV/0? D=t:#DIV/0 E=n:2 F=n:2 G=n:16 H=b:1 I=b:0 J=b:0",
           "4: A=e:#VALUE! B=e:#VALUE! C=t:#VALUE? D=t:#VALUE E=n:3 F=n:3 G=n:16 H=b:1 I=b:0 J=b:0",
           "5: A=e:#REF! B=e:#REF! C=t:#REF? D=t:#REF E=n:4 F=n:4 G=n:16 H=b:1 I=b:0 J=b:0",
           "6: A=e:#NAME? B=t:#NAME! C=e:#NAME? D=t:#NAME E=n:5 F=n:5 G=n:16 H=b:1 I=b:0 J=b:0",
           "7: A=e:#NUM! B=e:#NUM! C=t:#NUM? D=t:#NUM E=n:6 F=n:6 G=n:16 H=b:1 I=b:0 J=b:0",
           "8: A=e:#N/A B=t:#N/A! C=t:#N/A? D=e:#N/A E=n:7 F=n:7 G=n:16 H=b:0 I=b:1 J=b:0",
           "9: A=t:#WTF B=t:#WTF! C=t:#WTF? D=t:#WTF E=n:69 F=e:#N/A G=n:2 H=b:0 I=b:0 J=b:0",
           "10: A=n:123 B=t:123! C=t:123? D=n:123 E=n:123 F=e:#N/A G=n:1 H=b:0 I=b:0 J=b:0",
           "11: A=t:foo B=t:foo! C=t:foo? D=t:foo E=t:foo F=e:#N/A G=n:2 H=b:0 I=b:0 J=b:0",
           "12: A=d:41923 B=t:10/11/14! C=t:10/11/14? D=d:41923 E=d:41923 F=e:#N/A G=n:1 H=b:0 I=b:0 J=b:0",
           "13: A=b:1 B=t:TRUE! C=t:TRUE? D=b:1 E=b:1 F=e:#N/A G=n:4 H=b:0 I=b:0 J=b:0",
           "14: A=t:array B=t:array! C=t:array? D=t:array E=t:array F=e:#N/A G=n:64 H=b:0 I=b:0 J=b:0",
       }},
      // biff 80, datemode 0, codepage 1200
      {"sheetjs__RkNumber.xls",
       {
           "[RkNumber]",
           "1: A=t:fX100 B=t:fInt C=t:sample",
           "2: A=t:0 B=t:0 C=n:1e+07",
           "3: A=t:0 B=t:1 C=n:1200455",
           "4: A=t:1 B=t:0 C=n:0.01",
           "5: A=t:1 B=t:1 C=n:12004.55",
       }},
      // biff 70, datemode 0, codepage 1252
      {"sheetjs__biff5_text_and_numbers.xls",
       {
           "[Sheet1]",
           "1: A=t:English B=t:Hello C=t:World",
           "2: A=t:Hebrew B=t:???? C=t:????",
           "4: A=n:1337 B=n:13.37 C=n:1337",
           "[Sheet2]",
           "[Sheet3]",
       }},
  };
  for (const auto& c : cases) {
    // All files share one expectation, so without the trace a failure would not tell which
    // workbook it came from.
    SCOPED_TRACE(c.file);
    EXPECT_EQ(readWhole(fileBytes(c.file)), c.expected);
  }
}

// The dumps compared above never print the date system, so a wrong date1904 flag would pass there
// unseen. It is checked here on its own, since a caller that trusts a wrong flag would place each
// date 1462 days off.
TEST(XlsFixtures, DateSystemAndVersionOfRealFiles) {
  const struct {
    const char* file;
    bool date1904;
  } cases[] = {{"cotacao.xls", false},           {"cotacao-biff5.xls", false},
               {"datas-1904.xls", true},         {"libxls__dates-1900.xls", false},
               {"libxls__dates-1904.xls", true}, {"libxls__types.xls", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // This opens from disk, where the test above opens from memory. The workbook is a temporary
    // that lives until the end of the statement, long enough for the flag to be read.
    EXPECT_EQ(workbook::openXlsFile(dataPath(c.file))->date1904(), c.date1904);
  }
}

// BIFF8 limits a record to 8224 bytes of data, so a large string table goes on in CONTINUE records
// that can cut a string anywhere. The texts here hold an en dash or a euro sign, which do not fit
// the format's one-byte characters, so they are stored with two bytes each. The 1500 rows then
// give far more text than one record can take.
TEST(XlsFixtures, SharedStringsOverManyContinueRecords) {
  auto book = workbook::openXlsFile(dataPath("muitos-textos.xls"));
  auto sheet = book->openSheet("Sheet1");
  workbook::Row row;
  // Both the index the next row must have and, after the loop, the number of rows read. Row
  // indexes start at 0.
  std::uint32_t expected = 0;
  while (sheet->next(row)) {
    SCOPED_TRACE(row.index);
    // Fatal, because after one skipped or repeated row the counter would disagree with all the
    // rows that follow and bury the first failure.
    ASSERT_EQ(row.index, expected);
    const std::uint32_t r = row.index;
    // The text depends on the row number, so a string taken from a neighbouring table entry is
    // noticed. Row 3 holds "Item 3 € preço" and row 4 holds "Produto nº 4 – açúcar".
    const std::string text =
        r % 3 != 0 ? "Produto nº " + std::to_string(r) + " – açúcar" : "Item " + std::to_string(r) + " € preço";
    // Must come before the two index accesses below, which do no bounds check of their own.
    ASSERT_GE(row.cells.size(), 2u);
    EXPECT_EQ(row.cells[0].text, text);
    // Exact comparison is right here: multiples of 1.5 up to 2248.5 have an exact double value.
    EXPECT_EQ(row.cells[1].number, r * 1.5);
    // Only the first row has a third cell. Its 5004 characters take 10008 bytes at two bytes each,
    // more than one record holds, so this string is sure to run over a record boundary.
    if (r == 0) {
      std::string longText;
      for (int i = 0; i < 5000; ++i) longText += "ç";
      // Uses at() because the size check above only promises two cells. A missing third cell then
      // throws and fails the test.
      EXPECT_EQ(row.cells.at(2).text, longText + "€fim");
    }
    ++expected;
  }
  // Without this count, a sheet that ended early, or gave no rows at all, would pass the loop
  // without a complaint.
  EXPECT_EQ(expected, 1500u);
}

// Each file is refused with its exact message, once from memory and once from disk. The protected
// .xlsx belongs among these cases because an encrypted .xlsx is wrapped in a compound file, the
// container that .xls files use too.
TEST(XlsFixtures, RefusesRealFilesThatAreNoReadableWorkbook) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"sheetjs__password_2002_40_xor.xls", "A pasta de trabalho está protegida por senha."},
      {"calamine__pass_protected.xlsx", "A pasta de trabalho está protegida por senha."},
      {"calamine__too_small.xls", "Arquivo não é uma pasta de trabalho .xls válida."},
      {"libxls__xls2csv_ole_read_MSAT_772.xls",
       "Pasta de trabalho danificada: cadeia de setores em laço ou fora do arquivo."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A single line is expected even if the error came late: readWhole drops the sheets it has
    // gathered once an Error is thrown.
    EXPECT_EQ(readWhole(fileBytes(c.file)), Lines{std::string("error: ") + c.message});
    try {
      // Stricter than the check above: opening alone has to throw, as no sheet is read here.
      workbook::openXlsFile(dataPath(c.file));
      // Not fatal, so the other files are still tried when one of them opens.
      ADD_FAILURE() << "opened from disk";
    } catch (const workbook::Error& e) {
      // Compares the characters of the two messages. EXPECT_EQ on two C strings would compare
      // their addresses.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Inputs that the fuzzer found to fail in a way other than a clean workbook::Error; each is
// now refused cleanly (under the sanitizers of the asan build, a leak or a bad access fails).
TEST(XlsFixtures, FuzzerFindings) {
  // A new finding needs its file under the data directory and the full message expected for it.
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      // The container library leaked the directory entries of the root's siblings.
      {"fuzz/root-with-sibling.xls", "Pasta de trabalho danificada: diretório interno inválido."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(readWhole(fileBytes(c.file)), Lines{std::string("error: ") + c.message});
  }
}
