// The Import button's run over the selection: the spreadsheet flag, the paths, the name tests,
// the error lines of files that are not submitted, the success message, the file list read
// again, and the screen's sizes on every way out.
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ImportScreen.h"

namespace importtest {
namespace {

class ImportRun : public ImportScreen {};

TEST_F(ImportRun, NothingSelectedReportsItAndLeavesEverythingAsItWas) {
  // An earlier run leaves a line in the error list.
  write("f.xlsbak");
  select({"f.xlsbak"});
  press();
  const QStringList earlier = errorLines();
  ASSERT_EQ(earlier.size(), 1);
  sup::messageSink().clearShown();
  handled.clear();

  write("new.cot");  // not listed until the list reads its folder again
  for (int i = 0; i < files->Count(); ++i) files->setSelected(i, false);
  QSignalSpy stored(sup::Application(), &sup::TApplication::quotationsStored);
  press();
  EXPECT_EQ(stored.count(), 0) << "nothing went to the service";
  EXPECT_EQ(shownTexts(), QStringList{kNothingSelected});
  EXPECT_EQ(shownKinds(), std::vector{sup::TMsgDlgType::mtError});
  ASSERT_EQ(handled.size(), 1u) << "the abort reaches the general error handling";
  EXPECT_TRUE(handled[0].silent);
  EXPECT_EQ(errorLines(), earlier);
  EXPECT_EQ(entries(), (QStringList{"f.xlsbak", "new.cot"})) << "the end step reads the folder on every path";
  EXPECT_TRUE(server.requests(kImportar).empty());
  expectIdle("after nothing selected");
}

TEST_F(ImportRun, TheFlagIsDecidedOnceForTheWholeSelection) {
  // A workbook that does not convert is listed and not submitted; it still makes the flag "S".
  const struct {
    const char* name;
    QStringList present;
    QStringList selected;
    std::vector<std::string> flags;  // sent with the quotation files, in list order
  } cases[] = {
      {"quotation files only", {"a.cot", "b.COT"}, {}, {"N", "N"}},
      {"a workbook after them", {"a.cot", "b.cot", "z.xls"}, {}, {"S", "S"}},
      {"a workbook before them", {"A.XLSX", "b.cot", "c.cot"}, {}, {"S", "S"}},
      {"an unselected workbook does not count", {"a.cot", "z.xlsm"}, {"a.cot"}, {"N"}},
      {"a file of neither kind does not count", {"a.cot", "f.xlsbak"}, {}, {"N"}},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    showFolder(dir.path());
    for (const QString& name : c.present) {
      QFile file(dir.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("nao e uma planilha\r\n");
    }
    const std::size_t before = server.requests(kImportar).size();
    select(c.selected);
    press();
    std::vector<std::string> flags = sent(2);
    flags.erase(flags.begin(), flags.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(flags, c.flags) << c.name;
  }
}

TEST_F(ImportRun, FullPathsInTheFolderAndInANestedFolder) {
  ASSERT_TRUE(QDir(folder.path()).mkpath("dados/2024"));
  const struct { QString subfolder; } cases[] = {{""}, {"dados"}, {"dados/2024"}};
  for (const auto& c : cases) {
    const QString dir = c.subfolder.isEmpty() ? folder.path() : pathOf(c.subfolder);
    showFolder(dir);
    QFile::remove(dir + "/f.xlsbak");
    QFile file(dir + "/f.xlsbak");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    select({"f.xlsbak"});
    press();
    EXPECT_EQ(errorLines(), QStringList{dir + "/f.xlsbak"}) << str(c.subfolder);
  }
}

TEST_F(ImportRun, EachNameGoesItsWay) {
  for (const char* name : {"A.XLS", "b.xlsx", "c.Xlsm", "d.COT", "e.cot", "f.xlsbak"}) write(name, "X\r\n");
  select();
  press();
  // The quotation files are submitted.
  ASSERT_EQ(server.requests(kImportar).size(), 2u);
  EXPECT_TRUE(exists("d.COk"));
  EXPECT_TRUE(exists("e.cok"));
  // Each workbook went to the conversion, which failed on these files: its error text, which
  // begins with the workbook's path, is listed; the file of neither kind is listed by its path.
  const QStringList lines = errorLines();
  ASSERT_GE(lines.size(), 4) << str(lines.join('\n'));
  for (const char* workbook : {"A.XLS", "b.xlsx", "c.Xlsm"}) {
    const QString path = pathOf(workbook);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
      return l.startsWith(path + ", com erro: ");
    })) << workbook;
    EXPECT_TRUE(exists(workbook)) << workbook;
  }
  EXPECT_EQ(lines.last(), pathOf("f.xlsbak"));
  EXPECT_TRUE(exists("f.xlsbak"));
  EXPECT_FALSE(shownTexts().contains(kSuccess));
  EXPECT_EQ(entries(), (QStringList{"A.XLS", "b.xlsx", "c.Xlsm", "f.xlsbak"}));
}

// A name with an escape, a line break and a direction override keeps its characters in the
// list's line (the run works on the very name) and is drawn with them escaped.
TEST_F(ImportRun, AHostileNameIsListedAsItIsAndDrawnEscaped) {
  const QString name = QStringLiteral("x\x1b[2J\ny") + QChar(0x202E) + QStringLiteral(".xlsbak");
  write(name, "X\r\n");
  select();
  press();
  const QStringList lines = errorLines();
  ASSERT_EQ(lines.size(), 1) << str(lines.join('\n'));
  EXPECT_EQ(lines.first(), pathOf(name));
  const QModelIndex first = lstErro->model()->index(0, 0);
  const auto* drawn = qobject_cast<const QStyledItemDelegate*>(lstErro->itemDelegateForIndex(first));
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->displayText(first.data(), QLocale()), pathOf(QStringLiteral("x\\x1b[2J\\ny\\u202e.xlsbak")));
}

