// Workbooks of shapes that writers other than Excel produce, built in the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "tests/platform/workbook/xlsx/XlsxTestSupport.h"

namespace {

using xlsxtest::Package;

// One workbook to build and what reading it must give. A new shape needs only another entry in
// shapeCases(), since the test loop treats all entries alike.
struct ShapeCase {
  // Goes into the failure trace, which is how a failing entry is told from the others in the one
  // loop.
  const char* name;
  // Filled by position in the cases: sheet rows, shared string items, styles, the 1904 flag, the
  // deflate flag, then extra sheet XML such as a dimension. Trailing members that are left out
  // keep their defaults, so a case that needs a late one must spell out those before it.
  Package package;
  // One line for each row that holds a value, as zero-based row index, colon, then cells joined by
  // " | ". The letters are N number, T text, B boolean, D date and E error. A gap before a later
  // value stays as an empty cell: a row 3 starting at C3 gives "2:  |  | N 1". Rows without values
  // have no line at all.
  std::vector<std::string> rows;
};

// A cell's s attribute counts from zero into cellXfs: 1 uses built-in date format 15, 2 the custom
// dd/mm/yyyy, 3 a plain number code, 5 the elapsed time format 46. Index 4 uses id 14, normally a
// date, but numFmts gives it the code 0.00, so the cell must read as a number. The two xf entries
// in cellStyleXfs must not be counted: if they were, s="2" would land on the General format and "D
// 3" would come out as "N 3".
const char* const kStyles =
    "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\"/><numFmt numFmtId=\"14\" formatCode=\"0.00\"/></numFmts>"
    "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/></cellStyleXfs>"
    "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"15\"/><xf numFmtId=\"164\"><alignment/></xf>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"14\"/><xf numFmtId=\"46\"/></cellXfs>";

// Row 1048576 with one number in its last column, in the form of xlsxtest::dump.
std::string lastCellRow() {
  // The dump counts rows from zero, so row 1048576 carries index 1048575.
  std::string line = "1048575: ";
  // Adds 16382 separators; the return adds one more. That makes 16383 separators for 16384
  // columns, all empty but the last, XFD.
  for (int i = 1; i < 16383; ++i) line += " | ";
  return line + " | N 1";
}

// Expected values follow from the input. 2021-01-01 is serial 44197 in the 1900 system, noon adds
// 0.5, and the 1904 system is 1462 days lower, giving 42735. 1899-12-31 stays text there. In
// shared strings, _x005F_ stands for an underscore, so _x005F_x0041_ yields the literal _x0041_
// and not A. Two surrogate escapes join into one character, a lone one becomes U+FFFD, and _x00D_
// with three digits is left alone. Phonetic runs never join the text. Style indexes 99 and x match
// no format, so those cells stay numbers.
std::vector<ShapeCase> shapeCases() {
  return {
      {"rows and cells without references are placed by counters",
       {"<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>a</t></is></c></row><row><c><v>2</v></c></row>"},
       {"0: N 1 | T a", "1: N 2"}},
      {"references and counters mixed, lower-case letters",
       {"<row r=\"3\"><c r=\"C3\"><v>1</v></c><c><v>2</v></c></row><row><c r=\"b4\"/><c><v>3</v></c></row>"},
       {"2:  |  | N 1 | N 2", "3:  |  | N 3"}},
      {"inline rich string with phonetic runs",
       {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"11\"/></rPr><t>Pre</t></r>"
        "<r><t xml:space=\"preserve\"> ço</t></r><rPh sb=\"0\" eb=\"1\"><t>ぷれ</t></rPh>"
        "<phoneticPr fontId=\"1\"/></is></c></row>"},
       {"0: T Pre ço"}},
      {"shared strings: escapes, references, runs, phonetic runs, empty items",
       {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"F1\" t=\"s\"><v>5</v></c>"
        "<c r=\"G1\" t=\"s\"><v>6</v></c></row>",
        "<si><t>linha_x000D__x000A_nova</t></si><si><r><t>x</t></r><rPh><t>y</t></rPh><r><t>z</t></r></si>"
        "<si><t>_x005F_x0041_ e _x0041_ e _x00e9_</t></si><si><t>&lt;&amp;&#233;&#x4E2D;&quot;&apos;&gt;</t></si>"
        "<si><t>_xD83D__xDE00_ _xD83D_ _x00D_</t></si><si/><si><t><![CDATA[<b>&amp;]]></t></si>"},
       {"0: T linha\r\nnova | T xz | T _x0041_ e A e é | T <&é中\"'> | T 😀 \xEF\xBF\xBD _x00D_ | T  | T <b>&amp;"}},
      {"formula text, booleans, errors, an empty formula result",
       {"<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
        "<c r=\"C1\" t=\"b\"><v>0</v></c><c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c r=\"E1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"F1\"><f>1+1</f><v>2</v></c></row>"},
       {"0: T ab | B 1 | B 0 | E #DIV/0! | T  | N 2"}},
      {"numbers in every notation; cells without a value end no row",
       {"<row r=\"1\"><c r=\"A1\"><v>1.5E+3</v></c><c r=\"B1\" t=\"n\"><v> 42 </v></c><c r=\"C1\"><v>-0.25</v></c>"
        "<c r=\"D1\"><v>+7</v></c><c r=\"E1\" s=\"0\"/><c r=\"F1\"><v></v></c><c r=\"G1\" t=\"s\"/></row>"},
       {"0: N 1500 | N 42 | N -0.25 | N 7"}},
      {"a row whose cells hold no value is passed over",
       {"<row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\"><f>X</f></c></row><row r=\"2\" spans=\"1:1\"/>"
        "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"},
       {"2: N 1"}},
      {"cells out of order and repeated: the last one counts",
       {"<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"A1\"><v>1</v></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>first</t></is></c><c r=\"B1\" "
        "t=\"inlineStr\"><is><t>second</t></is></c></row>"},
       {"0: N 1 | T second | N 3"}},
      {"each cell by its own type, whatever the other rows of its column hold",
       {"<row r=\"1\"><c r=\"A1\"><v>1001234</v></c></row><row r=\"2\"><c r=\"A2\" "
        "t=\"inlineStr\"><is><t>X1001234</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c></row><row r=\"4\"><c r=\"A4\" t=\"str\"><v>1001234</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"d\"><v>2021-01-01</v></c></row>"},
       {"0: N 1001234", "1: T X1001234", "2: B 1", "3: T 1001234", "4: D 44197"}},
      {"t=\"d\" cells in the 1900 system; text that is no date is kept",
       {"<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2021-01-01T12:00:00</v></c><c r=\"B1\" "
        "t=\"d\"><v>2021-01-01T06:00:00Z</v></c>"
        "<c r=\"C1\" t=\"d\"><v>12:00:00</v></c><c r=\"D1\" t=\"d\"><v>não é data</v></c><c r=\"E1\" "
        "t=\"d\"><v>1899-12-31</v></c></row>"},
       {"0: D 44197.5 | D 44197.25 | D 0.5 | T não é data | T 1899-12-31"}},
      {"t=\"d\" cells in the 1904 system",
       {"<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2021-01-01</v></c><c r=\"B1\" t=\"d\"><v>1904-01-01</v></c></row>", "", "",
        true},
       {"0: D 42735 | D 0"}},
      {"date formats by cell format: built-in ids, custom codes, codes given for built-in ids",
       {"<row r=\"1\"><c r=\"A1\" s=\"0\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c><c r=\"C1\" s=\"2\"><v>3</v></c>"
        "<c r=\"D1\" s=\"3\"><v>4</v></c><c r=\"E1\" s=\"4\"><v>5</v></c><c r=\"F1\" s=\"5\"><v>6</v></c>"
        "<c r=\"G1\" s=\"99\"><v>7</v></c><c r=\"H1\" s=\"x\"><v>8</v></c><c r=\"I1\" s=\"2\" "
        "t=\"inlineStr\"><is><t>t</t></is></c></row>",
        "", kStyles},
       {"0: N 1 | D 2 | D 3 | N 4 | N 5 | D 6 | N 7 | N 8 | T t"}},
      {"a lying dimension sizes nothing",
       {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "", "", false, true, "<dimension ref=\"A1:XFD1048576\"/>"},
       {"0: N 1"}},
      {"pretty-printed XML, comments, instructions, CDATA, CR LF line ends",
       {"\r\n  <row r=\"1\">\r\n    <!-- a comment <c> -->\r\n    <c r=\"A1\" t=\"inlineStr\">\r\n      "
        "<is><t><![CDATA[<a&b>]]></t></is>\r\n    </c>\r\n    <?pi data?>\r\n    <c r=\"B1\" t=\"inlineStr\">"
        "<is><t>um\r\ndois\rtrês</t></is></c>\r\n    <c\r\n r='C1'\tt = \"b\" ><v>1</v></c>\r\n  </row>\r\n"},
       {"0: T <a&b> | T um\ndois\ntrês | B 1"}},
      {"namespace prefixes on elements",
       {"<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>pref</x:t></x:is></x:c><x:c "
        "r=\"B1\"><x:v>2</x:v></x:c></x:row>"},
       {"0: T pref | N 2"}},
      {"the last cell of the sheet", {"<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"}, {lastCellRow()}},
      {"stored (not deflated) parts",
       {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>guardado</t></si>", "", false, false},
       {"0: T guardado"}},
  };
}

// Builds each package in memory, opens it and compares the whole dump, so an extra row or cell
// fails as surely as a missing one.
TEST(XlsxOddShapes, ReadsEveryShapeToItsCells) {
  for (const auto& c : shapeCases()) {
    // Lasts for one pass of the loop, so each failure carries the name of its own case.
    SCOPED_TRACE(c.name);
    // A reader error is turned into a failure of this case alone, and the loop goes on to the
    // remaining shapes.
    try {
      auto book = workbook::openXlsxMemory(xlsxtest::packageBytes(c.package));
      // Checked for every case, so the flag must also read false where the package does not set
      // it.
      EXPECT_EQ(book->date1904(), c.package.date1904);
      EXPECT_EQ(xlsxtest::dump(*book), c.rows);
    } catch (const workbook::Error& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Covers rewinding from the end and from the middle. Both must give the same rows as the first
// pass.
TEST(XlsxOddShapes, RewindStartsAgainFromAnyPoint) {
  std::string rows;
  // Each row mixes an inline string and a number that carry the row number, so a skipped, repeated
  // or shifted row shows up in the comparison.
  for (int i = 1; i <= 2000; ++i)
    rows += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\" t=\"inlineStr\"><is><t>linha " +
            std::to_string(i) + "</t></is></c><c r=\"B" + std::to_string(i) + "\"><v>" + std::to_string(i) +
            "</v></c></row>";
  auto book = workbook::openXlsxMemory(xlsxtest::packageBytes({rows}));
  auto sheet = book->openSheet("Sheet1");
  // Dumping a sheet, unlike a workbook, reads on from where the sheet stands and leaves it at its
  // end. The later steps depend on that order.
  const auto all = xlsxtest::dump(*sheet);
  // Must stop the test on failure, because the next line indexes element 1999.
  ASSERT_EQ(all.size(), 2000U);
  EXPECT_EQ(all[1999], "1999: T linha 2000 | N 2000");
  EXPECT_TRUE(xlsxtest::dump(*sheet).empty()) << "the end stays the end";
  sheet->rewind();
  EXPECT_EQ(xlsxtest::dump(*sheet), all);
  sheet->rewind();
  workbook::Row row;
  // Stops part of the way through, after row 700 of 2000, so the rewind that follows starts with
  // rows still unread.
  for (int i = 0; i < 700; ++i) ASSERT_TRUE(sheet->next(row));
  // Indexes count from zero, so the 700th row read has index 699.
  EXPECT_EQ(row.index, 699U);
  sheet->rewind();
  EXPECT_EQ(xlsxtest::dump(*sheet), all);
}

// A sheet must keep whatever it needs from its workbook. The cell refers to a shared string, so
// its text has to be reachable after the workbook is gone.
TEST(XlsxOddShapes, SheetOutlivesItsWorkbook) {
  // The workbook is a temporary that dies at the end of this statement, as do the package bytes.
  // Holding it in a variable would defeat the test.
  auto sheet = workbook::openXlsxMemory(xlsxtest::packageBytes({"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                                                "<si><t>sozinha</t></si>"}))
                   ->openSheet("Sheet1");
  EXPECT_EQ(xlsxtest::dump(*sheet), std::vector<std::string>{"0: T sozinha"});
}

// Each sheet part holds a different word, so the dumps prove which part a sheet name led to, not
// just that something opened.
TEST(XlsxOddShapes, SheetsAndPartsAreFoundAsExcelFindsThem) {
  // Prefix for the relationship types below. Sheet rId4 uses the purl.oclc.org form instead, and
  // must be accepted as a worksheet as well.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // The text goes into the XML unescaped, so callers must pass text without markup characters.
  auto sheetPart = [&](const std::string& text) {
    return "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text +
           "</t></is></c></row></sheetData></worksheet>";
  };
  // No root relationships (the workbook is looked for at xl/workbook.xml), targets in
  // other letter cases, absolute and with "..", a chart sheet, a sheet without a
  // relationship, a name with an entity.
  const std::vector<xlsxtest::Part> parts = {
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
           "\"><sheets>"
           "<sheet name=\"Capa\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Gráfico\" sheetId=\"2\" r:id=\"rId2\"/>"
           "<sheet name=\"Sheet1\" sheetId=\"3\" r:id=\"rId3\"/><sheet name=\"Dados &amp; mais\" sheetId=\"4\" "
           "r:id=\"rId4\"/>"
           "<sheet name=\"Perdida\" sheetId=\"5\" r:id=\"rId9\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel +
           "/worksheet\" Target=\"Worksheets/Sheet1.XML\"/>"
           "<Relationship Id=\"rId2\" Type=\"" +
           rel +
           "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId3\" Type=\"" +
           rel +
           "/worksheet\" Target=\"/xl/worksheets/../worksheets/sheet%32.xml\"/>"
           "<Relationship Id=\"rId4\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet\" "
           "Target=\"./worksheets/sheet3.xml\"/>"
           "<Relationship Id=\"rId5\" Type=\"" +
           rel +
           "/hyperlink\" Target=\"http://example.invalid/\" TargetMode=\"External\"/>"
           "</Relationships>"},
      {"xl/worksheets/sheet1.xml", sheetPart("capa")},
      {"xl/worksheets/sheet2.xml", sheetPart("dados")},
      {"xl/worksheets/sheet3.xml", sheetPart("mais")},
      {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
  };
  auto book = workbook::openXlsxMemory(xlsxtest::zipBytes(parts));
  // Workbook order is kept. The chart sheet Gráfico is left out, and so is Perdida, whose rId9 has
  // no relationship. The &amp; entity is decoded in the name.
  EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Capa", "Sheet1", "Dados & mais"}));
  // The target Worksheets/Sheet1.XML has to match the part xl/worksheets/sheet1.xml despite its
  // letter case.
  EXPECT_EQ(xlsxtest::dump(*book, "Capa"), std::vector<std::string>{"0: T capa"});
  // Sheet names match in any letter case. The result is "dados", not "capa", because the sheet
  // named Sheet1 points to sheet2.xml: %32 decodes to 2 and the ".." step is resolved.
  EXPECT_EQ(xlsxtest::dump(*book, "SHEET1"), std::vector<std::string>{"0: T dados"});
  EXPECT_EQ(xlsxtest::dump(*book, "dados & MAIS"), std::vector<std::string>{"0: T mais"});
  // Three ways to be missing: a chart sheet, a sheet without a relationship, and a name that
  // exists only as the part file sheet2.xml. All must give the same error.
  for (const char* missing : {"Gráfico", "Perdida", "Sheet2"}) {
    try {
      book->openSheet(missing);
      ADD_FAILURE() << missing << " opened";
    } catch (const workbook::Error& e) {
      // The message repeats the name as it was asked for and lists only the sheets that can be
      // opened, in the order of sheetNames().
      EXPECT_EQ(std::string(e.what()), "A pasta de trabalho não pode ser lida: não há a planilha \"" +
                                           std::string(missing) + "\"; o arquivo tem: Capa, Sheet1, Dados & mais.");
    }
  }
}

// Covers the path-based entry point: one good file, then two paths that must fail with their own
// messages.
TEST(XlsxOddShapes, OpensFromAFile) {
  xlsxtest::TempDir dir;
  const auto path = dir.file("pedido.xlsx");
  xlsxtest::writeFile(path, xlsxtest::packageBytes({"<row r=\"1\"><c r=\"A1\"><v>3.5</v></c></row>"}));
  auto book = workbook::openXlsxFile(path.string());
  EXPECT_EQ(xlsxtest::dump(*book), std::vector<std::string>{"0: N 3.5"});

  // Holds the path as its own string, because the paths are built from temporaries.
  struct Case {
    std::string path;
    const char* message;
  };
  // The first path is never created. The second is the directory itself, which exists but cannot
  // be read as a file, so the two messages must stay distinct.
  const Case cases[] = {
      {dir.file("nao-existe.xlsx").string(), "Arquivo não encontrado."},
      {dir.path().string(), "Não foi possível ler o arquivo."},
  };
  for (const auto& c : cases) {
    try {
      workbook::openXlsxFile(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const workbook::Error& e) {
      // Compares the characters of the two C strings; EXPECT_EQ would compare their addresses.
      EXPECT_STREQ(e.what(), c.message) << c.path;
    }
  }
}

}  // namespace

namespace {

// A sheet with nothing to read is valid and gives no rows, without an error.
TEST(XlsxOddShapes, EmptySheetsHaveNoRows) {
  // Nothing between the sheetData tags, no sheetData at all, rows whose cells hold no value, and
  // last a part of zero bytes.
  const char* const sheets[] = {
      "<worksheet><sheetData/></worksheet>",
      "<worksheet><sheetData></sheetData><pageMargins left=\"0.7\"/></worksheet>",
      "<worksheet><dimension ref=\"A1\"/></worksheet>",
      "<worksheet><sheetData><row r=\"1\"/><row r=\"2\"><c r=\"A2\" s=\"1\"/></row></sheetData></worksheet>",
      "",
  };
  for (const char* sheetXml : sheets) {
    // Starts from an ordinary package so that the workbook, its relationships and the other parts
    // stay valid, and only the sheet's XML differs.
    std::vector<xlsxtest::Part> parts = xlsxtest::packageParts(Package{""});
    for (auto& part : parts)
      if (part.name == "xl/worksheets/sheet1.xml") part.data = sheetXml;
    try {
      auto book = workbook::openXlsxMemory(xlsxtest::zipBytes(parts));
      auto sheet = book->openSheet("Sheet1");
      EXPECT_TRUE(xlsxtest::dump(*sheet).empty()) << sheetXml;
      // Rewinding a sheet that never gave a row must work too, and must not make one appear.
      sheet->rewind();
      EXPECT_TRUE(xlsxtest::dump(*sheet).empty()) << sheetXml;
    } catch (const workbook::Error& e) {
      ADD_FAILURE() << sheetXml << ": " << e.what();
    }
  }
}

}  // namespace
