/*
 * Runs the program's convert command on workbooks in a temporary folder and checks three results:
 * the exit code, the printed texts and the quotation file. SetUp writes a settings file and a demo
 * database first, since the program is started with that file's path on its command line. A test
 * then writes a workbook, calls run and looks for a .Cot file of the same base name beside the
 * workbook. A good conversion must match golden() byte for byte, so changes to the worked
 * example's rows and to the expected file belong together.
 */
#include <QSettings>
#include <map>

#include "tests/conversion/spreadsheet/ConversionHarness.h"  // the worked example's rows and file
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/headless/HeadlessRun.h"
#include "tools/demo/DemoDatabase.h"

namespace {

using conversion_test::Values;

using Outcome = sup::test::HeadlessOutcome;

// GoogleTest builds a new fixture for each test, so each one starts with its own folder, settings
// and database, and no .Cot file is carried over from another test.
class ConvertCommand : public ::testing::Test {
 protected:
  // The ASSERT stops the setup when no temporary folder could be made, because each path below is
  // built from it.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    settingsFile = dir.filePath(QStringLiteral("sup.ini"));
    QSettings ini(settingsFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/driver"), QStringLiteral("sqlite"));
    const QString database = dir.filePath(QStringLiteral("compras.sqlite"));
    demo::createDemoDatabase(database);
    ini.setValue(QStringLiteral("database/path"), database);
    // This fixture starts no server, so the conversions that exit 0 here also show that converting
    // does not depend on one answering.
    ini.setValue(QStringLiteral("server/host"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("server/port"), sup::test::unusedPort());
    // Brazilian Portuguese formats, whatever the machine's locale.
    ini.setValue(QStringLiteral("regional/decimal"), QStringLiteral(","));
    ini.setValue(QStringLiteral("regional/thousands"), QStringLiteral("."));
    ini.setValue(QStringLiteral("regional/dateSeparator"), QStringLiteral("/"));
    ini.setValue(QStringLiteral("regional/dateOrder"), QStringLiteral("DMY"));
    // Puts the values on disk now, since the program is a separate process and can only read them
    // from the file.
    ini.sync();
  }

  // The temporary folder is the working folder of the run, which is why a test may pass a bare
  // name such as cot01.xlsx.
  Outcome run(const QStringList& arguments) { return sup::test::runHeadless(arguments, dir.path()); }

  // Returns the full path, the form in which the command prints a workbook. The name may hold a
  // subfolder, which the test has to create first.
  QString workbook(const QString& name, const std::vector<Values>& rows) {
    const QString file = dir.filePath(name);
    sup::test::xlsx::writeXlsx(file.toStdString(), {conversion_test::supplierSheet(rows)});
    return file;
  }

  QTemporaryDir dir;
  QString settingsFile;
};

TEST_F(ConvertCommand, PrintsThePathOfTheQuotationFileAndKeepsIt) {
  workbook(QStringLiteral("cot01.xlsx"), conversion_test::workedExample());
  // A path relative to the working folder is made full.
  const Outcome r =
      run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile, QStringLiteral("cot01.xlsx")});
  const QString output = dir.filePath(QStringLiteral("cot01.Cot"));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Equality, not a search: standard output holds the full path and one line end and nothing else,
  // so a caller can take it as the name of the file.
  EXPECT_EQ(r.out, output + u'\n');
  QFile file(output);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), conversion_test::golden());
}

TEST_F(ConvertCommand, PrintsTheErrorTextAndTheMessageBox) {
  auto rows = conversion_test::workedExample();
  // Only the region code changes, so the region's name from the worked example still appears in
  // the expected message beside 099.
  rows[0]["REGIAO"] = "099";
  const QString book = workbook(QStringLiteral("cot01.xlsx"), rows);
  // Here the workbook stands before --settings, while other tests put it last; both orders are
  // accepted.
  const Outcome r = run({QStringLiteral("convert"), book, QStringLiteral("--settings"), settingsFile});
  EXPECT_EQ(r.exitCode, 1);
  // Standard output names the workbook by its full path, while the message on standard error has
  // only the file name after "error: ".
  EXPECT_EQ(r.out, book + QStringLiteral(", com erro: \"Região 099 GRANDE SAO PAULO não cadastrada.\".\n"));
  EXPECT_TRUE(r.err.contains(QStringLiteral("error: cot01.xlsx: Região 099 GRANDE SAO PAULO não cadastrada.\n")))
      << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cot01.Cot"))));
}

