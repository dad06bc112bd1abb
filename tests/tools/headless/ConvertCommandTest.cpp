#include "tests/conversion/spreadsheet/ConversionHarness.h"  // the worked example's rows and file
#include "tests/support/QtCoreTestApp.h"
#include "tools/demo/DemoDatabase.h"

#include <QProcess>
#include <QSettings>

namespace {

using conversion_test::Values;

struct Outcome {
  int exitCode = -1;
  QString out, err;
};

class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    settingsFile = dir.filePath(QStringLiteral("sup.ini"));
    QSettings ini(settingsFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/driver"), QStringLiteral("sqlite"));
    const QString database = dir.filePath(QStringLiteral("compras.sqlite"));
    demo::createDemoDatabase(database);
    ini.setValue(QStringLiteral("database/path"), database);
    ini.setValue(QStringLiteral("server/host"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("server/port"), sup::test::unusedPort());
    // Brazilian Portuguese formats, whatever the machine's locale.
    ini.setValue(QStringLiteral("regional/decimal"), QStringLiteral(","));
    ini.setValue(QStringLiteral("regional/thousands"), QStringLiteral("."));
    ini.setValue(QStringLiteral("regional/dateSeparator"), QStringLiteral("/"));
    ini.setValue(QStringLiteral("regional/dateOrder"), QStringLiteral("DMY"));
    ini.sync();
  }

  Outcome run(const QStringList& arguments) {
    QProcess process;
    process.setProgram(QStringLiteral(SUP_BINARY_DIR "/bin/sup-headless"));
    process.setArguments(arguments);
    process.setWorkingDirectory(dir.path());
    process.start();
    EXPECT_TRUE(process.waitForFinished(60000)) << "sup-headless did not end";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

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
  const Outcome r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile, QStringLiteral("cot01.xlsx")});
  const QString output = dir.filePath(QStringLiteral("cot01.Cot"));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, output + u'\n');
  QFile file(output);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), conversion_test::golden());
}

TEST_F(ConvertCommand, PrintsTheErrorTextAndTheMessageBox) {
  auto rows = conversion_test::workedExample();
  rows[0]["REGIAO"] = "099";
  const QString book = workbook(QStringLiteral("cot01.xlsx"), rows);
  const Outcome r = run({QStringLiteral("convert"), book, QStringLiteral("--settings"), settingsFile});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, book + QStringLiteral(", com erro: \"Região 099 GRANDE SAO PAULO não cadastrada.\".\n"));
  EXPECT_TRUE(r.err.contains(QStringLiteral("error: Região 099 GRANDE SAO PAULO não cadastrada.\n"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cot01.Cot"))));
}

TEST_F(ConvertCommand, WithoutAWorkbookItShowsHowToCallIt) {
  const Outcome r = run({QStringLiteral("convert"), QStringLiteral("--settings"), settingsFile});
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(QStringLiteral("usage: sup-headless convert [--settings FILE] WORKBOOK"))) << r.err.toStdString();
}

}  // namespace
