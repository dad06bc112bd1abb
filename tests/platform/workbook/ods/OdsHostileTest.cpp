// What a hostile or damaged .ods meets: every case ends in its own clear message, within the
// reader's bounds, however large the file says it is.

#include <gtest/gtest.h>

#include "platform/workbook/ods/OdsWorkbook.h"
#include "tests/platform/workbook/ods/OdsTestSupport.h"

namespace {

using odstest::content;
using odstest::errorOf;
using odstest::number;
using odstest::package;
using odstest::row;
using odstest::sheet;
using odstest::table;
using odstest::text;
using workbook::ods::Limits;

constexpr const char* kContentRefused = "Arquivo .ods recusado: a parte \"content.xml\" ";

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Bounds low enough to be passed by inputs that are quick to build: 1048576 bytes of markup
// without data or of row text, and 100000 cells or elements in a pass. Cases that do not name it
// run with the reader's default limits.
Limits smallLimits() {
  Limits limits;
  limits.maxBytesWithoutData = 1 << 20;
  limits.maxCellsPerPass = 100'000;
  limits.maxElementsPerPass = 100'000;
  limits.maxRowTextBytes = 1 << 20;
  return limits;
}

// content.xml cut where its sheet ends.
std::string cutShort(const std::string& contentXml) { return contentXml.substr(0, contentXml.find("</table:table>")); }

// The message is the full text expected, not a part of it.
struct HostileCase {
  const char* name;
  std::string bytes;
  std::string message;
  Limits limits = {};
};

// A sheet has 16384 columns, the last being XFD, so a value in column 16385 is reported as XFE1,
// whether its own repeat carries it there or 16384 empty cells stand before it. Rows end at
// 1048576: that many empty rows are accepted, and the row with a value after them is refused. The
// repeat 99999999999 does not fit in 32 bits, so the count must be limited without overflowing.
std::vector<HostileCase> hostileCases() {
  // Left open on purpose: each use adds its repeat attribute and closes the tag.
  const std::string valued = "<table:table-cell office:value-type=\"float\" office:value=\"1\" ";
  std::vector<xlsxtest::Part> manyParts;
  // These 1001 parts pass the limit of 1000 by themselves, before the parts of the package proper
  // are counted.
  for (int i = 0; i < 1001; ++i) manyParts.emplace_back("p" + std::to_string(i), "x");
  // How the cases under smallLimits pass their bound: 200000 empty elements of 9 bytes make
  // 1800000 bytes without data; 1000000 rows of 16384 values make 16384000000 cells; 100001
  // written rows are one too many; two texts of 600000 bytes fit one by one but not together in a
  // row. In the encrypted case the content is garbage, yet the answer must be the password message
  // and not an XML error, so the manifest has to have its say before the content is called
  // damaged.
  return {
      {"not a zip", "REGIAO;VRUN\n012;1,5\n",
       "Arquivo não é uma pasta de trabalho .ods válida (não é um arquivo zip)."},
      {"another kind of OpenDocument document", package(content(""), "application/vnd.oasis.opendocument.text"),
       "Arquivo não é uma pasta de trabalho .ods válida (é outro tipo de documento OpenDocument)."},
      {"no content", xlsxtest::zipBytes({{"mimetype", odstest::kSpreadsheetType, false}}),
       "Arquivo .ods danificado: a parte \"content.xml\" não foi encontrada."},
      {"encrypted",
       package("\x8a\x01garbage", odstest::kSpreadsheetType,
               {{"META-INF/manifest.xml",
                 "<manifest:manifest xmlns:manifest=\"m\"><manifest:file-entry manifest:full-path=\"content.xml\">"
                 "<manifest:encryption-data manifest:checksum=\"x\"/></manifest:file-entry></manifest:manifest>"}}),
       "A pasta de trabalho está protegida por senha."},
      {"a DOCTYPE", package("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>"),
       std::string(kContentRefused) + "contém uma declaração DOCTYPE."},
      {"too many parts", package(content(table("Sheet1", "")), odstest::kSpreadsheetType, manyParts),
       "Arquivo .ods recusado: contém mais de 1000 partes."},
      {"a manifest that inflates as only a zip bomb does",
       package(content(table("Sheet1", "")), odstest::kSpreadsheetType,
               {{"META-INF/manifest.xml", "<m>" + std::string(8 << 20, ' ') + "</m>"}}),
       "Arquivo .ods recusado: a parte \"META-INF/manifest.xml\" tem compressão suspeita (possível bomba zip)."},
      {"markup without data before the sheet",
       package(content("<office:forms>" + repeated("<form:x/>", 200'000) + "</office:forms>" + table("Sheet1", ""))),
       std::string(kContentRefused) + "se expande em marcação sem dados (possível bomba zip).", smallLimits()},
      {"a value repeated past the last column", sheet(row(valued + "table:number-columns-repeated=\"99999999999\"/>")),
       "Arquivo .ods danificado: a célula XFE1 está fora dos limites da planilha."},
      {"a value after the last column",
       sheet(row("<table:table-cell table:number-columns-repeated=\"16384\"/>" + number("1"))),
       "Arquivo .ods danificado: a célula XFE1 está fora dos limites da planilha."},
      {"a row of values repeated past the last row",
       sheet("<table:table-row table:number-rows-repeated=\"99999999999\">" + number("1") + "</table:table-row>"),
       "Arquivo .ods recusado: a planilha tem mais de 1048576 linhas."},
      {"a row of values after the last row",
       sheet("<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell/></table:table-row>" +
             row(number("1"))),
       "Arquivo .ods recusado: a planilha tem mais de 1048576 linhas."},
      {"values repeated past the cells of a pass",
       sheet("<table:table-row table:number-rows-repeated=\"1000000\">" + valued +
             "table:number-columns-repeated=\"16384\"/></table:table-row>"),
       "Arquivo .ods recusado: a planilha tem mais de 100000 células.", smallLimits()},
      {"more written rows than a pass reads", sheet(repeated("<table:table-row/>", 100'001)),
       "Arquivo .ods recusado: a planilha tem mais de 100000 linhas e células escritas.", smallLimits()},
      {"a repeat that is no number", sheet(row("<table:table-cell table:number-columns-repeated=\"1e3\"/>")),
       "Arquivo .ods danificado: a repetição \"1e3\" é inválida."},
      {"a repeat of none", sheet("<table:table-row table:number-rows-repeated=\"0\"/>"),
       "Arquivo .ods danificado: a repetição \"0\" é inválida."},
      {"a number that is no number",
       sheet(row(text("a") + "<table:table-cell office:value-type=\"float\" office:value=\"12,5\"/>")),
       "Arquivo .ods danificado: a célula B1 tem um número inválido."},
      {"a float without its value", sheet(row("<table:table-cell office:value-type=\"float\"/>")),
       "Arquivo .ods danificado: a célula A1 tem um número inválido."},
      {"spaces past the text of a row",
       sheet(row("<table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"99999999999\"/>"
                 "</text:p></table:table-cell>")),
       "Arquivo .ods recusado: a linha 1 tem texto além do tamanho permitido."},
      {"a text past the text of a row", sheet(row(text(std::string(600'000, 'x')) + text(std::string(600'000, 'y')))),
       "Arquivo .ods recusado: a linha 1 tem texto além do tamanho permitido.", smallLimits()},
      {"content cut short", package(cutShort(content(table("Sheet1", row(text("a")))))),
       "Arquivo .ods danificado: a parte \"content.xml\" tem XML inválido (fim inesperado)."},
  };
}

TEST(OdsHostile, EveryHostileFileGivesItsClearError) {
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.name);
    // errorOf gives an empty string for a file that reads to its end, so a case that is wrongly
    // accepted fails here as well.
    EXPECT_EQ(errorOf(c.bytes, c.limits), c.message);
  }
}

// Repeats that hold nothing cost nothing, however large; elements nested without end cost
// no stack.
TEST(OdsHostile, EmptyRepeatsAndDeepNestingAreReadWithinBounds) {
  // Three things at once: 100000 nested spans around one word, 100000 nested elements of an
  // unknown kind after the cell, and an empty cell and row each repeated 99999999999 times. The
  // same repeat is an error when the cell holds a value; here it has to pass, because nothing
  // would be stored for it.
  const std::string bytes =
      sheet(row("<table:table-cell office:value-type=\"string\"><text:p>" + repeated("<text:span>", 100'000) + "fundo" +
                repeated("</text:span>", 100'000) + "</text:p></table:table-cell>" + "<x>" + repeated("<y>", 100'000) +
                repeated("</y>", 100'000) + "</x>") +
            "<table:table-row table:number-rows-repeated=\"99999999999\"><table:table-cell "
            "table:number-columns-repeated=\"99999999999\"/></table:table-row>");
  EXPECT_EQ(errorOf(bytes), "");
  // The word from the innermost span is the cell's text, and neither the unknown elements nor the
  // empty repeats add a row or a cell.
  EXPECT_EQ(xlsxtest::dump(*workbook::openOdsMemory(bytes)), std::vector<std::string>{"0: T fundo"});
}

TEST(OdsHostile, EveryCutOfARealFileEndsInAnErrorOrInData) {
  const std::string whole = xlsxtest::readFile(SPREADSHEET_DATA_DIR "/worked-example.ods");
  // Steps of 97 bytes sample the file from end to end without trying every length. The first cut,
  // at 0, leaves an empty file.
  for (std::size_t cut = 0; cut < whole.size(); cut += 97) {
    SCOPED_TRACE(cut);
    (void)errorOf(whole.substr(0, cut));  // any workbook::Error is an answer; a crash or a leak is not
    std::string damaged = whole;
    // The XOR with a value other than zero always changes the byte and keeps the length. At offset
    // 0 the P (0x50) that opens a zip becomes 0x0A. Only workbook::Error is caught in errorOf, so
    // any other exception fails the test.
    damaged[cut] = static_cast<char>(damaged[cut] ^ 0x5A);
    (void)errorOf(damaged);
  }
}

}  // namespace
