// Workbooks built record by record: each kind of cell, shared strings split over CONTINUE
// records, code pages, date formats, row order, and damaged records.

#include <gtest/gtest.h>

#include "tests/platform/workbook/xls/BiffBuilder.h"
#include "tests/platform/workbook/xls/ReadHelpers.h"

using namespace xlstest;

namespace {

using Lines = std::vector<std::string>;

// A Case pairs a hand-built workbook stream with the text lines that reading it must give. The
// tests put the streams together from record helpers; readSheet1 wraps each in a file, opens it
// from memory and writes out the sheet, and the lines are compared as a whole, so an extra row or
// cell fails as surely as a missing one. A workbook::Error becomes a single "error: ..." line,
// which lets damaged input use the same tables as good input.
struct Case {
  const char* name;
  std::string stream;  // a workbook stream with the one sheet "Sheet1"
  // Rows count from 1 and columns are letters, while the record helpers take both from 0:
  // number(3, 2, 3) is expected as "4: C=n:3".
  Lines expected;
};

// A mismatch does not stop the loop, so one run reports every failing case. Only workbook::Error
// is turned into a line; another exception type would end the test at that case.
void expectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Without the trace, all mismatches would point at the same comparison with no hint of the
    // case.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readSheet1(c.stream), c.expected);
  }
}

// The SST header: total references and unique strings.
std::string sstHead(std::uint32_t unique) { return u32(unique) + u32(unique); }

// Formats: XF 0 General, 1 built-in date 14, 2 custom date, 3 percent, 4 elapsed time,
// 5 a quoted "d" that is no date, 6 built-in 22 (date and time).
std::string formatGlobals() {
  // Cells refer to an XF by its position among the xfRecord calls, so one inserted in the middle
  // shifts the later indexes and breaks the expectations. Ids 14 and 22 have no FORMAT record here
  // and must be known to the reader as built-in dates.
  return format8(164, u"dd/mm/yyyy") + format8(165, u"0.00%") + format8(166, u"[h]:mm:ss") +
         format8(167, u"\"dia\" 0") + xfRecord(0) + xfRecord(14) + xfRecord(164) + xfRecord(165) + xfRecord(166) +
         xfRecord(167) + xfRecord(22);
}

}  // namespace

// An RK value keeps two flags in its low bits: bit 1 means a 30-bit integer above them, bit 0
// means divide by 100. So (1234 << 2) | 3 reads as 1234 / 100 = 12.34. With bit 1 clear, the rest
// is the upper half of a double: 0x3FF80000 is 1.5, and 0x3FF80001 is 1.5 / 100 = 0.015.
TEST(XlsCells, NumbersOfEveryEncoding) {
  // The cast comes before the shift because shifting a negative int left is undefined before
  // C++20. The result is 0xFFFFFFE6, and the reader must extend the sign when it shifts back to
  // get -7.
  const std::uint32_t minus7 = (std::uint32_t(-7) << 2) | 2;
  // The MULRK data is row 4, first column 2, then an XF and an RK value for each cell, and last
  // column 4 at the end, which gives C5 to E5.
  expectCases({
      {"NUMBER",
       oneSheet(number(0, 0, 1234567.891) + number(0, 1, -0.5) + number(0, 2, 1e300)),
       {"1: A=n:1234567.891 B=n:-0.5 C=n:1e+300"}},
      {"RK integer, negative integer, integer/100",
       oneSheet(rk(0, 0, (42u << 2) | 2) + rk(0, 1, minus7) + rk(0, 2, (1234u << 2) | 3)),
       {"1: A=n:42 B=n:-7 C=n:12.34"}},
      {"RK upper bits of a double, and the same divided by 100",
       oneSheet(rk(0, 0, 0x3FF80000) + rk(0, 1, 0x3FF80001)),
       {"1: A=n:1.5 B=n:0.015"}},
      {"MULRK spreads over columns",
       oneSheet(rec(kMulRk, u16(4) + u16(2) + u16(0) + u32((1u << 2) | 2) + u16(0) + u32((2u << 2) | 2) + u16(0) +
                                u32(0x3FF80000) + u16(4))),
       {"5: C=n:1 D=n:2 E=n:1.5"}},
  });
}

