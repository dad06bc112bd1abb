// The files the client makes for the buyer (the annotated copy, the request workbook, the
// map's .xlsx and CSV) against a folder someone prepared: links where the file, its temporary
// or the corrections folder would go, a file of the name already there, two workbooks of one
// base name, a full disk, a name too long. Nothing outside the folder changes, nothing is
// replaced without the buyer's word, nothing half-written is left.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "map/model/MapExport.h"
#include "platform/core/Exceptions.h"
#include "platform/files/NewFile.h"
#include "platform/files/XlsxOutput.h"
#include "roundtrip/AnnotatedWorkbook.h"
#include "roundtrip/RequestWorkbook.h"
#include "tests/support/files/SmallDisk.h"

namespace {

using sup::files::Existing;

// A file that cannot be opened gives "<missing>", so it can't be taken for an empty one in a
// comparison. Opening follows links, so callers that care whether the path is a link ask QFileInfo
// separately.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the file, or empties it first if it is there. The folder must exist already. A failed
// ASSERT leaves only this helper, so the test is marked as failed but its body goes on.
void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// The arguments come in the order of symlink(2): first what the link points at, then where it is
// made. Nothing may exist at the second path, or the call fails with EEXIST.
void link(const QString& target, const QString& at) {
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// Every entry under folder (hidden ones and links included, links not followed), with the
// bytes of each regular file: what a case may not change.
std::map<QString, QByteArray> snapshot(const QString& folder) {
  std::map<QString, QByteArray> entries;
  const QDir dir(folder);
  // System is asked for as well because Qt otherwise leaves out links whose target is gone.
  for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // The link test must come before isDir(), which follows links: a link to a folder would be
    // walked as a folder, and the entries of its target would count as entries of this one.
    if (e.isSymLink()) {
      entries[e.fileName()] = "-> " + QFile::encodeName(e.symLinkTarget());
    } else if (e.isDir()) {
      // Keys are paths relative to the folder. A folder "correcoes" holding "a" gives
      // "correcoes/a" and "correcoes/"; the second key makes an empty folder count as one entry
      // too.
      for (const auto& [name, bytes] : snapshot(e.filePath())) entries[e.fileName() + u'/' + name] = bytes;
      entries[e.fileName() + u'/'] = "<folder>";
    } else {
      entries[e.fileName()] = contents(e.filePath());
    }
  }
  return entries;
}

// Only the direct entries, sorted by name, so a test can compare with a literal list. Hidden
// entries are included, which is how a leftover temporary beside the target would show.
QStringList names(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A header and one product row whose price is a word. Row indexes count from 0 here, while the
// problems given to the writer count rows from 1 as the sheet shows them: index 1 is row 2.
roundtrip::SheetTable supplierSheet() {
  roundtrip::SheetTable t;
  t.rows.push_back({0,
                    {roundtrip::SheetCell::ofText(QStringLiteral("PRODUTO")),
                     roundtrip::SheetCell::ofText(QStringLiteral("VRUN"))}});
  t.rows.push_back({1,
                    {roundtrip::SheetCell::ofText(QStringLiteral("X1001234")),
                     roundtrip::SheetCell::ofText(QStringLiteral("doze"))}});
  return t;
}

roundtrip::Request request() {
  roundtrip::Request r;
  r.header = {QStringLiteral("012"),
              QStringLiteral("GRANDE SAO PAULO"),
              QDate(2024, 3, 1),
              QDate(2024, 3, 31),
              QStringLiteral("COMPRAS01"),
              QStringLiteral("MARIA SOUZA"),
              QStringLiteral("12345678000199"),
              QStringLiteral("FORNECEDORA EXEMPLO LTDA")};
  r.lines = {{QStringLiteral("1001234"), QStringLiteral("PARAFUSO"), QStringLiteral("00012"), QStringLiteral("FIXA")}};
  return r;
}

quotationmap::QuotationMap quotationMap() {
  quotationmap::QuotationMap m;
  m.region = QStringLiteral("012");
  m.date = QDate(2024, 3, 4);
  quotationmap::QuotationColumn column;
  column.number = 1;
  column.supplier = QStringLiteral("000123");
  column.freight = QStringLiteral("C");
  m.columns.push_back(column);
  quotationmap::MapRow row;
  row.product = QStringLiteral("1001234");
  quotationmap::Offer offer;
  offer.price = 12.5;
  offer.equivalent = 12.5;
  offer.best = true;
  row.offers.push_back(offer);
  m.rows.push_back(row);
  return m;
}

// One of the outputs: writes the file for fileName in folder and gives the path it took. For
// the annotated copy fileName is the checked workbook's and the copy goes to "correcoes".
struct Output {
  // Used for the test names and for choosing behaviour: opensAsOurs and the full temporary folder
  // test compare it with "map CSV", so changing that text means changing them as well.
  const char* what;
  // True when the output goes to the "correcoes" subfolder and answers a taken name by choosing
  // the next free one. The others write to the name itself and refuse or replace according to
  // Existing.
  bool annotated;
  std::function<QString(const QString& folder, const QString& fileName, Existing)> write;
};

// The annotated copy has to stay first, because HostileCorrectionsFolder::copy takes kOutputs[0].
// Its lambda leaves the Existing argument unused, since writeAnnotatedCopy has no such choice.
const Output kOutputs[] = {
    {"annotated copy", true,
     [](const QString& folder, const QString& fileName, Existing) {
       return roundtrip::writeAnnotatedCopy(QDir(folder).filePath(fileName), QStringLiteral("correcoes"),
                                            supplierSheet(), {{2, QStringLiteral("VRUN"), QStringLiteral("inválido")}},
                                            {fileName, QDateTime(QDate(2024, 3, 2), QTime(9, 30)), 1});
     }},
    {"request workbook", false,
     [](const QString& folder, const QString& fileName, Existing existing) {
       const QString path = QDir(folder).filePath(fileName);
       roundtrip::writeRequestWorkbook(path, request(), existing);
       return path;
     }},
    {"map workbook", false,
     [](const QString& folder, const QString& fileName, Existing existing) {
       const QString path = QDir(folder).filePath(fileName);
       quotationmap::writeMapXlsx(quotationMap(), path, sup::FormatSettings::ptBR(), existing);
       return path;
     }},
    {"map CSV", false,
     [](const QString& folder, const QString& fileName, Existing existing) {
       const QString path = QDir(folder).filePath(fileName);
       quotationmap::writeMapCsv(quotationMap(), path, sup::FormatSettings::ptBR(), existing);
       return path;
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Output.
// It makes a failure show the output's name instead of the raw bytes of the struct.
void PrintTo(const Output& output, std::ostream* os) { *os << output.what; }

// Where an output's file of that name goes inside folder.
QString targetOf(const Output& output, const QString& folder, const QString& fileName) {
  // The name can change as well as the folder: "forn.xls" becomes "correcoes/forn.xls.xlsx", while
  // "forn.xlsx" keeps its name inside "correcoes".
  return output.annotated ? QDir(folder).filePath(QStringLiteral("correcoes/") + roundtrip::annotatedName(fileName))
                          : QDir(folder).filePath(fileName);
}

bool opensAsOurs(const Output& output, const QString& path) {
  const QByteArray bytes = contents(path);
  // The CSV starts with a UTF-8 byte order mark and its first column title; the workbooks are zip
  // packages, which start with "PK". The "<missing>" of an unreadable file matches neither. The
  // std::string makes this a comparison of text, not of pointers.
  return output.what == std::string("map CSV") ? bytes.startsWith("\xEF\xBB\xBFProduto;") : bytes.startsWith("PK");
}

// Runs each case once for each output, with one folder to write in and a second one that must stay
// as it was. The second is recorded in SetUp and compared in TearDown, so the check also covers
// cases that return early.
class HostileOutputs : public ::testing::TestWithParam<Output> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid() && outside_.isValid());
    victim_ = QDir(outside_.path()).filePath(QStringLiteral("victim.xlsx"));
    put(victim_, "do not touch");
    // Taken after the victim is written, so that its bytes are part of what TearDown compares.
    before_ = snapshot(outside_.path());
  }
  void TearDown() override { EXPECT_EQ(snapshot(outside_.path()), before_) << "something outside the folder changed"; }

  const QString name_ = QStringLiteral("forn.xlsx");
  QTemporaryDir folder_, outside_;
  QString victim_;
  std::map<QString, QByteArray> before_;
};

TEST_P(HostileOutputs, ALinkAtTheTargetIsNeverFollowed) {
  const Output& output = GetParam();
  const QString target = targetOf(output, folder_.path(), name_);
  // The link is to stand inside "correcoes", so the folder has to exist before the link can be
  // made.
  if (output.annotated) QDir(folder_.path()).mkdir(QStringLiteral("correcoes"));
  link(victim_, target);
  if (output.annotated) {
    // The copy takes the next free name; the link stays as it was.
    const QString written = output.write(folder_.path(), name_, Existing::Keep);
    EXPECT_EQ(written, QDir(folder_.path()).filePath(QStringLiteral("correcoes/forn (2).xlsx")));
    EXPECT_TRUE(opensAsOurs(output, written));
    EXPECT_TRUE(QFileInfo(target).isSymLink());
    return;
  }
  EXPECT_THROW(output.write(folder_.path(), name_, Existing::Keep), sup::EInOutError);
  EXPECT_TRUE(QFileInfo(target).isSymLink());
  // The refused write must not leave its temporary either: the link is the only entry, hidden ones
  // included.
  EXPECT_EQ(names(folder_.path()), QStringList{name_});
  // With the buyer's word the link itself is replaced; what it pointed at stays.
  EXPECT_EQ(output.write(folder_.path(), name_, Existing::Replace), target);
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  EXPECT_TRUE(opensAsOurs(output, target));
  EXPECT_EQ(names(folder_.path()), QStringList{name_});
}

TEST_P(HostileOutputs, AFileOfTheNameIsKept) {
  const Output& output = GetParam();
  const QString target = targetOf(output, folder_.path(), name_);
  if (output.annotated) QDir(folder_.path()).mkdir(QStringLiteral("correcoes"));
  put(target, "the buyer's own");
  if (output.annotated) {
    const QString written = output.write(folder_.path(), name_, Existing::Keep);
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("forn (2).xlsx"));
    EXPECT_EQ(contents(target), "the buyer's own");
    // The second write finds both "forn.xlsx" and "forn (2).xlsx" taken and goes on to 3, so an
    // earlier copy is kept just like the buyer's own file.
    EXPECT_EQ(QFileInfo(output.write(folder_.path(), name_, Existing::Keep)).fileName(),
              QStringLiteral("forn (3).xlsx"));
    return;
  }
  try {
    output.write(folder_.path(), name_, Existing::Keep);
    FAIL() << "replaced without a word";
  } catch (const sup::EInOutError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("já existe"))) << e.what();
  }
  EXPECT_EQ(contents(target), "the buyer's own");
  EXPECT_EQ(names(folder_.path()), QStringList{name_});
  output.write(folder_.path(), name_, Existing::Replace);
  EXPECT_TRUE(opensAsOurs(output, target));
  EXPECT_EQ(names(folder_.path()), QStringList{name_});
}

