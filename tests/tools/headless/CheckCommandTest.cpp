// sup-headless check run as a program on hostile files: a workbook with a value in the last
// column (XFD) of each of 100,000 rows, a quotation file that is a link to /dev/zero, pipes
// under both kinds of name, a name that is not UTF-8, a damaged .xls. Each is run in a child
// process whose memory is bounded (an address-space limit set in the child; under the
// address sanitizer, which reserves its shadow memory up front, the sanitizer's own limit of
// resident memory instead), and each must end with one line for its file and the exit code
// of its kind.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/conversion/spreadsheet/SupplierSheet.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tools/demo/DemoDatabase.h"

namespace {

constexpr rlim_t kAddressSpace = rlim_t{3} << 30;
constexpr const char* kResidentLimitMb = "1024";

struct Outcome {
  int exitCode = -1;
  QString out, err;
};

QString fileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class CheckCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.filePath(QStringLiteral("respostas"));
    ASSERT_TRUE(QDir().mkpath(folder));
    settingsFile = dir.filePath(QStringLiteral("sup.ini"));
    QSettings ini(settingsFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/driver"), QStringLiteral("sqlite"));
    const QString database = dir.filePath(QStringLiteral("compras.sqlite"));
    demo::createDemoDatabase(database);
    ini.setValue(QStringLiteral("database/path"), database);
    ini.setValue(QStringLiteral("server/host"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("server/port"), sup::test::unusedPort());
    ini.setValue(QStringLiteral("regional/decimal"), QStringLiteral(","));
    ini.setValue(QStringLiteral("regional/thousands"), QStringLiteral("."));
    ini.setValue(QStringLiteral("regional/dateSeparator"), QStringLiteral("/"));
    ini.setValue(QStringLiteral("regional/dateOrder"), QStringLiteral("DMY"));
    ini.sync();
  }

  /// sup-headless with these arguments (bytes as the system takes them) in a child process
  /// of bounded memory; its output goes to files, read once it has ended.
  Outcome run(const std::vector<std::string>& arguments) {
    const std::string program = SUP_BINARY_DIR "/bin/sup-headless";
    const std::string out = dir.filePath(QStringLiteral("out.txt")).toStdString();
    const std::string err = dir.filePath(QStringLiteral("err.txt")).toStdString();
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string asanOptions = qEnvironmentVariable("ASAN_OPTIONS").toStdString();
    asanOptions += std::string(asanOptions.empty() ? "" : ":") + "hard_rss_limit_mb=" + kResidentLimitMb +
                   ":quarantine_size_mb=32";

    const pid_t child = ::fork();
    if (child == 0) {
#if defined(__SANITIZE_ADDRESS__)
      ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
#else
      const rlimit limit{kAddressSpace, kAddressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
#endif
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::chdir(dir.path().toLocal8Bit().constData());
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = fileText(QString::fromStdString(out));
    outcome.err = fileText(QString::fromStdString(err));
    return outcome;
  }

  Outcome check(const std::string& name) {
    return run({"check", "--settings", settingsFile.toStdString(), QFile::encodeName(folder).toStdString(), name});
  }

  /// The lines of standard output about the file of that name.
  static QStringList linesAbout(const Outcome& r, const QString& name) {
    QStringList lines;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
      if (line.contains(name)) lines << line;
    return lines;
  }

  QTemporaryDir dir;
  QString folder;
  QString settingsFile;
};

// The worked example's first row with a product that is not registered (so that no service is
// asked), then one value in the sheet's last column on each of 100,000 rows (or as many as
// asked).
void writeWideWorkbook(const std::string& path, lxw_row_t wideRows = 100'000) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  ASSERT_NE(book, nullptr);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  const std::vector<std::string>& names = conversion_test::kColumns;
  for (std::size_t c = 0; c < names.size(); ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), names[c].c_str(), nullptr);
  const char* first[] = {
      "012",      "GRANDE SAO PAULO", "01/03/2024", "31/03/2024", "COMPRAS01", "MARIA", "J12345678000199",
      "X9999999", "PARAFUSO",         "12",         "MARCA",      "12,5",      "NOTA"};
  for (std::size_t c = 0; c < names.size(); ++c)
    worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(c), first[c], nullptr);
  for (lxw_row_t r = 2; r < 2 + wideRows; ++r) worksheet_write_string(sheet, r, 16383, "x", nullptr);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

TEST_F(CheckCommand, AValueInTheLastColumnOfEachOf100000RowsIsReadWithinBounds) {
  writeWideWorkbook(QDir(folder).filePath(QStringLiteral("larga.xlsx")).toStdString());
  const Outcome r = check("larga.xlsx");
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const QStringList lines = linesAbout(r, QStringLiteral("larga.xlsx"));
  ASSERT_EQ(lines.size(), 2) << r.out.toStdString();  // the problem, and where its copy went
  EXPECT_TRUE(lines[0].contains(QStringLiteral("linha 2, PRODUTO: Produto 9999999 não cadastrado.")))
      << lines[0].toStdString();
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("correcoes/larga.xlsx"))));
}