// A formula with a text result holds only a marker, and the text comes in a later STRING record.
// The reader has to keep that cell open past a SHRFMLA record, yet settle for empty text when
// another cell comes first.
TEST(XlsCells, TextsBooleansErrorsAndFormulaResults) {
  // The euro sign is U+20AC and cannot be stored in one byte, unlike the letters of the first
  // string. The empty third string must still give a text cell, "C=t:", and not an empty one.
  const std::string strings = sst({u"Açúcar", u"€ 10,00", u""});
  expectCases({
      {"shared strings, one byte and UTF-16",
       oneSheet(labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2), strings),
       {"1: A=t:Açúcar B=t:€ 10,00 C=t:"}},
      {"LABEL, compressed and UTF-16; 0x80 compressed is U+0080, not the euro sign",
       oneSheet(label8(1, 0, u"São Paulo") + label8(1, 1, u"中文 😀") + label8(1, 2, u"\u0080")),
       {"2: A=t:São Paulo B=t:中文 😀 C=t:\u0080"}},
      {"UTF-16 with long runs of ASCII between other characters, at every place in a run",
       oneSheet(label8(0, 0, u"abcdefgh\u00E9ijklmnop\u0100qrs\u007Ftuv😀wxyzABCDE\u0080FGHIJKL\u0800MNOP")),
       {"1: A=t:abcdefgh\u00E9ijklmnop\u0100qrs\u007Ftuv😀wxyzABCDE\u0080FGHIJKL\u0800MNOP"}},
      {"BOOLERR booleans and errors",
       oneSheet(boolErr(0, 0, 1, false) + boolErr(0, 1, 0, false) + boolErr(0, 2, 0x07, true) +
                boolErr(0, 3, 0x2A, true) + boolErr(0, 4, 0x00, true) + boolErr(0, 5, 0x0F, true) +
                boolErr(0, 6, 0x17, true) + boolErr(0, 7, 0x1D, true) + boolErr(0, 8, 0x24, true)),
       {"1: A=b:1 B=b:0 C=e:#DIV/0! D=e:#N/A E=e:#NULL! F=e:#VALUE! G=e:#REF! H=e:#NAME? I=e:#NUM!"}},
      {"formula results: number, boolean, error, empty text",
       oneSheet(formula(0, 0, formulaNumber(5)) + formula(0, 1, formulaOther(1, 1)) +
                formula(0, 2, formulaOther(2, 0x2A)) + formula(0, 3, formulaOther(3))),
       {"1: A=n:5 B=b:1 C=e:#N/A D=t:"}},
      {"formula text result from the STRING record, past a SHRFMLA record",
       oneSheet(formula(0, 0, formulaOther(0)) + rec(kShrFmla, std::string(10, '\0')) +
                rec(kString, xlString(u"abcd")) + number(0, 1, 1)),
       {"1: A=t:abcd B=n:1"}},
      {"formula text result whose STRING goes on in a CONTINUE record",
       oneSheet(formula(2, 0, formulaOther(0)) + rec(kString, u16(6) + u8(0) + "abc") +
                rec(kContinue, u8(1) + utf16le(u"dé€"))),
       {"3: A=t:abcdé€"}},
      {"formula text result without its STRING record is empty text",
       oneSheet(formula(0, 0, formulaOther(0)) + number(0, 1, 2)),
       {"1: A=t: B=n:2"}},
  });
}