TEST_F(ImportRun, ALongPathOfAFileOfNeitherKindIsSplitInto155CharacterLines) {
  // A folder deep enough that the full path is 400 characters long.
  const QString name = QStringLiteral("f.xlsbak");
  QString dir = folder.path();
  qsizetype missing = 400 - (dir.size() + 1 + name.size());  // for "/" and folder names
  while (missing > 0) {
    const qsizetype chunk = missing > 150 ? 100 : missing - 1;
    dir += "/" + QString(chunk, u'p');
    missing -= chunk + 1;
  }
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString path = dir + "/" + name;
  ASSERT_EQ(path.size(), 400);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  showFolder(dir);
  select({name});
  press();
  EXPECT_EQ(errorLines(), (QStringList{path.left(155), path.mid(155, 155), path.mid(310)}));
}

TEST_F(ImportRun, ACleanRunShowsTheSuccessOnceAndTheListLosesTheImportedFiles) {
  write("a.cot");
  write("b.cot");
  write("c.cot");
  write("old.cok");
  select({"a.cot", "c.cot"});
  QSignalSpy stored(sup::Application(), &sup::TApplication::quotationsStored);
  press();
  EXPECT_EQ(stored.count(), 1) << "the other screens are told once, at the end of the run";
  EXPECT_EQ(shownTexts(), QStringList{kSuccess});
  EXPECT_EQ(shownKinds(), std::vector{sup::TMsgDlgType::mtInformation});
  EXPECT_TRUE(errorLines().isEmpty());
  EXPECT_EQ(entries(), QStringList{"b.cot"});
  EXPECT_EQ(files->SelCount(), 0);
  EXPECT_EQ(files->Mask(), "*.cot;*.xls*;*.ods");
  EXPECT_TRUE(exists("a.cok"));
  EXPECT_TRUE(exists("c.cok"));
  EXPECT_TRUE(handled.empty());
  expectIdle("after a clean run");
}

TEST_F(ImportRun, WhileItRunsTheScreenIsTallAndShowsTheFile) {
  write("a.cot");
  Snapshot during;
  whileTheServiceWorks(Reply::errorRows({}), [&] { during = snapshot(); });
  select();
  press();
  EXPECT_EQ(during.height, 351);
  EXPECT_EQ(during.groupHeight, 322);
  EXPECT_TRUE(during.lblImpVisible);
  EXPECT_TRUE(during.lblArquivoVisible);
  EXPECT_EQ(during.lblArquivo, "1 de 1: a.cot");
  EXPECT_EQ(during.progress, 0) << "no file done yet";
  EXPECT_TRUE(during.busy);
  expectIdle("after the run");
}

TEST_F(ImportRun, AFailureInTheMiddleStopsTheRunAndRestoresTheScreen) {
  write("a.cot");
  write("b.cot");
  write("c.cot");
  write("d.xlsbak");
  const QString failure = QStringLiteral("Arquivo de cotação sem a linha do fornecedor.");
  server.answerNext(kImportar, Reply::errorRows({}));
  server.answerNext(kImportar, Reply::error(-32000, failure.toStdString()));
  select();
  QSignalSpy stored(sup::Application(), &sup::TApplication::quotationsStored);
  press();
  EXPECT_EQ(stored.count(), 1) << "a.cot was stored before the break";
  EXPECT_EQ(server.requests(kImportar).size(), 2u) << "c.cot is not submitted";
  EXPECT_TRUE(exists("a.cok"));
  EXPECT_TRUE(exists("b.cot"));
  EXPECT_TRUE(exists("c.cot"));
  EXPECT_FALSE(exists("c.cok"));
  EXPECT_EQ(shownTexts(), QStringList{failure}) << "the error, and no success message";
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_FALSE(handled[0].silent);
  EXPECT_EQ(errorLines(), QStringList{}) << "d.xlsbak comes after the failure";
  // The list is true after the break: the imported a.cot has left it, nothing is selected,
  // and the next press does not stumble on a file that is gone.
  EXPECT_EQ(entries(), (QStringList{"b.cot", "c.cot", "d.xlsbak"}));
  EXPECT_EQ(files->SelCount(), 0);
  expectIdle("after the failure");

  // The lines listed before the failure stay.
  write("0.xlsbak");
  server.answerNext(kImportar, Reply::error(-32000, failure.toStdString()));
  select({"0.xlsbak", "b.cot"});
  press();
  EXPECT_EQ(errorLines(), QStringList{pathOf("0.xlsbak")});
  expectIdle("after the second failure");
}

}  // namespace
}  // namespace importtest
