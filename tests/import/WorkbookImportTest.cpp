// Workbooks in the import run: converted into a quotation file beside them, that file read and
// deleted before the call, and the workbook renamed once the service reports no error row.
#include <unistd.h>

#include "ImportScreen.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/TextCodec.h"
#include "tests/conversion/spreadsheet/ConversionHarness.h"

namespace importtest {
namespace {

// Runs workbook imports through the import screen and checks what reaches the server and what
// stays on disk. A test puts files in a folder, queues the server's answers if it needs particular
// ones, then calls select() and press(). It then compares the recorded requests, the error lines,
// the shown messages and the file names left in the folder. The folder, the server and the list of
// handled errors come from the base fixture. Files and answers have to be in place before press(),
// because the run uses them there.
class WorkbookImport : public ImportScreen {
 protected:
  void SetUp() override {
    // Comes before the base SetUp, so the pt-BR formats already apply to whatever that sets up.
    context_.useFormats(sup::FormatSettings::ptBR());
    ImportScreen::SetUp();
  }

  /// A supplier's workbook of the worked example: .xls content (made once by LibreOffice) or
  /// .xlsx content, whatever its name.
  static void writeWorkbook(const QString& path, bool xlsContent) {
    if (xlsContent) {
      // QFile::copy refuses to overwrite, so a path can be filled this way once. A failure is
      // recorded and the test goes on without the file.
      EXPECT_TRUE(QFile::copy(conversion_test::fixture("worked-example.xls"), path)) << str(path);
    } else {
      // Built from the same worked example as the .xls fixture, which is why one expected text
      // serves both formats.
      sup::test::xlsx::writeXlsx(path.toStdString(),
                                 {conversion_test::supplierSheet(conversion_test::workedExample())});
    }
  }
  // Writes into the fixture's own folder. Tests that make a folder per case call writeWorkbook()
  // with a full path instead.
  QString workbook(const QString& name, bool xlsContent) const {
    writeWorkbook(pathOf(name), xlsContent);
    return pathOf(name);
  }

