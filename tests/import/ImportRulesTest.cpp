// The rules of the import run that need no screen: name tests, paths and names, the split of
// error texts, the error marks, and the rename that keeps an existing file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "import/ErrorLines.h"
#include "import/FileRename.h"
#include "rules/QuotationNames.h"

namespace {

using namespace sup03300;

std::string str(const QString& s) { return s.toStdString(); }

// U+1F600, two UTF-16 units, one character.
const QString kWide = QString::fromUcs4(U"\U0001F600");

// Both tests are asked about every name, so none may count as both kinds. The last ending decides:
// "i.xlsx.cot" is a quotation file and "j.cot.xls" a workbook. After .xls one more character is
// allowed, even one of two UTF-16 units, but "f.xlsbak" has three; .ods allows none. Case is
// ignored for plain letters, yet the long s in "m.XLſ" does not pass for an S.
TEST(NameTests, WorkbookQuotationFileOrNeither) {
  enum Kind { Workbook, Quotation, Neither };
  const struct {
    QString name;
    Kind kind;
  } cases[] = {
      {"A.XLS", Workbook}, {"b.xlsx", Workbook},       {"c.Xlsm", Workbook},        {"x.xlsb", Workbook},
      {".xls", Workbook},  {"xls", Neither},           {"d.COT", Quotation},        {"e.cot", Quotation},
      {".cot", Quotation}, {"cot", Neither},           {"f.xlsbak", Neither},       {"g.cok", Neither},
      {"h.txk", Neither},  {"i.xlsx.cot", Quotation},  {"j.cot.xls", Workbook},     {"k.cotx", Neither},
      {"l.çot", Neither},  {"m.XLſ", Neither},         {"n.xls" + kWide, Workbook}, {"o.cot" + kWide, Neither},
      {"", Neither},       {"p.ods", Workbook},        {"Q.ODS", Workbook},         {"r.odsx", Neither},
      {"s.ots", Neither},  {"t.ods" + kWide, Neither}, {"u.ods.cot", Quotation},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isWorkbookName(c.name), c.kind == Workbook) << str(c.name);
    EXPECT_EQ(isQuotationFileName(c.name), c.kind == Quotation) << str(c.name);
  }
}

// The file list and the type box take every kind of workbook from the table of formats.
TEST(NameTests, TheFileListAndTheTypeBoxNameEveryKind) {
  // "*.xls*" is wider than the name test: it also lists "f.xlsbak", which the run then reports as
  // a file of neither kind.
  EXPECT_EQ(fileListMask(), "*.cot;*.xls*;*.ods");
  EXPECT_EQ(fileTypeFilter(), "All files (*.cot;*.xls*;*.ods)|*.*");
}

TEST(Paths, FolderAndNameJoinedWithOneSeparator) {
  const struct {
    QString folder, name, path;
  } cases[] = {
      {"/", "a.cot", "/a.cot"},
      {"/dados", "a.cot", "/dados/a.cot"},
      {"/home/comprador/dados", "A.XLS", "/home/comprador/dados/A.XLS"},
      {"/dados/", "a.cot", "/dados/a.cot"},
  };
  // A separator is added unless the folder already ends in one, so the root gives "/a.cot" and not
  // "//a.cot".
  for (const auto& c : cases) EXPECT_EQ(joinFolderAndName(c.folder, c.name), c.path) << str(c.folder);
}