// When a record ends inside the characters of a string, the CONTINUE record opens with a new flags
// byte that sets the width of the rest. When it ends between strings, the next one starts directly
// with its own header. Mixing up the two shifts every later string.
TEST(XlsCells, SharedStringsAcrossContinueRecords) {
  // Lengths count UTF-16 units, so "a" and one emoji have length 3. In the rich-text case, flags
  // 0x0C announce 2 runs of 4 bytes and 5 phonetic bytes; the reader must skip 8 + 5 bytes across
  // the boundary to find "next".
  expectCases({
      {"characters go on after a flags byte that switches to UTF-16",
       oneSheet(labelSst(0, 0, 0),
                rec(kSst, sstHead(1) + u16(5) + u8(0) + "ab") + rec(kContinue, u8(1) + utf16le(u"cd€"))),
       {"1: A=t:abcd€"}},
      {"and back to one byte per character",
       oneSheet(labelSst(0, 0, 0),
                rec(kSst, sstHead(1) + u16(4) + u8(1) + utf16le(u"€é")) + rec(kContinue, u8(0) + "\xE7\xE3")),
       {"1: A=t:€éçã"}},
      {"a header at the very end of a record: characters start after a flags byte",
       oneSheet(labelSst(0, 0, 0) + labelSst(0, 1, 1),
                rec(kSst, sstHead(2) + xlString(u"um") + u16(3) + u8(0)) + rec(kContinue, u8(0) + "xyz")),
       {"1: A=t:um B=t:xyz"}},
      {"a string that starts a CONTINUE record has no extra flags byte",
       oneSheet(labelSst(0, 0, 1), rec(kSst, sstHead(2) + xlString(u"um")) + rec(kContinue, xlString(u"dois"))),
       {"1: A=t:dois"}},
      {"rich-text runs and phonetic data split over the boundary are skipped",
       oneSheet(labelSst(0, 0, 0) + labelSst(0, 1, 1),
                rec(kSst, sstHead(2) + u16(2) + u8(0x0C) + u16(2) + u32(5) + "ok" + u32(0)) +
                    rec(kContinue, u32(0) + "PHONE" + xlString(u"next"))),
       {"1: A=t:ok B=t:next"}},
      {"a surrogate pair split over the boundary",
       oneSheet(labelSst(0, 0, 0), rec(kSst, sstHead(1) + u16(3) + u8(1) + utf16le(u"a") + u16(0xD83D)) +
                                       rec(kContinue, u8(1) + u16(0xDE00))),
       {"1: A=t:a😀"}},
      {"half a UTF-16 unit before the boundary is dropped",
       oneSheet(labelSst(0, 0, 0),
                rec(kSst, sstHead(1) + u16(3) + u8(1) + utf16le(u"a") + "x") + rec(kContinue, u8(1) + utf16le(u"bc"))),
       {"1: A=t:abc"}},
      {"fewer strings than the header counts: the strings present are read",
       oneSheet(labelSst(0, 0, 1), rec(kSst, sstHead(1000) + xlString(u"a") + xlString(u"b"))),
       {"1: A=t:b"}},
  });
}

TEST(XlsCells, DateFormatsFromFormatAndXfRecords) {
  // The last argument of number, rk and formula is the XF index. Index 999 lies past the table and
  // falls back to a plain number. In the MULRK record each value has its own XF, so B is a date
  // and C is not. In the last case XF 0 is the redefined id 14, whose code "0.00" is no date.
  expectCases({
      {"each cell by its own XF",
       oneSheet(number(0, 0, 45292, 0) + number(0, 1, 45292, 1) + number(0, 2, 45292, 2) + number(0, 3, 0.25, 3) +
                    number(0, 4, 1.5, 4) + number(0, 5, 3, 5) + number(0, 6, 45292.5, 6) + number(0, 7, 7, 999),
                formatGlobals()),
       {"1: A=n:45292 B=d:45292 C=d:45292 D=n:0.25 E=d:1.5 F=n:3 G=d:45292.5 H=n:7"}},
      {"RK, MULRK and formula numbers carry their XF's date format too",
       oneSheet(
           rk(0, 0, (45292u << 2) | 2, 2) +
               rec(kMulRk, u16(0) + u16(1) + u16(1) + u32((45000u << 2) | 2) + u16(0) + u32((3u << 2) | 2) + u16(2)) +
               formula(0, 3, formulaNumber(45000), 2),
           formatGlobals()),
       {"1: A=d:45292 B=d:45000 C=n:3 D=d:45000"}},
      {"a built-in id redefined by a FORMAT record follows its code",
       oneSheet(number(0, 0, 10, 0), format8(14, u"0.00") + xfRecord(14)),
       {"1: A=n:10"}},
  });
}