  /// The text the service receives for the worked example: the file's bytes as characters,
  /// every line ended by CR LF.
  static std::string workedExampleText() { return sup::fromCp1252(conversion_test::golden()).toStdString(); }
};

// The new extension depends on the old one but not on its case: b.xls and B.XLS both end in .txk,
// while d.xlsm becomes d.xtxk by way of d.xCot.
TEST_F(WorkbookImport, AnImportedWorkbookTakesItsTxkName) {
  // The committed .xls or .ods of the worked example, or an .xlsx made here (nullptr).
  const struct {
    QString name;
    const char* fixture;
    QString generated;
    QString renamed;
  } cases[] = {
      {"b.xls", "worked-example.xls", "b.Cot", "b.txk"},
      {"B.XLS", "worked-example.xls", "B.Cot", "B.txk"},
      {"c.xlsx", nullptr, "c.Cot", "c.txk"},
      {"d.xlsm", nullptr, "d.xCot", "d.xtxk"},
      {"e.ods", "worked-example.ods", "e.Cot", "e.txk"},
      {"E.ODS", "worked-example.ods", "E.Cot", "E.txk"},
  };
  for (const auto& c : cases) {
    // A fresh folder per case, so the listing below must hold exactly one name.
    QTemporaryDir dir;
    showFolder(dir.path());
    const QString path = dir.filePath(c.name);
    if (c.fixture) {
      ASSERT_TRUE(QFile::copy(conversion_test::fixture(c.fixture), path)) << c.fixture;
    } else {
      writeWorkbook(path, false);
    }
    // Both flags start at the value that fails, so a callback that never runs is noticed.
    bool generatedDuringCall = true;
    bool workbookDuringCall = false;
    // The callback looks at the disk while the call is in progress. It captures this iteration's
    // locals by reference, so it has to run before the iteration ends.
    whileTheServiceWorks(Reply::errorRows({}), [&] {
      generatedDuringCall = QFile::exists(dir.filePath(c.generated));
      workbookDuringCall = QFile::exists(path);
    });
    // The server keeps the requests of earlier cases, so the check is for one more than before.
    const std::size_t before = server.requests(kImportar).size();
    // Drops the previous case's success message, which would otherwise be listed again below.
    sup::messageSink().clearShown();
    select();
    press();
    const auto requests = server.requests(kImportar);
    // An ASSERT, because the lines after it read requests.back().
    ASSERT_EQ(requests.size(), before + 1) << str(c.name) << "\n" << str(errorLines().join('\n'));
    EXPECT_EQ(requests.back().params[1], workedExampleText()) << str(c.name);
    EXPECT_EQ(requests.back().params[2], "S") << str(c.name);
    EXPECT_FALSE(generatedDuringCall) << str(c.name) << ": the generated file is deleted before the call";
    EXPECT_TRUE(workbookDuringCall) << str(c.name);
    // One name left means two things: the workbook was renamed, and no generated file remains
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{c.renamed}) << str(c.name);
    EXPECT_TRUE(errorLines().isEmpty()) << str(c.name);
    EXPECT_EQ(shownTexts(), QStringList{kSuccess}) << str(c.name);
    EXPECT_TRUE(entries().isEmpty()) << str(c.name);
  }
}

TEST_F(WorkbookImport, ErrorRowsNameTheWorkbookAndItKeepsItsName) {
  workbook("b.xls", true);
  // Queued before press(). The rows carry a code in DSERRO and the values for its text: X1 with
  // product 1001234 becomes the sentence about a zero unit price, X0100 takes supplier and region.
  server.answerNext(kImportar,
                    Reply::errorRows({{{"CDARVPROD", "1001234"}, {"DSERRO", "X1"}},
                                      {{"NRINSJURFORN", "12345678000199"}, {"CDREGIAO", "012"}, {"DSERRO", "X0100"}}}));
  select();
  press();
  EXPECT_EQ(
      errorLines(),
      (QStringList{line(pathOf("b.xls") + " (convertido)", "Produto 1001234 com preço unitário zerado."),
                   line(pathOf("b.xls") + " (convertido)", "Fornecedor 12345678000199 não atende a região 012.")}));
  // Error rows stop the rename, and b.Cot is gone here too.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"b.xls"});
  EXPECT_EQ(entries(), QStringList{"b.xls"});
}

TEST_F(WorkbookImport, AFailedCallLeavesTheWorkbookWithoutItsGeneratedFile) {
  workbook("b.xls", true);
  // An error reply is a different path from error rows: it ends up in handled and adds nothing to
  // the error list.
  server.answerNext(kImportar, Reply::error(-32000, "Cotação já importada."));
  select();
  press();
  // Exactly one request, so a failed call is not repeated.
  ASSERT_EQ(server.requests(kImportar).size(), 1u);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"b.xls"});
  EXPECT_TRUE(errorLines().isEmpty());
  ASSERT_EQ(handled.size(), 1u);
  // The message carries the workbook's path marked as converted, since the user never saw the
  // generated file.
  EXPECT_EQ(handled[0].message, pathOf("b.xls") + " (convertido): Cotação já importada.")
      << "the message box names the workbook";
  expectIdle("after a failed call for a workbook");
}

// A quotation file between two workbooks shows that nothing of one conversion carries over to the
// next file: c.cot becomes c.cok and not c.txk.
TEST_F(WorkbookImport, AQuotationFileAfterAWorkbookIsRenamedItself) {
  workbook("b.xls", true);
  write("c.cot");
  workbook("d.xlsx", false);
  select();
  press();
  // One flag per request, so three files make three calls. No answer was queued, and the server
  // then reports no error row.
  EXPECT_EQ(sent(2), (std::vector<std::string>{"S", "S", "S"}));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"b.txk", "c.cok", "d.txk"}));
  EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(WorkbookImport, ATxkNameTakenAlreadyKeepsBothFiles) {
  workbook("b.xls", true);
  // Occupies the name that b.xls would take after its import.
  write("b.txk", "IMPORTADA ANTES");
  select();
  press();
  EXPECT_EQ(contents(pathOf("b.txk")), "IMPORTADA ANTES");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"b.txk", "b.xls"}));
  // The line names the workbook without the converted mark, because the rename concerns the
  // workbook itself.
  EXPECT_EQ(errorLines(),
            QStringList{line(pathOf("b.xls"), "A cotação foi importada, mas o arquivo não pôde ser renomeado para " +
                                                  pathOf("b.txk") + ": já existe um arquivo " + pathOf("b.txk") +
                                                  "; remova-o ou renomeie-o e tente de novo.")});
  EXPECT_TRUE(shownTexts().isEmpty()) << "no success message";
  EXPECT_EQ(entries(), QStringList{"b.xls"}) << "shows again, to be imported once more";
}

