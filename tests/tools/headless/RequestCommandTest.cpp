// sup-headless request as a program: the workbook written from the workstation's demo
// database, a request that cannot be made, wrong arguments.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "roundtrip/SheetTable.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/headless/HeadlessRun.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tools/demo/DemoDatabase.h"

namespace {

using Outcome = sup::test::HeadlessOutcome;

// Each test has a temporary folder with its own settings file and demo database, so a workbook
// written by one test is never there for the next.
class RequestCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    settingsFile = dir.filePath(QStringLiteral("sup.ini"));
    QSettings ini(settingsFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/driver"), QStringLiteral("sqlite"));
    const QString database = dir.filePath(QStringLiteral("compras.sqlite"));
    demo::createDemoDatabase(database);
    ini.setValue(QStringLiteral("database/path"), database);
    ini.setValue(QStringLiteral("server/port"), sup::test::unusedPort());
    // Puts the settings on disk, where the separate program reads them.
    ini.sync();
  }

  // The temporary folder is passed along with the arguments so that the relative name pedido.xlsx
  // ends up there, where the tests look for it.
  Outcome run(const QStringList& arguments) {
    return sup::test::runHeadless(
        QStringList{QStringLiteral("request"), QStringLiteral("--settings"), settingsFile} + arguments, dir.path());
  }

  // Region and end date are the parts the tests vary: region 013 gives a request that is refused,
  // and an end date with dashes gives a wrong argument.
  QStringList request(const char* region, const char* to = "31/03/2024") {
    return {QStringLiteral("--supplier"), QStringLiteral("000123"),
            QStringLiteral("--region"),   QLatin1String(region),
            QStringLiteral("--buyer"),    QStringLiteral("COMPRAS01"),
            QStringLiteral("--from"),     QStringLiteral("01/03/2024"),
            QStringLiteral("--to"),       QLatin1String(to),
            QStringLiteral("pedido.xlsx")};
  }

  QTemporaryDir dir;
  QString settingsFile;
};

TEST_F(RequestCommand, WritesTheWorkbookAndSaysWhere) {
  const Outcome r = run(request("012"));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString path = dir.filePath(QStringLiteral("pedido.xlsx"));
  EXPECT_EQ(r.out, path + QStringLiteral(": 5 linhas\n"));
  // The sheet reads back as one row more than the lines reported: 5 linhas goes with 6 rows.
  EXPECT_EQ(roundtrip::readSheetTable(path).rows.size(), 6u);
}

TEST_F(RequestCommand, AnExistingWorkbookIsReplacedOnlyWithReplace) {
  const QString path = dir.filePath(QStringLiteral("pedido.xlsx"));
  {
    // The inner block closes the file, so its text is on disk before the program starts.
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the buyer's own");
  }
  Outcome r = run(request("012"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("já existe")) && r.err.contains(QStringLiteral("--replace")))
      << r.err.toStdString();
  // A refusal must also leave the bytes of the existing file untouched, not just return 1.
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "the buyer's own");
  // The option goes in front so that the file name stays the last argument.
  r = run(QStringList{QStringLiteral("--replace")} + request("012"));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(roundtrip::readSheetTable(path).rows.size(), 6u);
}

TEST_F(RequestCommand, ARequestThatCannotBeMadeOrWrongArguments) {
  Outcome r = run(request("013"));
  // Exit code 1 means the arguments were understood but the request was refused; 64 means the
  // arguments themselves were wrong.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(
      r.err.contains(QStringLiteral("error: O fornecedor FORNECEDORA EXEMPLO LTDA não atende a região 013 "
                                    "BAIXADA SANTISTA.\n")))
      << r.err.toStdString();
  // A refused request must not leave a workbook behind, not even an empty one.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pedido.xlsx"))));

  // The same call with region 012 succeeds with 31/03/2024, so only the dashes in the date can
  // cause the 64.
  r = run(request("012", "31-03-2024"));
  EXPECT_EQ(r.exitCode, 64);
  r = run({QStringLiteral("pedido.xlsx")});
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_TRUE(r.err.contains(QStringLiteral("usage: sup-headless request"))) << r.err.toStdString();
}

}  // namespace