TEST(XlsCells, RowsAndColumnsAsStored) {
  // A row made only of formatting cells would show up as a bare "1:", since the dump writes a line
  // for each row it is given. The chart case nests a BOF and EOF inside the sheet: that inner EOF
  // must not end the sheet, or row 2 would be lost. When row 2 is stored in pieces, the later 33
  // replaces 3 but the text beside it stays.
  expectCases({
      {"gaps between columns and rows stay empty",
       oneSheet(number(0, 0, 1) + number(0, 5, 2) + number(3, 2, 3)),
       {"1: A=n:1 F=n:2", "4: C=n:3"}},
      {"formatting-only cells make no row and no column",
       oneSheet(rec(kBlank, cellHead(0, 0, 0)) + number(1, 1, 1) + rec(kBlank, cellHead(1, 9, 0)) +
                rec(kMulBlank, u16(2) + u16(0) + u16(0) + u16(0) + u16(1)) + rec(kRow, std::string(16, '\0')) +
                rec(kDimensions, std::string(14, '\0'))),
       {"2: B=n:1"}},
      {"cells of a row out of column order",
       oneSheet(number(0, 3, 4) + number(0, 0, 1) + number(0, 1, 2)),
       {"1: A=n:1 B=n:2 D=n:4"}},
      {"the same cell stored twice: the later one counts",
       oneSheet(number(0, 0, 1) + label8(0, 0, u"depois") + number(1, 0, 5)),
       {"1: A=t:depois", "2: A=n:5"}},
      {"rows out of order are sorted, texts kept",
       oneSheet(number(2, 0, 3) + label8(0, 1, u"zero") + number(1, 0, 2) + number(0, 0, 1) + label8(2, 1, u"dois") +
                number(2, 0, 33)),
       {"1: A=n:1 B=t:zero", "2: A=n:2", "3: A=n:33 B=t:dois"}},
      {"a formula text result in a sheet whose rows come out of order",
       oneSheet(number(1, 0, 2) + formula(0, 0, formulaOther(0)) + rec(kString, xlString(u"fx"))),
       {"1: A=t:fx", "2: A=n:2"}},
      {"the records of an embedded chart are not cells of the sheet",
       oneSheet(number(0, 0, 1) + bof(0x0600, 0x0020) + number(5, 5, 99) + rec(kEof, "") + number(1, 0, 2)),
       {"1: A=n:1", "2: A=n:2"}},
      {"the last column and the last row", oneSheet(number(65535, 255, 1)), {"65536: IV=n:1"}},
  });
}

TEST(XlsCells, Biff5TextsInTheCodePage) {
  // The last argument, false, selects the BIFF5 layout. Globals come first here, the reverse of
  // oneSheet, so that the code page stands before the text it governs.
  auto biff5 = [](const std::string& globals, const std::string& records) { return oneSheet(records, globals, false); };
  const std::string cp1252 = rec(kCodePage, u16(1252));
  // Some literals are split because a hex escape takes in all hex digits after it: "\xFAcar" would
  // swallow the "ca". In the Shift-JIS case, 82 A0 is one character and the final 82 has no second
  // byte.
  expectCases({
      {"Windows-1252",
       biff5(cp1252, label5(0, 0,
                            "A\xE7\xFA"
                            "car \x80 \x93x\x94")),
       {"1: A=t:Açúcar € “x”"}},
      {"no CODEPAGE record reads as Windows-1252", biff5("", label5(0, 0, "Pre\xE7o")), {"1: A=t:Preço"}},
      {"Windows-1251", biff5(rec(kCodePage, u16(1251)), label5(0, 0, "\xCF\xF0\xE8")), {"1: A=t:При"}},
      {"Mac Roman", biff5(rec(kCodePage, u16(10000)), label5(0, 0, "caf\x8E")), {"1: A=t:café"}},
      {"Shift-JIS, a lead byte cut off at the end gives one replacement character",
       biff5(rec(kCodePage, u16(932)), label5(0, 0, "\x82\xA0\x82")),
       {"1: A=t:あ\uFFFD"}},
      {"an unknown code page reads as Windows-1252",
       biff5(rec(kCodePage, u16(4242)), label5(0, 0, "\xE9")),
       {"1: A=t:é"}},
      {"formula text result",
       biff5(cp1252, formula(0, 0, formulaOther(0)) + rec(kString, byteString("\xE0 vista"))),
       {"1: A=t:à vista"}},
      {"custom date format in a BIFF5 FORMAT record",
       biff5(cp1252 + format5(164, "dd/mm/yyyy") + xfRecord(0) + xfRecord(164),
             number(0, 0, 1, 1) + number(0, 1, 1, 0)),
       {"1: A=d:1 B=n:1"}},
  });
}