TEST_F(WorkbookImport, AWorkbookThatDoesNotConvertIsListedAndTheRunGoesOn) {
  // The worked example's supplier made unknown: the conversion's error text is listed.
  std::vector<conversion_test::Values> rows = conversion_test::workedExample();
  // Changing one supplier value is enough to make the conversion refuse the workbook.
  rows[0]["FORNECEDOR"] = "J99999999000199";
  sup::test::xlsx::writeXlsx(pathOf("a.xlsx").toStdString(), {conversion_test::supplierSheet(rows)});
  write("b.cot");
  select();
  press();
  const QStringList lines = errorLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines[0].startsWith(pathOf("a.xlsx") + ", com erro: ")) << str(lines[0]);
  // The limit is checked line by line, since one error text may take several lines.
  for (const QString& l : lines) EXPECT_LE(l.size(), 155);
  EXPECT_EQ(sent(2), std::vector<std::string>{"S"}) << "b.cot is submitted with the run's flag";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.xlsx", "b.cok"}));
  // b.cot was imported, yet one failed file is enough to withhold the success message.
  EXPECT_FALSE(shownTexts().contains(kSuccess));
}

TEST_F(WorkbookImport, AQuotationFileThatCannotBeWrittenIsListedAndNothingIsLost) {
  // A folder where the generated file would go: the conversion cannot write it.
  workbook("b.xls", true);
  ASSERT_TRUE(QDir(folder.path()).mkdir("b.Cot"));
  // A file inside the blocking folder, to show afterwards that the folder was not cleared to make
  // room.
  write("b.Cot/dentro.cot", "GUARDADO");
  write("c.cot");
  // Selected by name, which keeps the folder b.Cot out of the run.
  select({"b.xls", "c.cot"});
  press();
  const QStringList lines = errorLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines[0].startsWith(pathOf("b.xls") + ", com erro: ")) << str(lines[0]);
  // Joined without a separator, because a long path may be split between two lines.
  EXPECT_TRUE(lines.join(QString()).contains(pathOf("b.Cot"))) << str(lines.join('\n'));
  EXPECT_EQ(sent(1).size(), 1u) << "only c.cot is sent";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"b.xls", "c.cok"}));
  EXPECT_EQ(contents(pathOf("b.Cot/dentro.cot")), "GUARDADO");
  // A failed write is told in the error list and not in a message box.
  EXPECT_TRUE(handled.empty());
  expectIdle("after a file that cannot be written");
}