TEST(Paths, NamesThatFilesTake) {
  const struct {
    QString path, generated, importedWorkbook;
  } workbooks[] = {
      {"/dados/b.xls", "/dados/b.Cot", "/dados/b.txk"},           {"/dados/B.XLS", "/dados/B.Cot", "/dados/B.txk"},
      {"/dados/c.xlsx", "/dados/c.Cot", "/dados/c.txk"},          {"/dados/c.XlSx", "/dados/c.Cot", "/dados/c.txk"},
      {"/dados/d.xlsm", "/dados/d.xCot", "/dados/d.xtxk"},        {"/dados/e.xlsb", "/dados/e.xCot", "/dados/e.xtxk"},
      {"/dados/f.xls" + kWide, "/dados/f.xCot", "/dados/f.xtxk"}, {"/dados/g.ods", "/dados/g.Cot", "/dados/g.txk"},
      {"/dados/G.ODS", "/dados/G.Cot", "/dados/G.txk"},
  };
  for (const auto& c : workbooks) {
    // The last three characters make way for the new ending: "d.xlsm" loses "lsm" and becomes
    // "d.xCot". An .xlsx loses four, so "c.xlsx" gives "c.Cot". The wide character counts as one
    // of the three, which keeps it from being cut in half.
    EXPECT_EQ(withWorkbookExtension(c.path, "Cot"), c.generated) << str(c.path);
    EXPECT_EQ(importedWorkbookPath(c.path), c.importedWorkbook) << str(c.path);
  }
  const struct {
    QString path, imported;
  } quotations[] = {
      {"/dados/a.cot", "/dados/a.cok"},
      {"/dados/A.COT", "/dados/A.COk"},
      {"/a.cot", "/a.cok"},
  };
  // Just the last letter changes, to a small k, and the rest keeps its case: "A.COT" becomes
  // "A.COk".
  for (const auto& c : quotations) EXPECT_EQ(importedQuotationPath(c.path), c.imported) << str(c.path);
}

// Takes a string as its piece because a character of two units does not fit in one QChar.
QString repeated(const QString& piece, qsizetype times) {
  QString out;
  for (qsizetype i = 0; i < times; ++i) out += piece;
  return out;
}

// A text whose characters tell their own position, so that a dropped or repeated stretch shows.
QString numbered(qsizetype length) {
  QString out;
  // The letters go round every 26, and 155 is not a multiple of 26: the first line begins with A,
  // the second with Z (155 % 26 = 25), the third with Y. Swapped or shifted lines therefore
  // differ.
  for (qsizetype i = 0; i < length; ++i) out += QChar(u'A' + static_cast<char16_t>(i % 26));
  return out;
}

// fullLinesThen(65, 80) gives 66 lengths, together 65 * 155 + 80 = 10155.
std::vector<qsizetype> fullLinesThen(size_t fullLines, qsizetype last) {
  std::vector<qsizetype> lengths(fullLines, 155);
  lengths.push_back(last);
  return lengths;
}

// An empty text still gives one line, an empty one, while an exact multiple such as 310 gives no
// empty line at the end. At 10156 characters the last one is dropped, so the result is as for
// 10155.
TEST(ErrorTextSplit, LinesOf155WithTheRemainderLimit) {
  const struct {
    qsizetype length;
    std::vector<qsizetype> lineLengths;
  } cases[] = {
      {0, {0}},
      {1, {1}},
      {155, {155}},
      {156, {155, 1}},
      {310, {155, 155}},
      {311, {155, 155, 1}},
      {400, {155, 155, 90}},
      {10155, fullLinesThen(65, 80)},
      {10156, fullLinesThen(65, 80)},
  };
  for (const auto& c : cases) {
    const QString text = numbered(c.length);
    const QStringList lines = splitErrorText(text);
    // An ASSERT, because the loop below indexes the lines by the expected count.
    ASSERT_EQ(static_cast<size_t>(lines.size()), c.lineLengths.size()) << c.length;
    for (size_t i = 0; i < c.lineLengths.size(); ++i) {
      EXPECT_EQ(lines[static_cast<qsizetype>(i)].size(), c.lineLengths[i]) << c.length << " line " << i;
    }
    EXPECT_EQ(lines.join(QString()), text.left(10155)) << c.length;
  }
}

// Without the limit 20000 characters would fill 130 lines; far beyond it the cut must fall in the
// same place as just past it.
TEST(ErrorTextSplit, TwentyThousandCharactersKeepTheirFirst10155) {
  const QString text = numbered(20000);
  const QStringList lines = splitErrorText(text);
  ASSERT_EQ(lines.size(), 66);
  for (qsizetype i = 0; i < 65; ++i) EXPECT_EQ(lines[i].size(), 155) << i;
  EXPECT_EQ(lines.last().size(), 80);
  EXPECT_EQ(lines.join(QString()), text.left(10155));
}