TEST_F(CheckCommand, ACorrectionsFolderThatIsALinkIsRefusedAndTheFileLineSaysWhy) {
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath(QStringLiteral("larga.xlsx"));
  {
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("do not touch");
  }
  const QString link = QDir(folder).filePath(QStringLiteral("correcoes"));
  ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(link).constData()), 0);
  writeWideWorkbook(QDir(folder).filePath(QStringLiteral("larga.xlsx")).toStdString(), 0);
  const Outcome r = check("larga.xlsx");
  EXPECT_EQ(r.exitCode, 1) << "checked, with problems: " << r.out.toStdString();
  const QStringList lines = linesAbout(r, QStringLiteral("larga.xlsx"));
  ASSERT_EQ(lines.size(), 2) << r.out.toStdString();  // the problem, and why its copy is not there
  EXPECT_TRUE(lines[0].contains(QStringLiteral("Produto 9999999 não cadastrado."))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral("cópia anotada não gravada")) &&
              lines[1].contains(QStringLiteral("é um link simbólico")))
      << lines[1].toStdString();
  QFile kept(outside);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "do not touch");
  EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("larga.xlsx")});
}

// A sheet's name and a file's name from outside, with an escape, a line break and a direction
// override: the check's line about the file is one line with them shown escaped.
TEST_F(CheckCommand, OutsideNamesArePrintedEscapedOnOneLine) {
  const std::string name = "forn\x1b[2J\nx\xe2\x80\xae.xlsx";
  lxw_workbook* book = workbook_new(QFile::encodeName(QDir(folder).filePath(QString::fromStdString(name))).constData());
  ASSERT_NE(book, nullptr);
  lxw_worksheet* sheet = workbook_add_worksheet(book,
                                                "Plan\x1b"
                                                "c1");
  ASSERT_NE(sheet, nullptr);
  worksheet_write_string(sheet, 0, 0, "REGIAO", nullptr);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

  const Outcome r = check(name);
  for (const QChar c : r.out + r.err) {
    EXPECT_TRUE(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x202E)) << r.out.toStdString();
  }
  const QStringList lines = linesAbout(r, QStringLiteral("forn\\x1b[2J\\nx\\u202e.xlsx"));
  ASSERT_EQ(lines.size(), 1) << r.out.toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("Plan\\x1bc1"))) << lines[0].toStdString();
}

TEST_F(CheckCommand, FilesThatAreNoRegularFilesAreRefusedAtOnceOneLineEach) {
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(QDir(folder).filePath(QStringLiteral("zero.cot"))).constData()),
            0);
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(QDir(folder).filePath(QStringLiteral("zero.xlsx"))).constData()),
            0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("espera.cot"))).constData(), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("espera.xls"))).constData(), 0600), 0);
  for (const char* name : {"zero.cot", "zero.xlsx", "espera.cot", "espera.xls"}) {
    SCOPED_TRACE(name);
    const Outcome r = check(name);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    const QStringList lines = linesAbout(r, QLatin1String(name));
    ASSERT_EQ(lines.size(), 1) << r.out.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("não verificado"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("não é um arquivo comum"))) << lines[0].toStdString();
  }
}

TEST_F(CheckCommand, AFileSaysWhatItIsAndANameThatIsNotUtf8IsFound) {
  // A damaged .xls: the reader of .xls says what is wrong with it.
  QFile damaged(QDir(folder).filePath(QStringLiteral("velha.xls")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
  damaged.close();
  // A name in Windows-1252, as an archive made elsewhere leaves it.
  const QByteArray latin = QFile::encodeName(folder) + "/cota\xe7\xe3o.xlsx";
  ASSERT_TRUE(QFile::copy(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/worked-example.xls"),
                          dir.filePath(QStringLiteral("copia.xls"))));
  ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("copia.xls"))).constData(), latin.constData()), 0);

  const Outcome r = run({"check", "--settings", settingsFile.toStdString(), QFile::encodeName(folder).toStdString()});
  const QStringList old = linesAbout(r, QStringLiteral("velha.xls"));
  ASSERT_EQ(old.size(), 1) << r.out.toStdString();  // a workbook that does not open has no copy
  EXPECT_TRUE(old[0].contains(QStringLiteral("Pasta de trabalho danificada"))) << old[0].toStdString();
  EXPECT_FALSE(old[0].contains(QStringLiteral(".xlsx"))) << old[0].toStdString();
  // Found by the folder's listing, named as the buyer reads it, and checked.
  const QStringList named = linesAbout(r, QStringLiteral("cotação.xlsx"));
  EXPECT_FALSE(named.isEmpty()) << r.out.toStdString();
  EXPECT_EQ(r.exitCode, 2) << "no service answers for the good file: " << r.out.toStdString();

  // And named on the command line with its own bytes.
  const Outcome one = run({"check", "--settings", settingsFile.toStdString(), QFile::encodeName(folder).toStdString(),
                           "cota\xe7\xe3o.xlsx"});
  EXPECT_FALSE(linesAbout(one, QStringLiteral("cotação.xlsx")).isEmpty()) << one.out.toStdString();
  EXPECT_FALSE(one.out.contains(QStringLiteral("não existe"))) << one.out.toStdString();
  // The folder's own removal reads names as UTF-8.
  EXPECT_EQ(::unlink(latin.constData()), 0);
}

}  // namespace