// The arithmetic: 251 letters plus .xls make 255, and 250 plus .xlsm make 255. The latter becomes
// .xtxk, again five characters, so the new name still fits.
TEST_F(WorkbookImport, NamesAsLongAsTheFileSystemAllows) {
  // 255 bytes, the longest name; the names the files take are never longer.
  const struct {
    QString name;
    bool xlsContent;
    QString renamed;
  } cases[] = {
      {QString(251, u'a') + ".cot", false, QString(251, u'a') + ".cok"},
      {QString(251, u'b') + ".xls", true, QString(251, u'b') + ".txk"},
      {QString(250, u'c') + ".xlsx", false, QString(250, u'c') + ".txk"},
      {QString(250, u'd') + ".xlsm", false, QString(250, u'd') + ".xtxk"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    showFolder(dir.path());
    const QString path = dir.filePath(c.name);
    if (c.name.endsWith(".cot")) {
      // The file closes at the end of this block, so its bytes are on disk before select().
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << str(c.name);
      file.write("LINHA\r\n");
    } else {
      writeWorkbook(path, c.xlsContent);
    }
    sup::messageSink().clearShown();
    select();
    press();
    EXPECT_TRUE(errorLines().isEmpty()) << str(c.name) << "\n" << str(errorLines().join('\n'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{c.renamed}) << str(c.name);
    EXPECT_EQ(shownTexts(), QStringList{kSuccess}) << str(c.name);
  }
}

TEST_F(WorkbookImport, ASelectionOfEveryKindInOneRun) {
  // In list order: a clean quotation file, one with error rows, a workbook that converts and
  // is imported, one that does not convert, a file of neither kind, a workbook with error rows.
  const QString b = write("b.cot");
  write("a.cot");
  workbook("c.xls", true);
  std::vector<conversion_test::Values> rows = conversion_test::workedExample();
  rows[0]["FORNECEDOR"] = "J99999999000199";
  sup::test::xlsx::writeXlsx(pathOf("d.xlsx").toStdString(), {conversion_test::supplierSheet(rows)});
  write("e.xlsbak");
  workbook("f.xls", true);
  // Answers are used up in the order of the requests. d.xlsx and e.xlsbak send nothing, so the
  // fourth answer belongs to f.xls.
  server.answerNext(kImportar, Reply::errorRows({}));                                        // a.cot
  server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "e"}}}));                       // b.cot
  server.answerNext(kImportar, Reply::errorRows({}));                                        // c.xls
  server.answerNext(kImportar, Reply::errorRows({{{"CDARVPROD", "7"}, {"DSERRO", "X1"}}}));  // f.xls
  select();
  press();
  EXPECT_EQ(sent(2), (std::vector<std::string>(4, "S")));
  const QStringList lines = errorLines();
  // At least one line for each of b, d, e and f. The refused conversion may take more than one, so
  // the last two are addressed from the end.
  ASSERT_GE(lines.size(), 4) << str(lines.join('\n'));
  EXPECT_EQ(lines.first(), line(b, "Não foi possível gerar cotação para nenhum item."));
  EXPECT_TRUE(lines[1].startsWith(pathOf("d.xlsx") + ", com erro: ")) << str(lines[1]);
  // A file of neither kind is listed by its bare path.
  EXPECT_EQ(lines[lines.size() - 2], pathOf("e.xlsbak"));
  EXPECT_EQ(lines.last(), line(pathOf("f.xls") + " (convertido)", "Produto 7 com preço unitário zerado."));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
            (QStringList{"a.cok", "b.cot", "c.txk", "d.xlsx", "e.xlsbak", "f.xls"}));
  // The two imported files leave the list, and the four with a problem stay.
  EXPECT_EQ(entries(), (QStringList{"b.cot", "d.xlsx", "e.xlsbak", "f.xls"}));
  EXPECT_FALSE(shownTexts().contains(kSuccess));
  EXPECT_TRUE(handled.empty());
  expectIdle("after a mixed run");
}

TEST_F(WorkbookImport, AFolderWithoutWritePermission) {
  // Permission bits do not hold back the superuser, so the failures expected below would not
  // happen.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  write("a.cot");
  workbook("b.xls", true);
  // Read and execute still allow listing the folder and opening its files, but not creating or
  // renaming one.
  ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  select();
  press();
  // Restored before the checks, so the folder can be removed even when an ASSERT below ends the
  // test early.
  ASSERT_TRUE(
      QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  // a.cot is imported; its rename fails, which its line says: it shows again. The workbook's
  // quotation file cannot be written: listed, nothing sent for it.
  EXPECT_EQ(sent(1).size(), 1u);
  const QStringList lines = errorLines();
  ASSERT_EQ(lines.size(), 2) << str(lines.join('\n'));
  EXPECT_EQ(lines[0],
            line(pathOf("a.cot"), "A cotação foi importada, mas o arquivo não pôde ser renomeado para " +
                                      pathOf("a.cok") + ": sem permissão de escrita na pasta " + folder.path() +
                                      "; peça acesso ao responsável pela pasta ou use outra pasta."));
  EXPECT_TRUE(lines[1].startsWith(pathOf("b.xls") + ", com erro: ")) << str(lines[1]);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.cot", "b.xls"}));
  EXPECT_EQ(entries(), (QStringList{"a.cot", "b.xls"}));
  EXPECT_TRUE(handled.empty());
}

}  // namespace
}  // namespace importtest