TEST(ErrorTextSplit, ACharacterOfTwoUnitsCountsOnceAndStaysWhole) {
  // 154 characters, then the wide one as character 155, then one more.
  const QString text = repeated("a", 154) + kWide + "b";
  const QStringList lines = splitErrorText(text);
  ASSERT_EQ(lines.size(), 2);
  // This line has 155 characters but 156 UTF-16 units. A split counting units would part the wide
  // character's two halves.
  EXPECT_EQ(lines[0], repeated("a", 154) + kWide);
  EXPECT_EQ(lines[1], "b");
  EXPECT_EQ(splitErrorText(repeated(kWide, 155)), QStringList{repeated(kWide, 155)});
}

// Positions count from 1, and the first character is no mark, whatever it is. In "X2 1a" only
// position 4 holds a 1; in "X0000111111" the ones begin at position 6, outside the range. A
// position past the end of the text is simply not set, and a leading wide character takes up one
// position.
TEST(ErrorMarks, OnlyA1AtThePositionSetsIt) {
  const struct {
    QString dserro;
    bool marks[4];  // positions 2 to 5
  } cases[] = {
      {"X1111", {true, true, true, true}},
      {"X0100", {false, true, false, false}},
      {"X1", {true, false, false, false}},
      {"11111", {true, true, true, true}},
      {"E1", {true, false, false, false}},
      {"E", {false, false, false, false}},
      {"", {false, false, false, false}},
      {"X2 1a", {false, false, true, false}},
      {"X0000111111", {false, false, false, false}},
      {kWide + "1", {true, false, false, false}},
  };
  for (const auto& c : cases) {
    for (int position = 2; position <= 5; ++position) {
      // marks starts at position 2, hence the shift by two.
      EXPECT_EQ(errorMarkSet(c.dserro, position), c.marks[position - 2]) << str(c.dserro) << " position " << position;
    }
  }
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file is closed on return, so its bytes are written out before a test renames it. A failed
// ASSERT leaves this helper but not the test that called it.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << str(path);
  f.write(bytes);
}

TEST(RenameKeepingExisting, RenamesWhenTheNameIsFree) {
  QTemporaryDir dir;
  const QString from = dir.filePath("a.cot");
  write(from, "quotation");
  EXPECT_TRUE(renameKeepingExisting(from, dir.filePath("a.cok")));
  EXPECT_FALSE(QFile::exists(from));
  EXPECT_EQ(contents(dir.filePath("a.cok")), "quotation");
}

// The new name is taken in turn by a file, a folder and a dangling link. Each time the answer is
// false and the source keeps its name and contents. The plain POSIX rename would replace the file
// and the link without a word.
TEST(RenameKeepingExisting, NeverReplacesAFileOrAFolderOfTheNewName) {
  QTemporaryDir dir;
  const QString from = dir.filePath("a.cot");
  write(from, "new");
  write(dir.filePath("a.cok"), "imported earlier");
  EXPECT_FALSE(renameKeepingExisting(from, dir.filePath("a.cok")));
  EXPECT_EQ(contents(from), "new");
  EXPECT_EQ(contents(dir.filePath("a.cok")), "imported earlier");

  ASSERT_TRUE(QDir(dir.path()).mkdir("b.txk"));
  write(dir.filePath("b.xls"), "workbook");
  EXPECT_FALSE(renameKeepingExisting(dir.filePath("b.xls"), dir.filePath("b.txk")));
  EXPECT_EQ(contents(dir.filePath("b.xls")), "workbook");
  EXPECT_TRUE(QFileInfo(dir.filePath("b.txk")).isDir());

  // A dangling symbolic link is a name in use as well.
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("c.cok")));
  write(dir.filePath("c.cot"), "c");
  // QFile::exists() is false for a dangling link, so a check made with it alone would take this
  // name for free.
  EXPECT_FALSE(renameKeepingExisting(dir.filePath("c.cot"), dir.filePath("c.cok")));
  EXPECT_EQ(contents(dir.filePath("c.cot")), "c");
}

// A missing source gives false as well, and no empty file may appear under the new name.
TEST(RenameKeepingExisting, AMissingFileIsNotRenamed) {
  QTemporaryDir dir;
  EXPECT_FALSE(renameKeepingExisting(dir.filePath("a.cot"), dir.filePath("a.cok")));
  EXPECT_FALSE(QFile::exists(dir.filePath("a.cok")));
}

}  // namespace