TEST(XlsWorkbook, SheetsNamesAndDateSystem) {
  WorkbookStream layout;
  layout.globals = rec(kDateMode, u16(1));
  layout.sheets.push_back({"Pre\xE7os", number(0, 0, 1)});
  // The type 2 keeps this sheet out of sheetNames and out of the error text below. It stands
  // between two worksheets so that a reader matching names to offsets by position would open the
  // wrong one.
  layout.sheets.push_back(
      {"Gr\xE1"
       "fico",
       "", 2});
  layout.sheets.push_back({"Sheet1", label8(0, 0, u"a") + number(1, 0, 2)});
  auto book = workbook::openXlsMemory(xlsFile(layout.build()));
  EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Preços", "Sheet1"}));
  EXPECT_TRUE(book->date1904());
  EXPECT_EQ(dumpSheet(*book, "preços"), Lines{"1: A=n:1"}) << "ASCII letters compare ignoring case only";
  auto sheet = book->openSheet("SHEET1");
  // This first pass reads the sheet to its end, so the second dump gives rows only if rewind works
  // on the same reader.
  const Lines once = dumpSheet(*sheet);
  EXPECT_EQ(once, (Lines{"1: A=t:a", "2: A=n:2"}));
  sheet->rewind();
  EXPECT_EQ(dumpSheet(*sheet), once) << "rewind starts again before the first row";
  try {
    book->openSheet("Plan1");
    // FAIL returns from the test, so the date system check at the end does not run when the sheet
    // is wrongly found.
    FAIL() << "no such sheet";
  } catch (const workbook::Error& e) {
    EXPECT_STREQ(e.what(),
                 "A pasta de trabalho não pode ser lida: não há a planilha \"Plan1\"; o arquivo tem: Preços, Sheet1.");
  }
  // Without a DATEMODE record the workbook uses the 1900 date system.
  EXPECT_FALSE(workbook::openXlsMemory(xlsFile(oneSheet("")))->date1904());
}

TEST(XlsWorkbook, Biff5StreamAndBiff8BothFound) {
  // Excel 97 may save both streams; the BIFF8 one is read.
  CompoundLayout layout;
  // The BIFF5 stream is listed first, so taking whichever stream comes first would give "antigo".
  // The capitals of "WORKBOOK" also require the stream name to match regardless of case.
  layout.streams.push_back({"Book", oneSheet(label5(0, 0, "antigo"), "", false)});
  layout.streams.push_back({"WORKBOOK", oneSheet(label8(0, 0, u"novo"))});
  EXPECT_EQ(readWhole(layout.build()), (Lines{"[Sheet1]", "1: A=t:novo"}));
  // With "Book" as the only stream, the reader has to fall back to it.
  EXPECT_EQ(readSheet1(oneSheet(label5(0, 0, "s\xF3"), "", false), "Book"), Lines{"1: A=t:só"});
}