// The values suppliers really send, through the command: codes with blanks around them, a
// decomposed accent, a text price, a folder whose name holds ";" and "=", and the .xls
// branch in the same folder; then a misreadable price and a workbook without "Sheet1".
TEST_F(ConvertCommand, SuppliersValuesReadRightOnXlsxAndXls) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a;b=c")));
  const QString nbsp = QString(QChar(0x00A0));
  auto rows = conversion_test::workedExample();
  // toStdString gives UTF-8, so the no-break space reaches the workbook as two bytes, not as a
  // plain blank.
  rows[0]["PRODUTO"] = (QStringLiteral("X1001234") + nbsp).toStdString();
  rows[0]["FORNECEDOR"] = " J12345678000199 ";
  rows[0]["MARCA"] = (QStringLiteral("12") + nbsp).toStdString();
  rows[0]["NOME_PROD"] = "PARAFUSO SEXTAVADO 1/4";
  rows[1]["NOME_PROD"] = "ARRUELA LISA 1/4";
  // A price stored as text. With the decimal comma of the settings it reads as 0.35, and the
  // output has to equal that of the unchanged example.
  rows[1]["VRUN"] = "0,35";
  workbook(QStringLiteral("a;b=c/cot01.xlsx"), rows);
  const QString xls = dir.filePath(QStringLiteral("a;b=c/cot02.xls"));
  ASSERT_TRUE(QFile::copy(conversion_test::fixture("worked-example.xls"), xls));
  for (const QString& name : {QStringLiteral("a;b=c/cot01.xlsx"), QStringLiteral("a;b=c/cot02.xls")}) {
    const Outcome r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile, name});
    EXPECT_EQ(r.exitCode, 0) << name.toStdString() << ": " << r.out.toStdString() << r.err.toStdString();
    // Replaces the extension only: "a;b=c/cot01.xlsx" is cut at the last dot to "a;b=c/cot01" and
    // becomes "a;b=c/cot01.Cot". The two workbooks differ in base name, so neither run can pass on
    // the other's output.
    QFile file(dir.filePath(name.left(name.lastIndexOf(u'.')) + QStringLiteral(".Cot")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(file.readAll(), conversion_test::golden()) << name.toStdString();
  }

  rows[1]["VRUN"] = "0.350";  // 350 or 0,35? neither is taken
  // The rows keep their earlier changes, which were accepted above, so the price is the only new
  // reason for a refusal.
  const QString misread = workbook(QStringLiteral("cot03.xlsx"), rows);
  Outcome r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile, misread});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, misread + QStringLiteral(", com erro: \"Produto 1001250 com preço unitário inválido.\".\n"));

  const QString plan1 = dir.filePath(QStringLiteral("plan1.xlsx"));
  // The rows still hold the misread price, yet the expected error is the missing sheet: the sheet
  // is looked up before any price is judged. The message lists the sheets that are there, in
  // workbook order.
  sup::test::xlsx::writeXlsx(
      plan1.toStdString(),
      {conversion_test::supplierSheet(rows, conversion_test::kColumns, "Plan1"), sup::test::xlsx::Sheet{"Plan2", {}}});
  r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile, plan1});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, plan1 + QStringLiteral(", com erro: \"A pasta de trabalho não pode ser lida: não há a planilha "
                                          "\"Sheet1\"; o arquivo tem: Plan1, Plan2.\".\n"));
}