TEST_P(HostileOutputs, ANameTooLongLeavesNothing) {
  const Output& output = GetParam();
  // 252 letters and ".xls" make 256 bytes, one more than the 255 that common Linux file systems
  // allow for a name. The annotated copy's name is longer still, as ".xlsx" is added to it.
  const QString name = QString(252, u'n') + QStringLiteral(".xls");
  try {
    output.write(folder_.path(), name, Existing::Keep);
    FAIL() << "a name longer than the system takes was written";
  } catch (const sup::EInOutError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("longo demais"))) << e.what();
  }
  const QStringList left = names(folder_.path());
  EXPECT_TRUE(left.isEmpty() || left == QStringList{QStringLiteral("correcoes")}) << left.join(u' ').toStdString();
  if (output.annotated) {
    EXPECT_TRUE(names(folder_.filePath(QStringLiteral("correcoes"))).isEmpty());
  }
}

TEST_P(HostileOutputs, AFullDiskLeavesNothing) {
  const Output& output = GetParam();
  sup::test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a small tmpfs";
  // Made while there is still room, so that the full disk is met when writing the file and not
  // when making its folder.
  if (output.annotated) QDir(disk.path()).mkdir(QStringLiteral("correcoes"));
  disk.fill();
  try {
    output.write(disk.path(), name_, Existing::Keep);
    FAIL() << "a full disk took the file";
  } catch (const sup::EInOutError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("disco cheio"))) << e.what();
  }
  EXPECT_EQ(snapshot(disk.path()).size(), output.annotated ? 2u : 1u);  // the filler (and the empty folder)
}

