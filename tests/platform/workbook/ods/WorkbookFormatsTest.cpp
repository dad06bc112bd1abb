// The table of workbook formats: which names are workbooks of which kind, how many characters
// the rename takes off, and which reader a file's first bytes call for.

#include <gtest/gtest.h>

#include "platform/workbook/WorkbookFormats.h"
#include "tests/platform/workbook/ods/OdsTestSupport.h"

namespace {

using workbook::ReaderKind;

TEST(WorkbookFormats, NamesTheirKindAndTheirRename) {
  struct Case {
    const char* name;
    const char* kind;  // nullptr: no workbook
    std::size_t renamed;
  };
  const Case cases[] = {
      {"A.XLS", "Excel", 3},         {"b.xlsx", "Excel", 4},       {"c.Xlsm", "Excel", 3}, {"f.xlsbak", nullptr, 3},
      {"g.xls\xc3\xa9", "Excel", 3},  // ".xls" and one character, not a byte
      {"d.ods", "OpenDocument", 3},  {"E.ODS", "OpenDocument", 3}, {"h.odsx", nullptr, 3}, {"i.ots", nullptr, 3},
      {"a.cot", nullptr, 3},         {".ods", "OpenDocument", 3},  {"ods", nullptr, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const workbook::WorkbookFormat* format = workbook::formatOfName(c.name);
    EXPECT_EQ(format ? std::string(format->name) : "", c.kind ? c.kind : "");
    EXPECT_EQ(workbook::renamedCharacters(c.name), c.renamed);
  }
}

TEST(WorkbookFormats, TheFirstBytesChooseTheReader) {
  const std::string ods = odstest::package(odstest::content(""));
  const std::string xlsx = xlsxtest::zipBytes({{"[Content_Types].xml", "<Types/>"}});
  const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13);
  // An OpenDocument package whose type is not stored first is a zip like any other.
  const std::string odsTypeLater =
      xlsxtest::zipBytes({{"content.xml", odstest::content("")}, {"mimetype", odstest::kSpreadsheetType, false}});
  const std::string text = odstest::package(odstest::content(""), "application/vnd.oasis.opendocument.text");
  EXPECT_EQ(workbook::readerOfContent(ods.substr(0, workbook::kHeadBytes)), ReaderKind::Ods);
  EXPECT_EQ(workbook::readerOfContent(xlsx), ReaderKind::Xlsx);
  EXPECT_EQ(workbook::readerOfContent(compound), ReaderKind::Xls);
  EXPECT_EQ(workbook::readerOfContent(odsTypeLater), ReaderKind::Xlsx);
  EXPECT_EQ(workbook::readerOfContent(text), ReaderKind::Xlsx);
  EXPECT_EQ(workbook::readerOfContent("REGIAO;VRUN"), std::nullopt);
  EXPECT_EQ(workbook::readerOfContent(""), std::nullopt);
}

TEST(WorkbookFormats, AFileOpensAsWhatItIsWhateverItsName) {
  xlsxtest::TempDir dir;
  const auto named = dir.file("fornecedor.xlsx");
  xlsxtest::writeFile(named, odstest::sheet(odstest::row(odstest::text("ods"))));
  auto book = workbook::openWorkbookFile(named.string(), ReaderKind::Xls);
  EXPECT_EQ(xlsxtest::dump(*book), std::vector<std::string>{"0: T ods"});

  const auto unknown = dir.file("fornecedor.ods");
  xlsxtest::writeFile(unknown, "REGIAO;VRUN\n");
  try {
    workbook::openWorkbookFile(unknown.string(), ReaderKind::Ods);
    FAIL() << "opened";
  } catch (const workbook::Error& e) {
    EXPECT_STREQ(e.what(), "Arquivo não é uma pasta de trabalho .ods válida (não é um arquivo zip).");
  }
  try {
    workbook::openWorkbookFile(dir.path().string(), ReaderKind::Ods);
    FAIL() << "opened a folder";
  } catch (const workbook::Error& e) {
    EXPECT_STREQ(e.what(), "O arquivo não é um arquivo comum (é uma pasta, um pipe ou um dispositivo).");
  }
}

}  // namespace