// 1 is for a workbook that failed, 2 for one that could not be converted at all.
TEST_F(ConvertCommand, AWorkbookThatIsNotThereOrNoFileCouldNotBeConverted) {
  const QString missing = dir.filePath(QStringLiteral("falta.xlsx"));
  Outcome r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile, missing});
  EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
  EXPECT_TRUE(r.out.startsWith(missing + QStringLiteral(", com erro: "))) << r.out.toStdString();
  // A folder with a workbook's name exists but cannot be read as a file, so it counts as not
  // convertible (2), like the missing path. Its error must also stay on a single line.
  const QString folder = dir.filePath(QStringLiteral("pasta.xlsx"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.xlsx")));
  r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile, folder});
  EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
  EXPECT_EQ(r.out.count(u'\n'), 1) << r.out.toStdString();
}

// The plain call is converted by the program itself, without loading the screens; a call with
// an option ("--" before the workbook) goes through the screens' part. Both give the same
// file, texts and exit codes: a written file, a refused workbook, a missing one.
TEST_F(ConvertCommand, WithAndWithoutTheScreensTheSameFileTextsAndExitCodes) {
  const QString good = workbook(QStringLiteral("cot01.xlsx"), conversion_test::workedExample());
  auto rows = conversion_test::workedExample();
  rows[0]["REGIAO"] = "099";
  const QString refused = workbook(QStringLiteral("cot02.xlsx"), rows);
  const QString missing = dir.filePath(QStringLiteral("falta.xlsx"));
  const QString output = dir.filePath(QStringLiteral("cot01.Cot"));
  // What the dynamic loader loaded, on standard error.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The loader's report shares standard error with the program's own messages. This is why the
  // texts are compared through messages() further down and not through err as a whole.
  environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
  struct Form {
    const char* name;
    QStringList before;  // between the command and the workbook
    bool loadsTheScreens;
  };
  const Form forms[] = {{"plain", {}, false}, {"through the screens", {QStringLiteral("--")}, true}};
  // Keeps the outcome of the plain form for each workbook path, as the reference for the second
  // form.
  std::map<QString, Outcome> first;
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    // Without this the file left by the first form could satisfy the check of the second, even if
    // that one wrote nothing.
    QFile::remove(output);
    for (const QString& book : {good, refused, missing}) {
      const Outcome r =
          sup::test::runHeadless(QStringList{QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile} +
                                     form.before + QStringList{book},
                                 dir.path(), environment);
      EXPECT_EQ(r.err.contains(QLatin1String("libQt6Widgets")), form.loadsTheScreens) << r.describe();
      EXPECT_EQ(r.err.contains(QLatin1String("libsupplatform.so")), form.loadsTheScreens) << r.describe();
      // In the first form try_emplace inserts the outcome and there is nothing to compare yet. In
      // the second the path is already present, so the stored outcome stays and the new one is
      // checked against it.
      const auto [earlier, isFirst] = first.try_emplace(book, r);
      if (isFirst) continue;
      EXPECT_EQ(r.exitCode, earlier->second.exitCode) << book.toStdString();
      EXPECT_EQ(r.out, earlier->second.out) << book.toStdString();
      EXPECT_EQ(r.messages(), earlier->second.messages()) << book.toStdString();
    }
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), conversion_test::golden());
  }
  // The loop only proves that both forms agree; these lines fix what they agree on, so that two
  // equal but wrong results do not pass.
  EXPECT_EQ(first[good].exitCode, 0);
  EXPECT_EQ(first[good].out, output + u'\n');
  EXPECT_EQ(first[refused].exitCode, 1);
  EXPECT_EQ(first[refused].messages(),
            QStringList{QStringLiteral("error: cot02.xlsx: Região 099 GRANDE SAO PAULO não cadastrada.")});
  EXPECT_EQ(first[missing].exitCode, 2);
}

TEST_F(ConvertCommand, WithoutAWorkbookItShowsHowToCallIt) {
  const Outcome r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile});
  // 64 is the customary Unix code for a wrong command line, kept apart from 1 and 2. The usage
  // text goes to standard error, so nothing on standard output can be mistaken for a path.
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(QStringLiteral("usage: sup-headless convert [--settings FILE] WORKBOOK")))
      << r.err.toStdString();
}

}  // namespace