// The workbooks are built in a private folder of the system's temporary folder first: that
// folder full is told as such, and neither there nor beside the target is anything left. The
// CSV does not need it.
TEST_P(HostileOutputs, AFullTemporaryFolderLeavesNothing) {
  const Output& output = GetParam();
  sup::test::SmallDisk temporary(16 * 1024);
  if (!temporary.mounted()) GTEST_SKIP() << "needs the right to mount a small tmpfs";
  temporary.fill();
  const QByteArray saved = qgetenv("TMPDIR");
  // Qt looks up TMPDIR each time it needs the temporary path. The fixture's own folders were made
  // before this, so they lie outside the small disk and the target still has room.
  qputenv("TMPDIR", QFile::encodeName(temporary.path()));
  const bool csv = output.what == std::string("map CSV");
  try {
    const QString written = output.write(folder_.path(), name_, Existing::Keep);
    EXPECT_TRUE(csv) << "written with a full temporary folder";
    EXPECT_TRUE(opensAsOurs(output, written));
    // Only the CSV gets this far. Its file is removed so that the check below for an empty folder
    // holds for all outputs.
    QFile::remove(written);
  } catch (const sup::EInOutError& e) {
    EXPECT_FALSE(csv) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("disco cheio na pasta ") + temporary.path())) << e.what();
  }
  qputenv("TMPDIR", saved);
  // qgetenv gives an empty value for a variable that was not set, so an empty one is unset again.
  // Later tests in the same process depend on this.
  if (saved.isEmpty()) qunsetenv("TMPDIR");
  EXPECT_EQ(names(temporary.path()), QStringList{QStringLiteral("filler")});
  const QStringList left = names(folder_.path());
  EXPECT_TRUE(left.isEmpty() || left == QStringList{QStringLiteral("correcoes")}) << left.join(u' ').toStdString();
  if (output.annotated) {
    EXPECT_TRUE(names(folder_.filePath(QStringLiteral("correcoes"))).isEmpty());
  }
}