TEST(XlsWorkbook, DamagedRecordsGiveClearErrors) {
  // Includes the "error: " that readWhole puts before the message. The password and version errors
  // have wordings of their own and do not use this prefix.
  const std::string damaged = "error: Pasta de trabalho danificada: ";
  WorkbookStream offsetPastEnd;
  offsetPastEnd.sheets.push_back({"Sheet1", ""});
  std::string pastEnd = offsetPastEnd.build();
  // In the globals, a sheet's entry is a 4-byte offset, 2 bytes of options, a length byte and a
  // flags byte, then the name. The offset therefore starts 8 bytes before "Sheet1". The new value,
  // 1048576, is far beyond this short stream.
  pastEnd.replace(pastEnd.find("Sheet1") - 8, 4, u32(1u << 20));
  WorkbookStream offsetNoBof;
  offsetNoBof.sheets.push_back({"Sheet1", number(0, 0, 1)});
  std::string noBof = offsetNoBof.build();
  // Offset 0x30 is inside the stream but not at a record that starts a sheet; a change to what the
  // builder writes before the sheet must keep it so.
  noBof.replace(noBof.find("Sheet1") - 8, 4, u32(0x30));

  // A label whose phonetic data claims 2 GB and goes on over 1 MB of CONTINUE records.
  std::string bigLabel =
      rec(kLabel, cellHead(0, 0, 0) + u16(2) + u8(0x04) + u32(0x7FFFFFFF) + "ab" + std::string(8000, 'p'));
  // The 140 records add 1,120,000 bytes, so the reader has plenty of data to go on with and must
  // stop at its size cap, not at the end of the input.
  for (int i = 0; i < 140; ++i) bigLabel += rec(kContinue, std::string(8000, 'p'));

  // Limits are tested just past the edge: column index 256 when 255 is the last, a MULRK record
  // whose third cell alone is outside, and index 2 in a table of two strings. The cut-short string
  // is an error even though no cell uses it, whereas a header that merely counts too many strings
  // is accepted. A NUMBER record needs 14 bytes, 6 for the cell and 8 for the double, and gets 10.
  expectCases({
      {"encrypted globals",
       oneSheet(number(0, 0, 1), rec(kFilePass, u16(1) + std::string(52, '\0'))),
       {"error: A pasta de trabalho está protegida por senha."}},
      {"Excel 4.0 BOF",
       rec(0x0409, u16(0) + u16(0x0100) + u16(0)) + rec(kEof, ""),
       {"error: Versão de pasta de trabalho .xls não suportada (somente Excel 5.0 ou posterior)."}},
      {"column 257", oneSheet(number(0, 256, 1)), {damaged + "célula fora dos limites da planilha."}},
      {"MULRK past column 256",
       oneSheet(rec(kMulRk, u16(0) + u16(254) + u16(0) + u32(2) + u16(0) + u32(2) + u16(0) + u32(2) + u16(256))),
       {damaged + "célula fora dos limites da planilha."}},
      {"shared string index past the table",
       oneSheet(labelSst(0, 0, 2), sst({u"a", u"b"})),
       {damaged + "referência a texto compartilhado inexistente."}},
      {"shared string cut short",
       oneSheet("", rec(kSst, sstHead(1) + u16(100) + u8(0) + "abc")),
       {damaged + "arquivo truncado."}},
      {"record longer than the stream",
       oneSheet(number(0, 0, 1) + u16(kNumber) + u16(0xFFFF)),
       {damaged + "registro ultrapassa o fim do fluxo."}},
      {"globals without EOF", bof(0x0600, 0x0005) + rec(kCodePage, u16(1200)), {damaged + "arquivo truncado."}},
      {"sheet without EOF",
       [] {
         WorkbookStream s;
         // The final false leaves out the sheet's EOF record. The number before it is complete,
         // but readWhole drops the lines gathered so far once an error is thrown, so only the
         // error is expected.
         s.sheets.push_back({"Sheet1", number(0, 0, 1), 0, 0x0010, false});
         return s.build();
       }(),
       {damaged + "arquivo truncado."}},
      {"sheet offset past the stream", pastEnd, {damaged + "início de planilha não encontrado."}},
      {"sheet offset not at a BOF", noBof, {damaged + "início de planilha não encontrado."}},
      {"stream that does not begin with BOF",
       rec(kCodePage, u16(1200)) + oneSheet(""),
       {damaged + "início da pasta de trabalho não encontrado."}},
      {"NUMBER too short", oneSheet(rec(kNumber, std::string(10, '\0'))), {damaged + "registro inválido."}},
      {"unknown error code", oneSheet(boolErr(0, 0, 0x55, true)), {damaged + "registro inválido."}},
      {"label past the size cap", oneSheet(bigLabel), {damaged + "texto maior que o limite aceito."}},
  });
}
