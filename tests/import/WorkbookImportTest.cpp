// Workbooks in the import run: converted into a quotation file beside them, that file read and
// deleted before the call, and the workbook renamed once the service reports no error row.
#include "ImportScreen.h"

#include "platform/text/RegionalSettings.h"
#include "platform/text/TextCodec.h"
#include "tests/conversion/spreadsheet/ConversionHarness.h"

namespace importtest {
namespace {

class WorkbookImport : public ImportScreen {
 protected:
  void SetUp() override {
    savedFormats_ = sup::formatSettings();
    sup::setFormatSettings(sup::FormatSettings::ptBR());
    ImportScreen::SetUp();
  }
  void TearDown() override {
    ImportScreen::TearDown();
    sup::setFormatSettings(savedFormats_);
  }

  /// A supplier's workbook of the worked example: .xls content (made once by LibreOffice) or
  /// .xlsx content, whatever its name.
  static void writeWorkbook(const QString& path, bool xlsContent) {
    if (xlsContent) {
      EXPECT_TRUE(QFile::copy(conversion_test::fixture("worked-example.xls"), path)) << str(path);
    } else {
      sup::test::xlsx::writeXlsx(path.toStdString(), {conversion_test::supplierSheet(conversion_test::workedExample())});
    }
  }
  QString workbook(const QString& name, bool xlsContent) const {
    writeWorkbook(pathOf(name), xlsContent);
    return pathOf(name);
  }

  /// The text the service receives for the worked example: the file's bytes as characters,
  /// every line ended by CR LF.
  static std::string workedExampleText() { return sup::fromCp1252(conversion_test::golden()).toStdString(); }

 private:
  sup::FormatSettings savedFormats_;
};

TEST_F(WorkbookImport, AnImportedWorkbookTakesItsTxkName) {
  const struct {
    QString name;
    bool xlsContent;
    QString generated;
    QString renamed;
  } cases[] = {
      {"b.xls", true, "b.Cot", "b.txk"},
      {"B.XLS", true, "B.Cot", "B.txk"},
      {"c.xlsx", false, "c.Cot", "c.txk"},
      {"d.xlsm", false, "d.xCot", "d.xtxk"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    showFolder(dir.path());
    const QString path = dir.filePath(c.name);
    writeWorkbook(path, c.xlsContent);
    bool generatedDuringCall = true;
    bool workbookDuringCall = false;
    whileTheServiceWorks(Reply::errorRows({}), [&] {
      generatedDuringCall = QFile::exists(dir.filePath(c.generated));
      workbookDuringCall = QFile::exists(path);
    });
    const std::size_t before = server.requests(kImportar).size();
    sup::messageSink().clearShown();
    select();
    press();
    const auto requests = server.requests(kImportar);
    ASSERT_EQ(requests.size(), before + 1) << str(c.name) << "\n" << str(errorLines().join('\n'));
    EXPECT_EQ(requests.back().params[1], workedExampleText()) << str(c.name);
    EXPECT_EQ(requests.back().params[2], "S") << str(c.name);
    EXPECT_FALSE(generatedDuringCall) << str(c.name) << ": the generated file is deleted before the call";
    EXPECT_TRUE(workbookDuringCall) << str(c.name);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{c.renamed}) << str(c.name);
    EXPECT_TRUE(errorLines().isEmpty()) << str(c.name);
    EXPECT_EQ(shownTexts(), QStringList{kSuccess}) << str(c.name);
    EXPECT_TRUE(entries().isEmpty()) << str(c.name);
  }
}

TEST_F(WorkbookImport, ErrorRowsNameTheGeneratedFileAndTheWorkbookKeepsItsName) {
  workbook("b.xls", true);
  server.answerNext(kImportar, Reply::errorRows({{{"CDARVPROD", "1001234"}, {"DSERRO", "X1"}},
                                                 {{"NRINSJURFORN", "12345678000199"}, {"CDREGIAO", "012"},
                                                  {"DSERRO", "X0100"}}}));
  select();
  press();
  EXPECT_EQ(errorLines(),
            (QStringList{line(pathOf("b.Cot"), "Produto 1001234 com preço unitário zerado."),
                         line(pathOf("b.Cot"), "Fornecedor 12345678000199 não atende a região 012.")}));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"b.xls"});
  EXPECT_EQ(entries(), QStringList{"b.xls"});
}

TEST_F(WorkbookImport, AFailedCallLeavesTheWorkbookWithoutItsGeneratedFile) {
  workbook("b.xls", true);
  server.answerNext(kImportar, Reply::error(-32000, "Cotação já importada."));
  select();
  press();
  ASSERT_EQ(server.requests(kImportar).size(), 1u);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"b.xls"});
  EXPECT_TRUE(errorLines().isEmpty());
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].message, "Cotação já importada.");
  expectIdle("after a failed call for a workbook");
}

TEST_F(WorkbookImport, AQuotationFileAfterAWorkbookIsRenamedItself) {
  workbook("b.xls", true);
  write("c.cot");
  workbook("d.xlsx", false);
  select();
  press();
  EXPECT_EQ(sent(2), (std::vector<std::string>{"S", "S", "S"}));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"b.txk", "c.cok", "d.txk"}));
  EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(WorkbookImport, ATxkNameTakenAlreadyKeepsBothFiles) {
  workbook("b.xls", true);
  write("b.txk", "IMPORTADA ANTES");
  select();
  press();
  EXPECT_EQ(contents(pathOf("b.txk")), "IMPORTADA ANTES");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"b.txk", "b.xls"}));
  EXPECT_TRUE(errorLines().isEmpty());
  EXPECT_EQ(shownTexts(), QStringList{kSuccess});
  EXPECT_EQ(entries(), QStringList{"b.xls"}) << "shows again, to be imported once more";
}

TEST_F(WorkbookImport, AWorkbookThatDoesNotConvertIsListedAndTheRunGoesOn) {
  // The worked example's supplier made unknown: the conversion's error text is listed.
  std::vector<conversion_test::Values> rows = conversion_test::workedExample();
  rows[0]["FORNECEDOR"] = "J99999999000199";
  sup::test::xlsx::writeXlsx(pathOf("a.xlsx").toStdString(), {conversion_test::supplierSheet(rows)});
  write("b.cot");
  select();
  press();
  const QStringList lines = errorLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines[0].startsWith(pathOf("a.xlsx") + ", com erro: ")) << str(lines[0]);
  for (const QString& l : lines) EXPECT_LE(l.size(), 155);
  EXPECT_EQ(sent(2), std::vector<std::string>{"S"}) << "b.cot is submitted with the run's flag";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.xlsx", "b.cok"}));
  EXPECT_FALSE(shownTexts().contains(kSuccess));
}

}  // namespace
}  // namespace importtest