// GoogleTest does not accept spaces in a parameter's name, so "map CSV" becomes "mapCSV".
INSTANTIATE_TEST_SUITE_P(Every, HostileOutputs, ::testing::ValuesIn(kOutputs),
                         [](const ::testing::TestParamInfo<Output>& param) {
                           QString name = QString::fromLatin1(param.param.what);
                           name.remove(u' ');
                           return name.toStdString();
                         });

// What only the annotated copy meets: its folder, and workbooks that share a base name.
class HostileCorrectionsFolder : public ::testing::Test {
 protected:
  QString copy(const QString& workbook) { return kOutputs[0].write(folder_.path(), workbook, Existing::Keep); }
  QTemporaryDir folder_, outside_;
};

TEST_F(HostileCorrectionsFolder, ALinkInsteadOfTheFolderIsRefusedAndSaysSo) {
  const QString victim = QDir(outside_.path()).filePath(QStringLiteral("forn.xlsx"));
  put(victim, "do not touch");
  for (const char* at : {"correcoes", "correcoes/dentro"}) {
    SCOPED_TRACE(at);
    const QString folder = QDir(folder_.path()).filePath(QLatin1String(at));
    // Only the parent is made as a real folder. In the second pass "correcoes" is real and just
    // its last part, "dentro", is the link.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    link(outside_.path(), folder);
    try {
      roundtrip::writeAnnotatedCopy(QDir(folder_.path()).filePath(QStringLiteral("forn.xlsx")), QLatin1String(at),
                                    supplierSheet(), {}, {});
      FAIL() << "written through the link";
    } catch (const sup::EInOutError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("é um link simbólico"))) << e.what();
      EXPECT_TRUE(e.message().contains(folder)) << e.what();
    }
    EXPECT_EQ(names(outside_.path()), QStringList{QStringLiteral("forn.xlsx")});
    EXPECT_EQ(contents(victim), "do not touch");
    // Removes the link, not the folder it points at. Without this the second pass would find
    // "correcoes" still a link and make "dentro" inside the outside folder.
    QFile::remove(folder);
  }
}

TEST_F(HostileCorrectionsFolder, TwoWorkbooksOfOneBaseNameGetACopyEach) {
  const QString fromXls = copy(QStringLiteral("forn.xls"));
  const QString fromXlsx = copy(QStringLiteral("forn.xlsx"));
  // The ending is recognised in capitals too and written as ".xlsx", so this copy wants the name
  // the one before it took and gets "(2)". The order of the calls decides which gets the plain
  // name.
  const QString fromUpper = copy(QStringLiteral("forn.XLSX"));
  EXPECT_EQ(
      names(folder_.filePath(QStringLiteral("correcoes"))),
      (QStringList{QStringLiteral("forn (2).xlsx"), QStringLiteral("forn.xls.xlsx"), QStringLiteral("forn.xlsx")}));
  EXPECT_EQ(QFileInfo(fromXls).fileName(), QStringLiteral("forn.xls.xlsx"));
  EXPECT_EQ(QFileInfo(fromXlsx).fileName(), QStringLiteral("forn.xlsx"));
  EXPECT_EQ(QFileInfo(fromUpper).fileName(), QStringLiteral("forn (2).xlsx"));
}

// The temporary beside the target swapped for a link while the file is written: the link
// never gets the name and what it points at is not written.
TEST(HostileTemporary, ALinkInPlaceOfTheTemporaryIsNeverCommitted) {
  QTemporaryDir folder, outside;
  const QString victim = QDir(outside.path()).filePath(QStringLiteral("victim"));
  put(victim, "do not touch");
  const QString target = folder.filePath(QStringLiteral("mapa.xlsx"));
  // Relies on the temporary being the only entry of the folder, so it must run after the output
  // has begun its file and while nothing else is there.
  auto swapTheTemporary = [&] {
    const QStringList hidden = names(folder.path());
    ASSERT_EQ(hidden.size(), 1);
    const QString temporary = folder.filePath(hidden.first());
    ASSERT_TRUE(QFile::remove(temporary));
    link(victim, temporary);
  };
  {
    SCOPED_TRACE("workbook");
    sup::XlsxOutput output(target);
    output.fill([](lxw_workbook* book) {
      sup::checked(worksheet_write_string(sup::checked(workbook_add_worksheet(book, "Mapa")), 0, 0, "x", nullptr));
    });
    swapTheTemporary();
    EXPECT_THROW(output.commit(), sup::EInOutError);
  }
  {
    SCOPED_TRACE("plain file");
    // Empties the folder of whatever the first block left, as the swap expects to find exactly one
    // entry.
    for (const QString& name : names(folder.path())) QFile::remove(folder.filePath(name));
    // Replace is permission to overwrite the target only; the commit must still fail when the
    // temporary is no longer the file that was written.
    sup::files::NewFile file(target, Existing::Replace);
    file.write("a;b\r\n", 5);
    swapTheTemporary();
    EXPECT_THROW(file.commit(), sup::EInOutError);
  }
  EXPECT_EQ(contents(victim), "do not touch");
  EXPECT_FALSE(QFileInfo::exists(target));
  // exists() follows links and is false for one whose target is gone, so the target is also
  // checked for being a link itself.
  EXPECT_FALSE(QFileInfo(target).isSymLink());
}

}  // namespace
